// One tick of the main window's source timers (media positions 101, game and
// window capture 103, screen capture 106) over many scenes in their steady
// state, against the system calls such a tick needs, made once: the list of
// top-level windows and what the captured window is (visible, its process, its
// title). And the cost per item of a tick at 2,000 items against 100, with the
// captured window open and with it gone for good (the search finds nothing,
// tick after tick).
#include <windows.h>

#include <string>
#include <vector>

#include "BenchHarness.h"
#include "core/ProcessQueries.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/Wnd.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kTitle[] = L"Target";

class CTargetWindow : public CWnd {
public:
    CTargetWindow()
    {
        CreateEx(0, RegisterWindowClass(L"CorvixTimerBench"), kTitle, WS_POPUP | WS_VISIBLE, RECT{0, 0, 64, 64},
                 nullptr, 0);
    }
    ~CTargetWindow() override { DestroyWindow(); }
};

// A main window with 'scenes' user scenes of 'items' items, each with a source
// of its own: game captures and screen captures in turn. The screen captures
// aim at an open window of this program, or at a program that does not run.
struct Studio {
    Studio(int scenes, int items, bool windowGone)
    {
        CString image;
        GetProcessImageFileName(GetCurrentProcessId(), image);
        image.MakeLower();
        CString screen;
        screen.Format(L"<screen hwnd=\"%ld\" class=\"CorvixTimerBench\" window=\"%s\" module=\"%s\"/>",
                      long(reinterpret_cast<INT_PTR>(target.m_hWnd)), kTitle,
                      windowGone ? L"\\device\\harddiskvolume9\\gone.exe" : image.GetString());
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
        // The first ticks read the descriptions and settle what a search gives.
        Tick();
        Tick();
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
    CTargetWindow target;
    std::unique_ptr<CCorvixMavrenDlg> dlg;
};

double TickSeconds(Studio& studio, int ticks)
{
    return BestSeconds([&] {
        for (int tick = 0; tick < ticks; ++tick) studio.Tick();
    }, 5) / ticks;
}

double PerItemSeconds(int items, int ticks, bool windowGone)
{
    Studio studio(1, items, windowGone);
    return TickSeconds(studio, ticks) / items;
}

// What the system is asked for one tick, once.
double SystemCallsSeconds(HWND window)
{
    constexpr int kRounds = 200;
    return BestSeconds([&] {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<HWND> windows;
            EnumWindows(
                [](HWND listed, LPARAM list) -> BOOL {
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(listed);
                    return TRUE;
                },
                LPARAM(&windows));
            DWORD process = 0;
            wchar_t title[64];
            if (IsWindowVisible(window) && GetWindowThreadProcessId(window, &process) &&
                GetWindowTextLengthW(window) > 0)
                GetWindowTextW(window, title, 64);
        }
    }) / kRounds;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        Studio studio(50, 40, false);
        const double baseline = SystemCallsSeconds(studio.target.m_hWnd);
        const double tick = TickSeconds(studio, 2);
        ReportFigure("timer_tick_50_scenes_40_items", tick * 1e6, "us", tick / baseline);
    }
    for (const bool gone : {false, true}) {
        const double small = PerItemSeconds(100, 20, gone), large = PerItemSeconds(2000, 2, gone);
        const std::string suffix = gone ? "_window_gone" : "";
        // The ratio is to the cost per item of a 100-item tick: 1 when flat.
        ReportFigure(("timer_tick_per_item_2000" + suffix).c_str(), large * 1e9, "ns", large / small);
    }
    CoUninitialize();
    return 0;
}
