#include "views/ScreenSelDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <new>

#include "core/YuvTables.h"
#include "platform/WindowDc.h"

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr int kDragDistance = 2;

bool Holds(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool ClassIs(HWND window, const wchar_t* name)
{
    wchar_t className[32] = {};
    ::GetClassNameW(window, className, int(std::size(className)));
    return wcscmp(className, name) == 0;
}

// Windows the picker never offers.
bool IsSkipped(HWND window)
{
    if (!::IsWindow(window) || !::IsWindowVisible(window) || ::IsIconic(window)) return true;
    if (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) {
        BYTE alpha = 255;
        DWORD flags = 0;
        if (::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha == 0)
            return true;
    }
    RECT rect{};
    if (!::GetWindowRect(window, &rect) || ::IsRectEmpty(&rect)) return true;
    if (window == ::GetDesktopWindow()) return true;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId()) return true;
    wchar_t title[300] = {};
    if (::GetWindowTextW(window, title, int(std::size(title))) <= 0) return true;
    if (wcscmp(title, L"KRScrCapFrameBox") == 0 || wcscmp(title, L"Program Manager") == 0) return true;
    if (ClassIs(window, L"Windows.UI.Core.CoreWindow")) return true;
    return ClassIs(window, L"ApplicationFrameWindow") &&
           !::FindWindowExW(window, nullptr, L"Windows.UI.Core.CoreWindow", nullptr);
}

RECT Moved(RECT rect, LONG dx, LONG dy)
{
    ::OffsetRect(&rect, dx, dy);
    return rect;
}

// A red frame three pixels wide just outside the rectangle.
void DrawFrame(HDC dc, HBRUSH red, const RECT& rect)
{
    for (int grow = 1; grow <= 3; ++grow) {
        RECT frame = rect;
        ::InflateRect(&frame, grow, grow);
        ::FrameRect(dc, &frame, red);
    }
}

} // namespace

