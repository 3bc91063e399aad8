// HTML dialogs that pages and items ask the main window for (dialog event kind 1).
#include "html/ControlHtmlDlg.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "scenes/VideoItem.h"

namespace {

// Runs the thread's messages while the dialog is shown, offering each to its
// windows first. A WM_QUIT ends the loop
// and is posted again, so that the thread's own loop ends as it was asked to.
void RunWhileVisible(HWND dialog)
{
    MSG message{};
    while (::IsWindowVisible(dialog)) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(int(message.wParam));
            return;
        }
        if (got == -1) return;
        if (CWnd::WalkPreTranslateTree(&message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace

HRESULT CCorvixMavrenDlg::OnDlgUIEvent(CCorvixMavrenDlgUIEvent* event)
{
    if (!event) return 0;
    if (event->m_kind >= CCorvixMavrenDlgUIEvent::kVCamStart && event->m_kind <= CCorvixMavrenDlgUIEvent::kVCamActivity)
        return OnVCamUIEvent(*event);
    if (event->m_kind != CCorvixMavrenDlgUIEvent::kOpenItemDialog) {
        event->m_item.Reset();
        return E_INVALIDARG;
    }
    {
        const int viewCount = int(m_views.size());
        const int index = event->m_viewId;
        // A secondary view's dialogs belong to its preview dialog, wherever a page
        // has put its workspace.
        HWND parent = index >= 1 && index < viewCount && m_views[index] ? m_views[index]->m_previewDlg.m_hWnd : m_hWnd;
        if (m_embeddedHost) parent = m_embeddedHost;

        CControlHtmlDlg dialog(nullptr, this);
        dialog.SetParentWindow(parent);
        // The dialog acts at most at its caller's level, and as its caller (a
        // page below full access, or the program) only while it shows the
        // program's pages or the caller's origin: a site it is given is that site.
        dialog.ActForCaller(event->m_callerIdentity, event->m_level);
        dialog.SetLevelCap(event->m_level);
        if (index >= 0 && index < viewCount && m_views[index]) dialog.m_viewIndex = m_views[index]->m_index;
        if (event->m_item) {
            if (CCorvixMavrenView* preview = event->m_item->FindPreviewView()) dialog.m_viewIndex = preview->m_index;
            dialog.m_slots[0].Attach(event->m_item.Get());
            event->m_item.Reset();  // the dialog holds it now
        }
        if (event->m_auto) {
            dialog.m_auto = 1;
            dialog.m_pinned = 1;
            if (dialog.Create(CControlHtmlDlg::kTemplateId, this)) {
                dialog.SetPage(CString(event->m_text));
                dialog.Navigate(1000);
                dialog.ShowWindow(SW_SHOW);
                RunWhileVisible(dialog.m_hWnd);
            }
        } else {
            dialog.SetPage(event->m_text);
            dialog.DoModal();
        }
        dialog.DetachItems();
    }
    event->m_item.Reset();
    return 0;
}
