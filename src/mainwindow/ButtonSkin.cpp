#include "mainwindow/ButtonSkin.h"

namespace {

// Replaces an owned icon; the same handle given again stays as it is.
void ReplaceIcon(UniqueIcon& held, HICON icon)
{
    if (held.Get() != icon) held.Reset(icon);
}

bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL) || message == WM_CAPTURECHANGED;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_UNICHAR; }

} // namespace

void CButtonSkin::SetState(int state, BOOL redraw)
{
    m_state = state;
    if (redraw && m_hWnd) Invalidate();
}

void CButtonSkin::SetColours(const ButtonColours (&looks)[7])
{
    ButtonColours* targets[7] = {&m_normal, &m_normalHot, &m_state1, &m_state1Hot, &m_disabled, &m_state2, &m_state2Hot};
    for (size_t n = 0; n < 7; ++n) *targets[n] = looks[n];
}

void CButtonSkin::SetIcon(HICON icon) { ReplaceIcon(m_icon, icon); }
void CButtonSkin::SetSecondIcon(HICON icon) { ReplaceIcon(m_state1Icon, icon); }
void CButtonSkin::SetThirdIcon(HICON icon) { ReplaceIcon(m_disabledIcon, icon); }
void CButtonSkin::SetStateTwoIcon(HICON icon) { ReplaceIcon(m_state2Icon, icon); }

void CButtonSkin::SetToolTip(HWND toolTip, const wchar_t* text) { m_toolTip.Set(m_hWnd, toolTip, text); }

void CButtonSkin::PreSubclassWindow()
{
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX: m_checkBox = TRUE; m_autoToggle = FALSE; break;
    case BS_AUTOCHECKBOX: m_checkBox = TRUE; m_autoToggle = TRUE; break;
    default: break;
    }
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~LONG_PTR(BS_TYPEMASK)) | BS_OWNERDRAW);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const MessageMap* CButtonSkin::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_MOUSEMOVE, &CButtonSkin::OnMouseMove),   OnMessage(WM_MOUSELEAVE, &CButtonSkin::OnMouseLeave),
        OnMessage(WM_KILLFOCUS, &CButtonSkin::OnLoseHover),   OnMessage(WM_CANCELMODE, &CButtonSkin::OnLoseHover),
        OnMessage(WM_ACTIVATE, &CButtonSkin::OnActivate),     OnMessage(BM_GETCHECK, &CButtonSkin::OnGetCheck),
        OnMessage(BM_SETCHECK, &CButtonSkin::OnSetCheck),     OnMessage(WM_RBUTTONDOWN, &CButtonSkin::OnRButtonDown)};
    static const MessageMap map{CWnd::GetMessageMap(), entries};
    return &map;
}

LRESULT CButtonSkin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_toolTip.Relay(m_hWnd, message, wParam, lParam);
    if (m_owner && IsMouseMessage(message)) m_owner->OnMouseMessage(ControlId(), m_hWnd, message, wParam, lParam);
    if (m_owner && IsKeyMessage(message)) m_owner->OnKeyMessage(ControlId(), m_hWnd, message, wParam, lParam);
    if (message == WM_LBUTTONDBLCLK && !m_doubleClicks) message = WM_LBUTTONDOWN;
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CButtonSkin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return true;
    case WM_COMMAND:
        // The owner hears of the click as well.
        OnReflectedCommand(HIWORD(wParam));
        return false;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
}

void CButtonSkin::OnReflectedCommand(WORD code)
{
    if (code == BN_CLICKED) {
        if (m_checkBox && m_autoToggle) m_state = m_state != 1 ? 1 : 0;
        Invalidate();
    } else if (code == BN_DOUBLECLICKED) {
        Invalidate();
    }
}

void CButtonSkin::SetHover(bool hover)
{
    m_hover = hover;
    Invalidate();
}

LRESULT CButtonSkin::OnMouseMove(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (::WindowFromPoint(cursor) == m_hWnd) {
        if (!m_hover) {
            SetHover(true);
            if (m_owner) m_owner->OnHover(ControlId(), m_hWnd);
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
    } else if (m_hover) {
        SetHover(false);
        if (m_owner) m_owner->OnLeave(ControlId(), m_hWnd);
    }
    return result;
}

LRESULT CButtonSkin::OnMouseLeave(WPARAM, LPARAM)
{
    if (m_hover) {
        SetHover(false);
        if (m_owner) m_owner->OnLeave(ControlId(), m_hWnd);
    }
    return 0;
}

LRESULT CButtonSkin::OnLoseHover(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (m_hover) SetHover(false);
    return result;
}

LRESULT CButtonSkin::OnActivate(WPARAM wParam, LPARAM)
{
    const LRESULT result = Default();
    if (LOWORD(wParam) == WA_INACTIVE && m_hover) SetHover(false);
    return result;
}

LRESULT CButtonSkin::OnGetCheck(WPARAM, LPARAM) { return m_state; }

LRESULT CButtonSkin::OnSetCheck(WPARAM wParam, LPARAM)
{
    m_state = int(wParam);
    return 0;
}

LRESULT CButtonSkin::OnRButtonDown(WPARAM wParam, LPARAM lParam)
{
    if (const HWND parent = GetParent()) {
        POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
        ::MapWindowPoints(m_hWnd, parent, &point, 1);
        ::SendMessageW(parent, WM_RBUTTONDOWN, wParam, MAKELPARAM(point.x, point.y));
    }
    return Default();
}
