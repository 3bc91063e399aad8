// Laying out a view's windows: the free layouts place the video window where
// the view rectangle says; the panel layouts stack the video above its panel,
// or fit the video into the room the panel leaves.
#include <algorithm>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

namespace {

constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
constexpr UINT kResize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

void Place(HWND window, const RECT& rect, UINT flags = kPlace)
{
    ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
}

void Resize(HWND window, SIZE size) { ::SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, kResize); }

} // namespace

int CCorvixMavrenDlg::UpdateAllViewWindowRects()
{
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view && view->m_window) UpdateViewWindowRect(*view);
    return 0;
}

void CCorvixMavrenDlg::UpdateViewWindowRect(CCorvixMavrenView& view)
{
    ViewLayout& layout = view.m_layout;
    const HWND holder = layout.container ? layout.container : m_hWnd;
    const SIZE render = m_settings.RenderSize();

    if (m_freeControlMode == 2 || view.m_host) {
        if (layout.htmlPanel) {
            RECT client{};
            ::GetClientRect(holder, &client);
            ::SetWindowPos(layout.htmlPanel, view.m_window, client.left, client.top, client.right - client.left,
                           client.bottom - client.top, view.m_window ? SWP_NOACTIVATE : kPlace);
        }
        // The view works at the size of its place in the page.
        view.m_viewportSize = {layout.viewRect.right - layout.viewRect.left, layout.viewRect.bottom - layout.viewRect.top};
        if (view.m_window) Place(view.m_window, layout.viewRect);
        return;
    }

    if (layout.fit) {
        FitViewVideoRect(view);
    } else {
        SIZE video = view.m_viewportSize;
        if (video.cx == 0 || video.cy == 0) video = render;
        layout.videoRect = {0, 0, video.cx, video.cy};
        layout.panelRect = {0, 0, layout.panelSize.cx, layout.panelSize.cy};
        layout.totalSize = {std::max(video.cx, layout.panelShown ? layout.panelSize.cx : 0L),
                            video.cy + (layout.panelShown ? layout.panelSize.cy : 0)};
        OffsetRect(&layout.videoRect, (layout.totalSize.cx - video.cx) / 2, 0);
        OffsetRect(&layout.panelRect, 0, video.cy);
        layout.panelRect.right = layout.panelRect.left + layout.totalSize.cx;
    }

    if (m_freeControlMode == 1) {
        SIZE video = view.m_viewportSize;
        if (video.cx == 0 || video.cy == 0) video = render;
        if (view.m_window) Resize(view.m_window, video);
        return;
    }
    if (m_freeControlMode != 0) return;
    // The holder's client area becomes the total size: its non-client margins are added.
    RECT frame{0, 0, layout.totalSize.cx, layout.totalSize.cy};
    if (holder) {
        RECT window{}, client{};
        ::GetWindowRect(holder, &window);
        ::GetClientRect(holder, &client);
        frame.right += (window.right - window.left) - client.right;
        frame.bottom += (window.bottom - window.top) - client.bottom;
        Resize(holder, {frame.right, frame.bottom});
    }
    if (view.m_window) Place(view.m_window, layout.videoRect);
    if (layout.htmlPanel)
        Place(layout.htmlPanel, layout.panelRect);
    else if (view.m_panelWindow)
        Place(view.m_panelWindow, layout.panelRect);
}

int CCorvixMavrenDlg::FitViewVideoRect(CCorvixMavrenView& view)
{
    ViewLayout& layout = view.m_layout;
    const SIZE total = layout.totalSize;
    layout.panelRect = {0, 0, std::max(layout.panelSize.cx, total.cx), layout.panelSize.cy};
    if (!layout.panelShown)
        OffsetRect(&layout.panelRect, 0, total.cy);  // out of view
    else if (layout.panelRect.bottom < total.cy)
        OffsetRect(&layout.panelRect, 0, total.cy - layout.panelRect.bottom);
    const LONG space = layout.panelRect.top;
    if (space < 1) {
        layout.videoRect = {-1, -1, 0, 0};
    } else {
        float width = float(total.cx), height = float(space);
        AspectFitInside(width, height, float(m_settings.m_renderWidth), float(m_settings.m_renderHeight), 1.0f, 1.0f);
        const LONG cx = std::max(1L, LONG(width + 0.5f)), cy = std::max(1L, LONG(height + 0.5f));
        const LONG left = LONG(float(total.cx - cx) * 0.5f), top = LONG(float(space - cy) * 0.5f);
        layout.videoRect = {left, top, left + cx, top + cy};
    }
    view.m_viewportSize = {layout.videoRect.right - layout.videoRect.left, layout.videoRect.bottom - layout.videoRect.top};
    return 0;
}
