#include "views/BorderDlg.h"

#include <algorithm>

#include "html/HtmlDialogHelpers.h"

namespace {

// The cursor of each hit code (bits 1 left, 2 right, 4 top, 8 bottom).
const wchar_t* CursorFor(int hit)
{
    const bool horizontal = hit & (CBorderDlg::kLeft | CBorderDlg::kRight);
    const bool vertical = hit & (CBorderDlg::kTop | CBorderDlg::kBottom);
    if (horizontal && vertical) {
        const bool leftTop = (hit & CBorderDlg::kLeft) && (hit & CBorderDlg::kTop);
        const bool rightBottom = (hit & CBorderDlg::kRight) && (hit & CBorderDlg::kBottom);
        return leftTop || rightBottom ? IDC_SIZENWSE : IDC_SIZENESW;
    }
    if (horizontal) return IDC_SIZEWE;
    if (vertical) return IDC_SIZENS;
    return IDC_ARROW;
}

} // namespace

BOOL CBorderDlg::ShowAround(HWND target, int borderWidth)
{
    if (!target) return FALSE;
    if (!m_hWnd) {
        SetParentWindow(target);
        if (!Create(kTemplateId)) return FALSE;
    }
    m_target = target;
    m_borderWidth = borderWidth;
    RECT client{};
    ::GetClientRect(target, &client);
    SetWindowPos(HWND_TOP, 0, 0, client.right, client.bottom, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateRegion();
    return TRUE;
}

void CBorderDlg::Close()
{
    if (m_hWnd) DestroyWindow();
}

int CBorderDlg::HitTest(POINT point, SIZE client, int grabZone)
{
    int hit = 0;
    if (point.x < grabZone) hit |= kLeft;
    else if (point.x > client.cx - grabZone) hit |= kRight;
    if (point.y < grabZone) hit |= kTop;
    else if (point.y > client.cy - grabZone) hit |= kBottom;
    return hit;
}

RECT CBorderDlg::DragRect(const RECT& start, int hit, POINT delta, SIZE minimum)
{
    RECT rect = start;
    if (hit & kLeft) rect.left = std::min(start.right - minimum.cx, start.left + delta.x);
    if (hit & kRight) rect.right = std::max(rect.left + minimum.cx, start.right + delta.x);
    if (hit & kTop) rect.top = std::min(start.bottom - minimum.cy, start.top + delta.y);
    if (hit & kBottom) rect.bottom = std::max(rect.top + minimum.cy, start.bottom + delta.y);
    return rect;
}

const MessageMap* CBorderDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_SIZE, &CBorderDlg::OnSize),
        OnMessage(WM_MOUSEMOVE, &CBorderDlg::OnMouseMove),
        OnMessage(WM_LBUTTONDOWN, &CBorderDlg::OnLButtonDown),
        OnMessage(WM_LBUTTONUP, &CBorderDlg::OnLButtonUp),
        OnMessage(WM_ERASEBKGND, &CBorderDlg::OnEraseBackground),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

void CBorderDlg::UpdateRegion()
{
    RECT rect{};
    GetWindowRect(&rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const HRGN band = ::CreateRectRgn(0, 0, width, height);
    const HRGN inside =
        ::CreateRectRgn(m_borderWidth, m_borderWidth, width - m_borderWidth, height - m_borderWidth);
    if (band && inside) ::CombineRgn(band, band, inside, RGN_DIFF);
    if (inside) ::DeleteObject(inside);
    if (band && !::SetWindowRgn(m_hWnd, band, TRUE)) ::DeleteObject(band);
}

LRESULT CBorderDlg::OnSize(WPARAM, LPARAM)
{
    UpdateRegion();
    return Default();
}

LRESULT CBorderDlg::OnMouseMove(WPARAM, LPARAM lParam)
{
    if (!m_dragging) {
        RECT client{};
        GetClientRect(&client);
        const POINT point{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
        ::SetCursor(::LoadCursorW(nullptr, CursorFor(HitTest(point, {client.right, client.bottom}, kGrabZone))));
        return 0;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    int32_t minimum[2] = {m_minimum.cx, m_minimum.cy};
    if (m_scaleMinimum) ScaleForMonitorDpi(m_target, minimum, 2, MONITOR_DEFAULTTONEAREST);
    RECT rect = DragRect(m_pressRect, m_hit, {cursor.x - m_pressPoint.x, cursor.y - m_pressPoint.y},
                         {minimum[0], minimum[1]});
    // A child target is placed in its parent's client coordinates.
    if (::GetWindowLongPtrW(m_target, GWL_STYLE) & WS_CHILD)
        ::MapWindowPoints(nullptr, ::GetParent(m_target), reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(m_target, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(m_target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return 0;
}

LRESULT CBorderDlg::OnLButtonDown(WPARAM, LPARAM lParam)
{
    ::GetWindowRect(m_target, &m_pressRect);
    ::GetCursorPos(&m_pressPoint);
    RECT client{};
    GetClientRect(&client);
    m_hit = HitTest({int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}, {client.right, client.bottom}, kGrabZone);
    if (m_hit) {
        m_dragging = 1;
        ::SetCapture(m_hWnd);
    }
    return 0;
}

LRESULT CBorderDlg::OnLButtonUp(WPARAM, LPARAM)
{
    m_dragging = 0;
    ::ReleaseCapture();
    return 0;
}

LRESULT CBorderDlg::OnEraseBackground(WPARAM, LPARAM)
{
    return 1;
}
