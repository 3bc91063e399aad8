// The volume slider of a scenes-and-sources panel dragged by one step: every
// view's slider follows, the pages hear of it and the settings are written to
// the registry. Baseline: the same message sent to a plain window of this thread.
#include <cstdio>

#include "BenchHarness.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

constexpr int kSteps = 400;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t key[96];
    std::swprintf(key, 96, L"Software\\CorvixMavrenBench\\panel-%lu", GetCurrentProcessId());
    {
        HRESULT created = E_FAIL;
        CCorvixMavrenDlg dlg(nullptr, key, 9, L"bench-panel", &created);
        if (FAILED(created) || !dlg.Create(CCorvixMavrenDlg::kTemplateId) || dlg.m_views.size() < 2 ||
            !dlg.m_views[1] || !dlg.m_views[1]->m_props.m_hWnd) {
            std::printf("the main window with two views could not be made\n");
            return 1;
        }
        CCorvixMavrenView& view = *dlg.m_views[1];
        const HWND panel = view.m_props.m_hWnd, slider = view.m_micVolume.m_hWnd;
        const double track = BestSeconds([&] {
            for (int step = 0; step < kSteps; ++step)
                SendMessageW(panel, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, step % 100), LPARAM(slider));
        });
        const double raw = RawSendMessageSeconds(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0, kSteps);
        if (dlg.m_views[0]->m_micVolume.GetPos() != (kSteps - 1) % 100) std::printf("view 0's slider did not follow\n");
        ReportFigure("panel_volume_track", track / kSteps * 1e6, "us", track / kSteps / raw);
        dlg.DestroyWindow();
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenBench");
    CoUninitialize();
    return 0;
}
