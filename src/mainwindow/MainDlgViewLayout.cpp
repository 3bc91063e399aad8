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

HWND CCorvixMavrenDlg::ViewHolder(const CCorvixMavrenView& view) const
{
    return view.m_layout.container ? view.m_layout.container : m_hWnd;
}

SIZE CCorvixMavrenDlg::SmallestWindowSize() const
{
    // Only the stacked layout puts the panel in the main window; a page that
    // hosts the first view, or a free layout, places it themselves.
    if (m_freeControlMode != 0 || m_views.empty() || !m_views[0] || !m_hWnd || ::IsIconic(m_hWnd)) return {};
    const CCorvixMavrenView& view = *m_views[0];
    if (view.m_host || view.m_layout.container || !view.m_layout.panelShown) return {};
    const SIZE panel = view.m_layout.panelSize;
    if (panel.cx <= 0 || panel.cy <= 0) return {};
    // The frame and the menu bar as they are now: a narrow window may wrap its menu.
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    return {panel.cx + (window.right - window.left) - client.right, panel.cy + (window.bottom - window.top) - client.bottom};
}

void CCorvixMavrenDlg::UpdateViewWindowRect(CCorvixMavrenView& view)
{
    // A view without its windows yet is laid out all the same: its client size
    // answers what it will take.
    ViewLayout& layout = view.m_layout;
    const HWND holder = ViewHolder(view);
    // The video's own size: the viewport, or the output size without one.
    const auto videoSize = [&] {
        const SIZE viewport = view.m_viewportSize;
        return viewport.cx == 0 || viewport.cy == 0 ? m_settings.RenderSize() : viewport;
    };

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
        // The video over its panel; together they make the client size.
        const SIZE video = videoSize();
        layout.videoRect = {0, 0, video.cx, video.cy};
        layout.panelRect = {0, 0, layout.panelSize.cx, layout.panelSize.cy};
        layout.clientSize = {std::max(video.cx, layout.panelShown ? layout.panelSize.cx : 0L),
                             video.cy + (layout.panelShown ? layout.panelSize.cy : 0)};
        OffsetRect(&layout.videoRect, (layout.clientSize.cx - video.cx) / 2, 0);
        OffsetRect(&layout.panelRect, 0, video.cy);
        layout.panelRect.right = layout.panelRect.left + layout.clientSize.cx;
    }

    if (m_freeControlMode == 1) {
        if (view.m_window) Resize(view.m_window, videoSize());
        return;
    }
    if (m_freeControlMode != 0) return;
    // The holder's client area becomes the client size: its non-client margins
    // are added. The main window's own resize lays the first view out again,
    // fitted into what the window became.
    if (holder) {
        RECT window{}, client{};
        ::GetWindowRect(holder, &window);
        ::GetClientRect(holder, &client);
        Resize(holder, {layout.clientSize.cx + (window.right - window.left) - client.right,
                        layout.clientSize.cy + (window.bottom - window.top) - client.bottom});
        // The main window held at its smallest size (or at the screen's) keeps
        // another client area than asked, without a WM_SIZE when its size did
        // not change: the first view takes the one it has, as from a resize.
        ::GetClientRect(holder, &client);
        if (holder == m_hWnd && m_views[0].Get() == &view && !::IsIconic(holder) &&
            (client.right != layout.clientSize.cx || client.bottom != layout.clientSize.cy))
            SetProperty(L"client", FormatString(L"%d,%d", std::max(1, int(client.right)), std::max(1, int(client.bottom))),
                        kFullAccess);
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
    const SIZE total = layout.clientSize;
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
