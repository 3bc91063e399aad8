// Interactive content under the workspace: pages, Flash and other controls,
// programs' windows, items' overlay pages and panorama navigators take the
// mouse (and, for a single selected item, the keys) in their own pixels. A
// press the content took keeps the mouse captured for it until its release.
#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/BStr.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

// Which content-capture bit a button message sets (press) or clears (release).
struct ButtonBitRow {
    UINT message;
    uint32_t bit;
    bool press;
};
constexpr ButtonBitRow kButtonBits[] = {
    {WM_LBUTTONDOWN, 1, true}, {WM_LBUTTONDBLCLK, 1, true}, {WM_LBUTTONUP, 1, false},
    {WM_RBUTTONDOWN, 2, true}, {WM_RBUTTONDBLCLK, 2, true}, {WM_RBUTTONUP, 2, false},
    {WM_MBUTTONDOWN, 4, true}, {WM_MBUTTONDBLCLK, 4, true}, {WM_MBUTTONUP, 4, false},
};

const ButtonBitRow* FindButtonRow(UINT message)
{
    const auto row = std::find_if(std::begin(kButtonBits), std::end(kButtonBits),
                                  [message](const ButtonBitRow& entry) { return entry.message == message; });
    return row == std::end(kButtonBits) ? nullptr : row;
}

bool IsKeyMessage(UINT message)
{
    switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR: case WM_IME_CHAR:
        return true;
    default:
        return false;
    }
}

bool IsWheel(UINT message) { return message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL; }

bool IsRightButton(UINT message)
{
    return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK;
}

bool TakesRightClicks(const CVideoItem* item)
{
    const CVideoSource* source = item ? item->GetSource() : nullptr;
    return source && source->m_browserRightClick;
}

// Pages, movies and models can tell their size from their engine object.
bool AsksEngineForSize(uint32_t type)
{
    return type == kSourceFlash || type == kSourceWebPage || type == kSourceModel3d;
}

int RoundToInt(float value) { return int(std::lround(value)); }

} // namespace

bool CVideoDlg::MapPointToItemContent(CVideoItem* item, POINT& point)
{
    if (!item || item->GetRotateXRef() || item->GetRotateYRef() || item->m_rotateZ) return false;
    CVideoSource* source = item->GetSource();
    if (!source) return false;
    float rect[4] = {};
    GetItemViewRect(*item, rect);
    RECT client{};
    if (!m_hWnd || !::GetClientRect(m_hWnd, &client)) return false;
    // Each of these is a divisor below.
    if (client.right < 2 || client.bottom < 2 || !(rect[2] > rect[0]) || !(rect[3] > rect[1])) return false;

    const float* crop = item->GetCropRef();
    const int32_t canvas = item->m_rotateCanvas;
    SIZE size{};
    if (!source->GetNativeSize(size, 0)) {
        if (!AsksEngineForSize(source->m_type)) return false;
        LONG cx = 0, cy = 0;
        if (source->m_engineObject && SUCCEEDED(source->m_engineObject->GetSizeParameter(BStr(L"NativeSize"), &cx, &cy)))
            size = {cx, cy};
        if (size.cx <= 0 || size.cy <= 0) {
            // The size the item has on the output, before its crop.
            const CCorvixMavrenDlg* owner = m_view.m_owner;
            SIZE output = owner ? owner->m_settings.RenderSize() : SIZE{};
            if (item == m_view.m_tutorialItem.Get() && m_objects.scaledWorkspace) output = m_view.m_viewportSize;
            size = {RoundToInt((rect[2] - rect[0]) * float(output.cx)), RoundToInt((rect[3] - rect[1]) * float(output.cy))};
            if (canvas == 90 || canvas == 270) std::swap(size.cx, size.cy);
            const float visibleWidth = 1 - crop[0] - crop[2], visibleHeight = 1 - crop[1] - crop[3];
            if (visibleWidth > 0) size.cx = LONG(float(size.cx) / visibleWidth);
            if (visibleHeight > 0) size.cy = LONG(float(size.cy) / visibleHeight);
        }
    }

    const float u = (float(point.x) / float(client.right - 1) - rect[0]) / (rect[2] - rect[0]);
    const float v = (float(point.y) / float(client.bottom - 1) - rect[1]) / (rect[3] - rect[1]);
    float s = u, q = v;
    if (canvas == 90) s = v, q = 1 - u;
    else if (canvas == 180) s = 1 - u, q = 1 - v;
    else if (canvas == 270) s = 1 - v, q = u;
    const POINT content{int(((1 - crop[2] - crop[0]) * s + crop[0]) * float(size.cx) + 0.5f),
                        int(((1 - crop[3] - crop[1]) * q + crop[1]) * float(size.cy) + 0.5f)};

    // Windowed content must lie with that point under the cursor.
    if (const HWND host = source->m_controlHost ? source->m_controlHost->GetSafeHwnd() : nullptr) {
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        const RECT wanted{screen.x - content.x, screen.y - content.y, screen.x - content.x + size.cx,
                          screen.y - content.y + size.cy};
        RECT current{};
        ::GetWindowRect(host, &current);
        if (!::EqualRect(&current, &wanted))
            ::MoveWindow(host, wanted.left, wanted.top, size.cx, size.cy, TRUE);
    }
    point = content;
    return true;
}

