#include "mainwindow/SliderBase.h"

#include <commctrl.h>

void CSliderBase::NotifyParent(int code)
{
    if (const HWND parent = GetParent())
        ::PostMessageW(parent, WM_HSCROLL, MAKEWPARAM(code, GetPos()), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSliderBase::SetToolTip(HWND toolTip, const wchar_t* text) { m_toolTip.Set(m_hWnd, toolTip, text); }

int CSliderBase::PositionAt(double fraction, int minimum, int maximum)
{
    return int(double(maximum - minimum) * fraction + minimum + 0.5);
}

LRESULT CSliderBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_toolTip.Relay(m_hWnd, message, wParam, lParam);
    if (OnMouse(message, lParam)) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSliderBase::MoveTo(LPARAM lParam)
{
    if (SetPosFromPoint(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))})) {
        m_moved = 1;
        NotifyParent(TB_THUMBTRACK);
    }
}

bool CSliderBase::OnMouse(UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // The system trackbar's own click handling does not run.
        m_dragging = 1;
        m_moved = 0;
        ::SetCapture(m_hWnd);
        ::SetFocus(m_hWnd);
        MoveTo(lParam);
        return true;
    case WM_MOUSEMOVE:
        if (!m_dragging) return false;
        MoveTo(lParam);
        return true;
    case WM_LBUTTONUP:
        if (!m_dragging) return false;
        m_dragging = 0;
        ::ReleaseCapture();
        MoveTo(lParam);
        if (m_moved) {
            NotifyParent(TB_THUMBPOSITION);
            m_moved = 0;
        }
        NotifyParent(TB_ENDTRACK);
        return true;
    case WM_RBUTTONDOWN:
        if (m_resetEnabled) {
            SetPos(m_resetPosition);
            NotifyParent(TB_THUMBTRACK);
            NotifyParent(TB_THUMBPOSITION);
        }
        return false;
    default: return false;
    }
}
