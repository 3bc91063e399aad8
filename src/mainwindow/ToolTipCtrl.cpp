#include "mainwindow/ToolTipCtrl.h"

#include <commctrl.h>

namespace {

TOOLINFOW ToolOf(HWND control, const wchar_t* text)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = ::GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    return tool;
}

} // namespace

void ControlToolTip::Set(HWND control, HWND toolTip, const wchar_t* text)
{
    if (!text || !*text) {
        if (m_toolTip) {
            TOOLINFOW tool = ToolOf(control, nullptr);
            ::SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        m_toolTip = nullptr;
        return;
    }
    TOOLINFOW tool = ToolOf(control, text);
    if (m_toolTip) {
        ::SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    } else if (toolTip && ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
        m_toolTip = toolTip;
    }
}

void ControlToolTip::Relay(HWND control, UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!m_toolTip || (message != WM_MOUSEMOVE && message != WM_MOUSELEAVE)) return;
    MSG relayed{control, message, wParam, lParam, DWORD(::GetMessageTime()), {}};
    ::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}