bool CVideoDlg::ForwardToItemContent(CVideoItem* item, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!item) return false;
    CVideoSource* source = item->GetSource();
    if (source) source->UpdateBrowserWindowHandle();
    ComPtr<ICefBrowser> overlay;
    if (item->m_overlayObject)
        item->m_overlayObject->QueryInterface(__uuidof(ICefBrowser), overlay.PutVoid());
    if (overlay) {
        overlay->SendInputMessage(::GetMessageTime(), message, wParam, lParam, 0);
        return true;
    }
    // A panorama item looks around and zooms with the mouse, as a page would take it.
    if (const ComPtr<CPanoramaNavigate> navigator = item->m_panoramaNavigator) {
        navigator->SendInputMessage(::GetMessageTime(), message, wParam, lParam, 0);
        return true;
    }
    if (!source) return false;
    if (ICefBrowser* browser = source->m_pageBrowser ? source->m_pageBrowser.Get() : source->m_modelBrowser.Get()) {
        browser->SendInputMessage(::GetMessageTime(), message, wParam, lParam, 0);
        return true;
    }
    if (source->m_browserWindow) {
        // The document window never gets right clicks: they would open its own menu.
        if (!IsRightButton(message)) ::SendMessageW(source->m_browserWindow, message, wParam, lParam);
        return true;
    }
    IOleInPlaceObjectWindowless* control =
        source->m_flashWindowless ? source->m_flashWindowless.Get() : source->m_webBrowserWindowless.Get();
    if (!control) return false;
    LRESULT result = 0;
    control->OnWindowMessage(message, wParam, lParam, &result);
    return true;
}

bool CVideoDlg::DeliverMouseToItem(CVideoItem& item, UINT message, WPARAM wParam, POINT point)
{
    if (!MapPointToItemContent(&item, point)) return false;
    if (message == WM_MOUSEMOVE) {
        const CCorvixMavrenDlg* owner = m_view.m_owner;
        CVideoSource* source = item.GetSource();
        if (source && !source->AllowFrame(owner ? owner->m_pages.sourceMouseEventRate : 0)) return false;
    }
    return ForwardToItemContent(&item, message, wParam, MAKELPARAM(point.x, point.y));
}

bool CVideoDlg::RouteMouseToContent(UINT message, WPARAM wParam, LPARAM lParam)
{
    const ComPtr<CVideoItem> target = m_mouse.contentItem    ? m_mouse.contentItem
                                      : m_mouse.pressTarget ? m_mouse.pressTarget
                                                            : m_view.m_highlightedItem;
    if (message == WM_MOUSELEAVE) {
        ForwardToItemContent(target.Get(), WM_MOUSELEAVE, wParam, lParam);
        return true;
    }
    if (!(message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) && message != WM_MOUSEHWHEEL) return false;
    const ButtonBitRow* row = FindButtonRow(message);
    if (target) {
        POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (IsWheel(message)) ::ScreenToClient(m_hWnd, &point);
        if (DeliverMouseToItem(*target.Get(), message, wParam, point) && row && row->press) {
            m_mouse.contentCapture |= row->bit;
            ::SetCapture(m_hWnd);
        }
    }
    // A release ends the content's hold whether or not it was delivered.
    if (row && !row->press) m_mouse.contentCapture &= ~row->bit;
    if (m_mouse.contentCapture) m_mouse.contentItem = target;
    else m_mouse.contentItem.Reset();
    return true;
}

void CVideoDlg::OfferButtonToContent(UINT message, WPARAM wParam, LPARAM lParam)
{
    const ButtonBitRow* row = FindButtonRow(message);
    CVideoItem* highlighted = m_view.m_highlightedItem.Get();
    if (!row) {
        RouteMouseToContent(message, wParam, lParam);  // the wheels
    } else if (row->press) {
        // Pages take right clicks only when their settings say so.
        if (highlighted && (row->bit != 2 || TakesRightClicks(highlighted)))
            RouteMouseToContent(message, wParam, lParam);
    } else {
        if ((m_mouse.contentCapture & row->bit) && (row->bit != 2 || TakesRightClicks(highlighted)))
            RouteMouseToContent(message, wParam, lParam);
        if (!m_mouse.contentCapture && !m_mouse.dragging && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    }
}

void CVideoDlg::FeedCapturedMove(UINT flags, POINT point)
{
    if (m_view.m_highlightedItem) {
        RouteMouseToContent(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
        return;
    }
    WriteLogLine(L"OleCapture mouse move item NULL\n");
    m_mouse.contentCapture = 0;
    m_mouse.contentItem.Reset();
    ::ReleaseCapture();
}

BOOL CVideoDlg::PreTranslateMessage(MSG* message)
{
    // Only the workspace window's own input: its child controls keep theirs.
    const bool own = m_hWnd && message->hwnd == m_hWnd;
    const auto& selection = m_view.m_selection;
    if (own && IsKeyMessage(message->message) && selection.size() == 1)
        ForwardToItemContent(selection.front().Get(), message->message, message->wParam, message->lParam);
    if (own && message->message == WM_MOUSELEAVE && !m_mouse.dragging && !m_mouse.contentCapture) {
        RouteMouseToContent(WM_MOUSELEAVE, message->wParam, message->lParam);
        ForwardToItemContent(m_view.m_highlightedItem.Get(), WM_KILLFOCUS, 0, 0);
        SetHighlightedItem(nullptr);
    }
    return CDialog::PreTranslateMessage(message);
}
