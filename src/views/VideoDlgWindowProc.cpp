// The workspace window's own message handling: input that ends an item's
// pending fit, Alt and lost captures for the mouse editing, the popup queue,
// and painting left to the engine.
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

bool IsUserInput(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_DEADCHAR) || (message >= WM_SYSCHAR && message <= WM_UNICHAR) ||
           (message >= WM_LBUTTONDOWN && message <= WM_MOUSEHWHEEL);
}

} // namespace

LRESULT CVideoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user works on the highlighted item: a late fit to its source's size
    // must not move it any more.
    if (IsUserInput(message) && m_view.m_highlightedItem) m_view.m_highlightedItem->m_fitToNativeSize = 0;
    switch (message) {
    case WM_PAINT:
        ::ValidateRect(m_hWnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SYSKEYDOWN:
        // Alt changes the cursor at once, once per press.
        if (wParam == VK_MENU && !(lParam & (LPARAM(1) << 30))) RefreshHover();
        break;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU) RefreshHover();
        break;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != m_hWnd && (m_mouse.dragging || (m_mouse.contentCapture & 1))) {
            POINT point{};
            ::GetCursorPos(&point);
            ::ScreenToClient(m_hWnd, &point);
            FinishLeftButton(LiveMouseFlags(), point);
        }
        break;
    case kPopupMessage:
        AddQueuedPopups();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CVideoDlg::QueuePopup(const wchar_t* address)
{
    if (!address) return;
    {
        ScopedLock lock(m_popups.lock);
        m_popups.addresses.emplace_back(address);
    }
    if (m_hWnd) ::PostMessageW(m_hWnd, kPopupMessage, 0, 0);
}

void CVideoDlg::AddQueuedPopups()
{
    for (;;) {
        CString address;
        {
            ScopedLock lock(m_popups.lock);
            if (m_popups.addresses.empty()) return;
            address = m_popups.addresses.front();
            m_popups.addresses.pop_front();
        }
        // Without a scene shown the popup is dropped.
        ItemAddParams params;
        params.eventType = L"html_popup";
        AddSourceToScene(params, address, nullptr, kSourceWebPage);
    }
}
