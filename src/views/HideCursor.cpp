#include "views/HideCursor.h"

BOOL CHideCursor::OnInitDialog()
{
    SetWindowPos(nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetLayeredWindowAttributes(m_hWnd, 0, 1, LWA_ALPHA);
    return TRUE;
}

const MessageMap* CHideCursor::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {OnMessage(WM_SETCURSOR, &CHideCursor::OnSetCursor)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

// Handled without a cursor: none is drawn over the window.
LRESULT CHideCursor::OnSetCursor(WPARAM, LPARAM)
{
    return TRUE;
}
