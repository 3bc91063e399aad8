// One tick of the main window's source timers (media positions 101, game and
// window capture 103, screen capture 106) over many scenes, against a raw
// PostMessage round trip on the same thread in the same run; and the cost per
// item of a 2,000-item tick against a 100-item one.
#include <windows.h>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Wnd.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kRoundTrips = 2000;

class CRawWindow : public CWnd {
public:
    CRawWindow() { CreateEx(0, RegisterWindowClass(L"CorvixTimerBench"), L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0); }
    ~CRawWindow() override { DestroyWindow(); }
};

// A main window with 'scenes' user scenes of 'items' items, each with a source
// of its own: game captures and screen captures in turn, the screen captures
// aimed at an open window. The first view shows the first scene.
struct Studio {
    Studio(int scenes, int items)
    {
        CString screen;
        screen.Format(L"<screen hwnd=\"%ld\" class=\"CorvixTimerBench\" window=\"Target\" module=\"bench.exe\"/>",
                      long(reinterpret_cast<INT_PTR>(target.m_hWnd)));
        HRESULT result = S_OK;
        dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, L"timerbench",
                                                 &result);
        dlg->m_scenes.EnsureSceneCount(scenes);
        int count = 0;
        for (ComPtr<CVideoPlaceConfig>& scene : dlg->m_scenes.m_scenes) {
            for (int index = 0; index < items; ++index, ++count) {
                ComPtr<CVideoItem> item;
                ComPtr<CVideoSource> source;
                CreateVideoItem(item);
                CreateVideoSource(source);
                source->m_owner = dlg.get();
                source->m_type = count % 2 ? kSourceScreen : kSourceGame;
                if (source->m_type == kSourceScreen) source->m_item = screen;
                scene->m_items.push_back(item);
                item->BindOwnerFromSource(scene.Get());
                item->AttachSource(source.Get());
            }
        }
        dlg->m_views[0]->m_created = 1;
        dlg->m_views[0]->m_currentScene = dlg->m_scenes.m_scenes.front();
        dlg->m_timers.clock.Set(1);  // no retry is due: the steady state of a tick
    }
    ~Studio()
    {
        for (ComPtr<CVideoPlaceConfig>& scene : dlg->m_scenes.m_scenes) scene->m_items.clear();
    }
    void Tick()
    {
        dlg->OnTimer(101);
        dlg->OnTimer(103);
        dlg->OnTimer(106);
    }
    CRawWindow target;
    std::unique_ptr<CCorvixMavrenDlg> dlg;
};

double TickSeconds(Studio& studio, int ticks)
{
    return BestSeconds([&] {
        for (int tick = 0; tick < ticks; ++tick) studio.Tick();
    }, 3) / ticks;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double raw = RawPostMessageSeconds(kRoundTrips);
    {
        Studio studio(50, 40);
        const double tick = TickSeconds(studio, 2);
        ReportFigure("timer_tick_50_scenes_40_items", tick * 1e6, "us", tick / raw);
    }
    double small = 0, large = 0;
    {
        Studio studio(1, 100);
        small = TickSeconds(studio, 20) / 100;
    }
    {
        Studio studio(1, 2000);
        large = TickSeconds(studio, 2) / 2000;
    }
    ReportFigure("timer_tick_per_item_2000", large * 1e9, "ns", large / small);
    CoUninitialize();
    return 0;
}
