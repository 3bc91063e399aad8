#include "mainwindow/SliderVol.h"

#include <algorithm>
#include <cstdint>

#include "platform/Handles.h"

namespace {

// Fills what the rectangle covers; an empty or inverted one covers nothing.
void Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF colour)
{
    if (right <= left || bottom <= top) return;
    const UniqueGdiObject brush(::CreateSolidBrush(colour));
    const RECT rect{left, top, right, bottom};
    ::FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
}

// 'value' placed along 'width' pixels for the range; an empty range places everything at 0.
LONG Along(int64_t width, int64_t value, int64_t minimum, int64_t maximum)
{
    return maximum == minimum ? 0 : LONG(width * (value - minimum) / (maximum - minimum));
}

} // namespace

int CSliderVol::GetPos() const { return std::clamp(m_position, m_minimum, m_maximum); }

void CSliderVol::SetPos(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
    Redraw();
}

void CSliderVol::SetRange(int a, int b, BOOL redraw)
{
    m_minimum = std::min(a, b);
    m_maximum = std::max(a, b);
    if (redraw) Redraw();
}

void CSliderVol::SetMeterRange(int a, int b, int count, BOOL redraw)
{
    m_meterMinimum = std::min(a, b);
    m_meterMaximum = std::max(a, b);
    m_meter.assign(size_t(std::max(count, 0)), m_meterMinimum);
    if (redraw) Redraw();
}

void CSliderVol::SetMeterLevels(const int* values)
{
    if (m_meter.empty()) return;
    if (values)
        std::copy_n(values, m_meter.size(), m_meter.begin());
    else
        std::fill(m_meter.begin(), m_meter.end(), m_meterMinimum);
    Redraw();
}

void CSliderVol::Redraw()
{
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CSliderVol::SetPosFromPoint(POINT point)
{
    RECT client{};
    GetClientRect(&client);
    const int w = client.right - client.left, pitch = kBarWidth + 1;
    if (pitch <= 0) return false;
    const int r = w % pitch;
    // Narrower than one bar: no bars to point at.
    if (w - r - 1 <= 0) return false;
    const double x = double(point.x - client.left - (r + 1) / 2) / (w - r - 1);
    const int position = PositionAt(x, m_minimum, m_maximum);
    if (position == GetPos()) return false;
    m_position = std::clamp(position, m_minimum, m_maximum);
    Redraw();
    return true;
}

void CSliderVol::PreSubclassWindow()
{
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~LONG_PTR(SS_TYPEMASK)) | SS_OWNERDRAW | SS_NOTIFY);
}

bool CSliderVol::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return true;
}

void CSliderVol::DrawItem(const DRAWITEMSTRUCT& item)
{
    const HDC dc = item.hDC;
    const RECT& rc = item.rcItem;
    const LONG rows = LONG(m_meter.size());
    const LONG barsBottom = rc.bottom - rows;
    const LONG pitch = kBarWidth + 1;
    const LONG count = pitch > 0 ? (rc.right - rc.left) / pitch : 0;
    // Narrower than one bar: nothing to draw.
    if (count <= 0) return;
    const LONG step = (barsBottom - rc.top) / count;
    const LONG drawn = count * pitch - 1;
    const LONG left = rc.left + (rc.right - rc.left - drawn) / 2, right = left + drawn;

    const LONG position = left + Along(drawn, GetPos(), m_minimum, m_maximum);
    const LONG mark = left + Along(drawn, m_mark, m_minimum, m_maximum);
    const bool beyond = m_markEnabled && mark < position;
    const COLORREF filled = beyond ? m_beyondMarkColour : m_selectionColour;
    for (LONG k = 0; k < count; ++k) {
        const LONG x0 = left + k * pitch, x1 = x0 + pitch - 1;
        const LONG top = rc.top + (count - 1 - k) * step;
        LONG from = x0;
        if (beyond) {
            if (mark >= x1) {
                Fill(dc, x0, top, x1, barsBottom, m_selectionColour);
                continue;
            }
            if (mark > x0) {
                Fill(dc, x0, top, mark, barsBottom, m_selectionColour);
                from = mark;
            }
        }
        const LONG split = std::clamp(position, from, x1);
        Fill(dc, from, top, split, barsBottom, filled);
        Fill(dc, split, top, x1, barsBottom, m_channelColour);
    }

    Fill(dc, left, barsBottom, right, rc.bottom, m_meterBackColour);
    for (LONG i = 0; i < rows; ++i)
        Fill(dc, left, barsBottom + i, left + Along(right - left, m_meter[size_t(i)], m_meterMinimum, m_meterMaximum),
             barsBottom + i + 1, m_meterColour);
}
