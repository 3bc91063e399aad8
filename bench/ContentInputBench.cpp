// A mouse move over a web-page item of the workspace, as the window receives
// it: the hover step picks the item and hands the page the move in its own
// pixels. Baseline: the same message sent to a plain window.
#include <algorithm>
#include <cstdio>

#include "BenchHarness.h"
#include "NullPage.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kMoves = 2000;

// Counts the moves the page is handed.
class CMovePage : public CNullPage {
public:
    STDMETHODIMP SendInputMessage(DWORD, UINT message, WPARAM, LPARAM, DWORD) override
    {
        if (message == WM_MOUSEMOVE) ++m_moves;
        return S_OK;
    }
    long m_moves = 0;
};

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t key[96];
    std::swprintf(key, 96, L"Software\\CorvixMavrenBench\\contentinput-%lu", GetCurrentProcessId());
    {
        HRESULT created = E_FAIL;
        CCorvixMavrenDlg dlg(nullptr, key, 9, L"bench-contentinput", &created);
        if (FAILED(created) || !dlg.Create(CCorvixMavrenDlg::kTemplateId) || dlg.m_views.empty() ||
            !dlg.m_views[0]->m_currentScene || !dlg.m_views[0]->m_video.m_hWnd) {
            std::printf("the main window with its first view could not be made\n");
            return 1;
        }
        CCorvixMavrenView& view = *dlg.m_views[0];
        const HWND workspace = view.m_video.m_hWnd;
        ::SetWindowPos(workspace, nullptr, 0, 0, 640, 360, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        dlg.m_pages.sourceMouseEventRate = 0;

        CMovePage page;
        ComPtr<CVideoItem> item;
        if (FAILED(CreateVideoItem(item))) return 1;
        item->BindOwnerFromSource(view.m_currentScene.Get());
        CVideoSource& source = *item->GetSource();
        source.m_type = kSourceWebPage;
        source.m_nativeSize = {1280, 720};
        source.m_owner = &dlg;
        source.m_pageBrowser = &page;
        const float full[4] = {0, 0, 1, 1};
        std::copy(full, full + 4, item->GetPresetPos());
        std::copy(full, full + 4, item->m_displayedRect);
        view.m_currentScene->m_items.push_back(item);

        int step = 0;
        const double routed = BestSeconds([&] {
            for (int n = 0; n < kMoves; ++n, ++step)
                ::SendMessageW(workspace, WM_MOUSEMOVE, 0, MAKELPARAM(200 + step % 200, 100 + step % 100));
        });
        const double raw = RawSendMessageSeconds(WM_MOUSEMOVE, 0, MAKELPARAM(200, 100), kMoves);  // one message
        if (page.m_moves < kMoves) std::printf("the page was not handed the moves\n");
        ReportFigure("content_mouse_move_web_page", routed / kMoves * 1e6, "us", routed / kMoves / raw);
        source.m_pageBrowser.Reset();
        view.m_currentScene->m_items.clear();
        dlg.DestroyWindow();
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenBench");
    CoUninitialize();
    return 0;
}