bool CScreenSelDlg::Picture::Create(HDC reference, SIZE size)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap.Reset(::CreateDIBSection(reference, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    dc.Reset(::CreateCompatibleDC(reference));
    if (!bitmap || !dc) return false;
    selected = std::make_unique<ScopedSelect>(dc.Get(), bitmap.Get());
    bits = static_cast<BYTE*>(pixels);
    return selected->Selected();
}

CScreenSelDlg::CScreenSelDlg(HWND parent) : CDialog(kTemplateId)
{
    SetParentWindow(parent);
    m_monitors.Refresh();
}

BOOL CALLBACK CScreenSelDlg::WindowsEnumProc(HWND window, LPARAM candidates)
{
    if (IsSkipped(window)) return TRUE;
    auto& list = *reinterpret_cast<std::vector<ScreenCandidate>*>(candidates);
    RECT client{}, whole{};
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ::GetWindowRect(window, &whole);
    try {
        list.push_back({window, client, 1});
        list.push_back({window, whole, 0});
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

std::vector<ScreenCandidate> CScreenSelDlg::ListCandidates()
{
    std::vector<ScreenCandidate> candidates;
    ::EnumWindows(&WindowsEnumProc, LPARAM(&candidates));
    return candidates;
}

void CScreenSelDlg::Hover(POINT cursor, const std::vector<ScreenCandidate>& candidates)
{
    // Hovering never keeps a rectangle of its own: a region chosen before
    // (outside the monitors, or a monitor without information) goes with it.
    m_selection = {};
    m_target = nullptr;
    m_targetRect = {};
    m_client = 0;
    m_monitorName.Empty();
    for (const ScreenCandidate& candidate : candidates) {
        if (!::PtInRect(&candidate.rect, cursor)) continue;
        m_target = candidate.window;
        m_targetRect = candidate.rect;
        m_client = candidate.client;
        return;
    }
    if (const MonitorEntry* monitor = m_monitors.MonitorAt(cursor)) {
        m_targetRect = monitor->rect;
        MONITORINFOEXW information{};
        information.cbSize = sizeof(information);
        if (::GetMonitorInfoW(monitor->monitor, &information)) m_monitorName = information.szDevice;
        else m_selection = monitor->rect;
    }
    if (::IsRectEmpty(&m_selection) && ::IsRectEmpty(&m_targetRect)) m_selection = m_monitors.m_virtualScreen;
}

void CScreenSelDlg::Drag(POINT press, POINT current, const std::vector<ScreenCandidate>& candidates)
{
    const LONG dx = current.x - press.x, dy = current.y - press.y;
    if (!m_dragging && std::abs(dx) <= kDragDistance && std::abs(dy) <= kDragDistance) return;
    m_dragging = 1;
    m_target = nullptr;
    m_targetRect = {};
    m_client = 0;
    m_monitorName.Empty();
    m_selection.left = std::min(press.x, current.x);
    m_selection.top = std::min(press.y, current.y);
    m_selection.right = m_selection.left + std::abs(dx) + 1;
    m_selection.bottom = m_selection.top + std::abs(dy) + 1;
    for (size_t index = 0; index < candidates.size(); ++index) {
        if (!::PtInRect(&candidates[index].rect, press)) continue;
        const ScreenCandidate* chosen = nullptr;
        if (Holds(candidates[index].rect, m_selection)) chosen = &candidates[index];
        else if (index + 1 < candidates.size() && candidates[index + 1].window == candidates[index].window &&
                 Holds(candidates[index + 1].rect, m_selection))
            chosen = &candidates[index + 1];
        if (chosen) {
            m_target = chosen->window;
            m_targetRect = chosen->rect;
            m_client = chosen->client;
            ::OffsetRect(&m_selection, -m_targetRect.left, -m_targetRect.top);
        }
        break;
    }
}

void CScreenSelDlg::GreyRow(const BYTE* colour, BYTE* grey, LONG width)
{
    const auto& t = g_yuvTables;
    for (LONG x = 0; x < width; ++x, colour += 3, grey += 3)
        grey[0] = grey[1] = grey[2] = BYTE(t[kYFromR][colour[2]] + t[kYFromG][colour[1]] + t[kYFromB][colour[0]]);
}

BOOL CScreenSelDlg::OnInitDialog()
{
    const RECT& screen = m_monitors.m_virtualScreen;
    m_size = {screen.right - screen.left, screen.bottom - screen.top};
    WindowDc desktop(nullptr);
    if (m_colour.Create(desktop.Get(), m_size) && m_grey.Create(desktop.Get(), m_size) &&
        m_back.Create(desktop.Get(), m_size)) {
        ::BitBlt(m_colour.dc.Get(), 0, 0, m_size.cx, m_size.cy, desktop.Get(), screen.left, screen.top,
                 SRCCOPY | CAPTUREBLT);
        ::GdiFlush();
        const size_t stride = (size_t(m_size.cx) * 3 + 3) & ~size_t(3);
        for (LONG y = 0; y < m_size.cy; ++y)
            GreyRow(m_colour.bits + stride * size_t(y), m_grey.bits + stride * size_t(y), m_size.cx);
    }
    SetWindowPos(HWND_TOPMOST, screen.left, screen.top, m_size.cx, m_size.cy, 0);
    return TRUE;
}

const MessageMap* CScreenSelDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_MOUSEMOVE, &CScreenSelDlg::OnMouseMove),
        OnMessage(WM_LBUTTONDOWN, &CScreenSelDlg::OnLButtonDown),
        OnMessage(WM_LBUTTONUP, &CScreenSelDlg::OnLButtonUp),
        OnMessage(WM_RBUTTONUP, &CScreenSelDlg::OnRButtonUp),
        OnMessage(WM_KEYDOWN, &CScreenSelDlg::OnKeyDown),
        OnMessage(WM_PAINT, &CScreenSelDlg::OnPaint),
        OnMessage(WM_ERASEBKGND, &CScreenSelDlg::OnEraseBackground),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

POINT CScreenSelDlg::ToScreen(POINT client) const
{
    ::ClientToScreen(m_hWnd, &client);
    return client;
}

LRESULT CScreenSelDlg::OnMouseMove(WPARAM, LPARAM lParam)
{
    m_currentPoint = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    const std::vector<ScreenCandidate> candidates = ListCandidates();
    if (m_buttonDown) Drag(ToScreen(m_pressPoint), ToScreen(m_currentPoint), candidates);
    else Hover(ToScreen(m_currentPoint), candidates);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CScreenSelDlg::OnLButtonDown(WPARAM, LPARAM lParam)
{
    m_pressPoint = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    m_buttonDown = 1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CScreenSelDlg::OnLButtonUp(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}

LRESULT CScreenSelDlg::OnRButtonUp(WPARAM, LPARAM)
{
    EndDialog(IDCANCEL);
    return 0;
}

// The picker has no controls: Escape and Enter reach the window itself.
LRESULT CScreenSelDlg::OnKeyDown(WPARAM key, LPARAM)
{
    if (key == VK_ESCAPE) OnCancel();
    else if (key == VK_RETURN) OnOK();
    else return Default();
    return 0;
}

LRESULT CScreenSelDlg::OnEraseBackground(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CScreenSelDlg::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (dc && m_back.dc) {
        Paint(m_back.dc.Get());
        ::BitBlt(dc, 0, 0, m_size.cx, m_size.cy, m_back.dc.Get(), 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

void CScreenSelDlg::PaintSnapshot(HDC dc, HDC colour, HDC grey, SIZE size, const RECT& selection)
{
    if (::IsRectEmpty(&selection)) {
        ::BitBlt(dc, 0, 0, size.cx, size.cy, colour, 0, 0, SRCCOPY);
        return;
    }
    ::BitBlt(dc, 0, 0, size.cx, size.cy, grey, 0, 0, SRCCOPY);
    ::BitBlt(dc, selection.left, selection.top, selection.right - selection.left, selection.bottom - selection.top,
             colour, selection.left, selection.top, SRCCOPY);
}

void CScreenSelDlg::Paint(HDC dc)
{
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    const RECT target = Moved(m_targetRect, -origin.x, -origin.y);
    RECT selection = target;
    bool targetFrame = false;
    if (!::IsRectEmpty(&m_selection)) {
        targetFrame = true;
        selection = m_target ? Moved(m_selection, target.left, target.top)
                             : Moved(m_selection, -origin.x, -origin.y);
    }
    PaintSnapshot(dc, m_colour.dc.Get(), m_grey.dc.Get(), m_size, selection);
    UniqueGdiObject red(::CreateSolidBrush(kRed));
    const HBRUSH brush = static_cast<HBRUSH>(red.Get());
    if (!::IsRectEmpty(&selection)) DrawFrame(dc, brush, selection);
    if (targetFrame && !::IsRectEmpty(&target)) DrawFrame(dc, brush, target);
    if (!m_dragging) {
        const RECT vertical{m_currentPoint.x, 0, m_currentPoint.x + 1, m_size.cy};
        const RECT horizontal{0, m_currentPoint.y, m_size.cx, m_currentPoint.y + 1};
        ::FillRect(dc, &vertical, brush);
        ::FillRect(dc, &horizontal, brush);
    }
    DrawInformation(dc, m_currentPoint);
}

RECT CScreenSelDlg::PlaceInformationBox(POINT cursor, SIZE text, const CMonitorList& monitors)
{
    RECT box{cursor.x + 10, cursor.y + 10, cursor.x + text.cx + 20, cursor.y + text.cy + 20};
    if (const MonitorEntry* monitor = monitors.MonitorAt(cursor)) {
        if (box.right > monitor->rect.right) ::OffsetRect(&box, -(box.right - box.left + 20), 0);
        if (box.bottom > monitor->rect.bottom) ::OffsetRect(&box, 0, -(box.bottom - box.top + 20));
    }
    return box;
}

void CScreenSelDlg::DrawInformation(HDC dc, POINT cursorClient)
{
    const POINT cursor = ToScreen(cursorClient);
    const LONG width = m_selection.right - m_selection.left, height = m_selection.bottom - m_selection.top;
    CString text;
    if (m_dragging) text.Format(L"%d, %d\n%d x %d", int(m_selection.left), int(m_selection.top), int(width), int(height));
    else if (::IsRectEmpty(&m_selection)) text.Format(L"%d, %d", int(cursor.x), int(cursor.y));
    else text.Format(L"%d, %d\n%d x %d", int(cursor.x), int(cursor.y), int(width), int(height));

    UniqueGdiObject font(::CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial"));
    ScopedSelect selectFont(dc, font.Get());
    RECT measured{};
    ::DrawTextW(dc, text, text.GetLength(), &measured, DT_CALCRECT | DT_NOPREFIX);
    RECT box = PlaceInformationBox(cursor, {measured.right, measured.bottom}, m_monitors);
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    ::OffsetRect(&box, -origin.x, -origin.y);
    ::FillRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    RECT inside = box;
    ::InflateRect(&inside, -1, -1);
    ::FillRect(dc, &inside, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT textRect{box.left + 5, box.top + 5, box.right, box.bottom};
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, 0);
    ::DrawTextW(dc, text, text.GetLength(), &textRect, DT_NOPREFIX);
}
