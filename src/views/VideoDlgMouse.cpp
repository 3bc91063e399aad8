// The workspace's mouse messages: hovering (highlight, handles, cursor), the
// left button's press and release with the selection they change, Ctrl+wheel
// through stacked items, the rotation reset and the item page. The drag steps
// themselves are in VideoDlgDrag.cpp.
#include <algorithm>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

bool AnyKeyDown(std::initializer_list<int> keys)
{
    return std::any_of(keys.begin(), keys.end(), [](int key) { return KeyDown(key); });
}

bool AltDown() { return AnyKeyDown({VK_MENU, VK_LMENU, VK_RMENU}); }

bool IsGroupItem(const CVideoItem* item) { return item && NestedSceneOf(*item); }

POINT PointOf(LPARAM lParam) { return {short(LOWORD(lParam)), short(HIWORD(lParam))}; }

SIZE ClientSize(HWND window)
{
    RECT client{};
    if (window) ::GetClientRect(window, &client);
    return {client.right, client.bottom};
}

} // namespace

UINT CVideoDlg::LiveMouseFlags()
{
    static const struct {
        std::initializer_list<int> keys;
        UINT flag;
    } kKeys[] = {{{VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, MK_CONTROL},
                 {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, MK_SHIFT},
                 {{VK_LBUTTON}, MK_LBUTTON},
                 {{VK_RBUTTON}, MK_RBUTTON},
                 {{VK_MBUTTON}, MK_MBUTTON},
                 {{VK_XBUTTON1}, MK_XBUTTON1},
                 {{VK_XBUTTON2}, MK_XBUTTON2}};
    UINT flags = 0;
    for (const auto& entry : kKeys)
        if (AnyKeyDown(entry.keys)) flags |= entry.flag;
    return flags;
}

void CVideoDlg::RefreshHover()
{
    if (!m_hWnd) return;
    POINT point{};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    TrackMouse(LiveMouseFlags(), point);
}

void CVideoDlg::TrackMouse(UINT flags, POINT point)
{
    const SIZE client = ClientSize(m_hWnd);
    // Every step divides by the client size: a window shrunk below 2 x 2
    // pixels picks nothing and a drag waits there for its release.
    const bool usable = client.cx >= 2 && client.cy >= 2;
    const bool drags = m_mouse.dragging || m_mouse.pendingClick;
    // A drag step clears the guides itself and refreshes the scene once with its changes.
    if (drags && usable) return DragStep(flags, point, client);
    const bool guidesShown = (m_snapGuides[0].flags | m_snapGuides[1].flags) != 0;
    m_snapGuides[0].flags = m_snapGuides[1].flags = 0;
    if (drags) {
        if (guidesShown && m_view.m_currentScene) m_view.m_currentScene->NotifySceneChanged();
        return;
    }
    bool refreshed = false;
    if (usable && !m_mouse.contentCapture) {
        HoverStep(flags, point, client);
        refreshed = true;
    } else if (m_mouse.contentCapture) {
        FeedCapturedMove(flags, point);
    }
    if (guidesShown && m_view.m_currentScene && !(refreshed && m_mouse.hoverRefreshed))
        m_view.m_currentScene->NotifySceneChanged();
}

void CVideoDlg::HoverStep(UINT flags, POINT point, SIZE client)
{
    m_mouse.hoverRefreshed = false;
    auto& selection = m_view.m_selection;
    std::stable_sort(selection.begin(), selection.end(), CompareItemsByZOrder);
    ComPtr<CVideoItem> picked = ItemAtPoint(point);
    ComPtr<CVideoItem> pressable = SelectedItemAtPoint(point);
    CVideoItem* tutorial = m_view.m_tutorialItem.Get();
    m_mouse.onHandle = 0;
    const float x = float(point.x) / float(client.cx), y = float(point.y) / float(client.cy);
    const float tx = 10.0f / float(client.cx), ty = 10.0f / float(client.cy);
    int code = -1;
    // On a handle of a selected item the highlight goes away.
    for (auto item = selection.rbegin(); item != selection.rend() && code < 0; ++item) {
        code = HitTestHandles(item->Get(), x, y, tx, ty);
        if (code >= 0) {
            pressable = *item;
            picked.Reset();
        }
    }
    // On a handle of an unselected item a press acts on that item alone.
    if (code < 0 && picked && picked.Get() != tutorial) {
        code = HitTestHandles(picked.Get(), x, y, tx, ty);
        if (code >= 0) pressable.Reset();
    }
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (code >= 0) {
        m_mouse.onHandle = 1;
        m_mouse.handle = code;
        const bool crops = owner && owner->m_options.viewportAllowCrop && !IsGroupItem(pressable.Get()) &&
                           !IsGroupItem(picked.Get()) && AltDown();
        m_mouse.handleCursor = crops ? m_cursors.crop[code] : m_cursors.resize[code];
    }
    if (picked.Get() != m_view.m_highlightedItem.Get()) {
        if (CVideoItem* left = m_view.m_highlightedItem.Get()) {
            ForwardToItemContent(left, WM_MOUSELEAVE, 0, 0);
            ForwardToItemContent(left, WM_KILLFOCUS, 0, 0);
        }
        if (SetHighlightedItem(picked.Get()) == S_OK && m_view.m_currentScene) m_mouse.hoverRefreshed = true;
        if (picked) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
    }
    CVideoItem* highlighted = m_view.m_highlightedItem.Get();
    if (highlighted) {
        DeliverMouseToItem(*highlighted, WM_MOUSEMOVE, flags, point);
        ForwardToItemContent(highlighted, WM_SETFOCUS, 0, 0);
    }
    m_mouse.pressTarget = pressable;
    if (highlighted && owner && owner->m_settings.m_highlightSources && highlighted != tutorial) {
        const int32_t wanted = m_mouse.onHandle ? 2 : 1;
        if (highlighted->m_highlight != wanted) {
            highlighted->SetHighlight(wanted);
            if (m_view.m_currentScene) {
                m_view.m_currentScene->NotifySceneChanged();
                m_mouse.hoverRefreshed = true;
            }
        }
    }
    ::SetCursor(m_mouse.onHandle ? m_mouse.handleCursor : m_cursors.arrow);
}

void CVideoDlg::PressLeftButton(UINT flags, POINT point)
{
    auto& selection = m_view.m_selection;
    CVideoItem* tutorial = m_view.m_tutorialItem.Get();
    m_mouse.pressSelected = 0;
    // The tutorial item too: the press below, on no item of the scene, empties the
    // selection again, and the pages hear both.
    if (selection.empty() && m_view.m_highlightedItem) {
        m_mouse.pressTarget = m_view.m_highlightedItem;
        AddToSelection(m_view.m_highlightedItem.Get());
        m_mouse.pressSelected = 1;
    }
    const ComPtr<CVideoItem> pressed = m_mouse.pressTarget ? m_mouse.pressTarget : m_view.m_highlightedItem;
    m_mouse.singleItem = m_mouse.pressTarget ? 0 : 1;
    if (pressed) {
        const CCorvixMavrenDlg* owner = m_view.m_owner;
        const bool shift = (flags & MK_SHIFT) != 0, control = (flags & MK_CONTROL) != 0;
        m_mouse.rotateMode = owner && owner->m_options.viewportAllowRotate && !m_mouse.onHandle && shift ? (control ? 2 : 1) : 0;
        m_mouse.cropMode = owner && owner->m_options.viewportAllowCrop && m_mouse.onHandle && !IsGroupItem(pressed.Get()) &&
                           AltDown();
        // A locked item in the selection keeps the whole selection from moving.
        const bool lockedInSelection = std::any_of(selection.begin(), selection.end(),
                                                   [](const ComPtr<CVideoItem>& item) { return item->m_lockMove != 0; });
        const bool clickOnly = pressed->m_lockMove ||
                               (pressed.Get() == m_mouse.pressTarget.Get() && !m_mouse.rotateMode && !m_mouse.onHandle &&
                                !m_mouse.cropMode && lockedInSelection);
        if (clickOnly) {
            m_mouse.pendingClick = 1;
            m_mouse.settled = m_mouse.pressSelected;
            m_mouse.start = point;
        } else {
            StartDrag(*pressed, point);
        }
        if (clickOnly || (!m_mouse.onHandle && !m_mouse.rotateMode))
            RouteMouseToContent(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
        if (pressed.Get() != tutorial) return;
    }
    if (!selection.empty()) {
        selection.clear();
        NotifySelectionChanged();
    }
}

void CVideoDlg::FinishLeftButton(UINT flags, POINT point)
{
    if (m_mouse.contentCapture & 1) RouteMouseToContent(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
    if (m_mouse.dragging || m_mouse.pendingClick) {
        CVideoItem* clicked = m_view.m_highlightedItem.Get();
        if (!m_mouse.settled && clicked && clicked != m_view.m_tutorialItem.Get()) {
            const auto& selection = m_view.m_selection;
            const bool selected = std::any_of(selection.begin(), selection.end(),
                                              [clicked](const ComPtr<CVideoItem>& item) { return item.Get() == clicked; });
            if (!(flags & MK_CONTROL)) SelectItem(clicked);
            else if (selected) RemoveFromSelection(clicked);
            else AddToSelection(clicked);
        }
        m_mouse.dragging = 0;
        m_mouse.pendingClick = 0;
        m_mouse.moved.clear();
        TrackMouse(flags, point);
    }
    if (!m_mouse.contentCapture && !m_mouse.dragging && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CVideoDlg::SyncWorkspaceIfEngine()
{
    // Before the view made its workspace there is nothing to follow the window.
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (owner && owner->m_renderEngine && m_objects.workspace) SyncWorkspaceObjects();
}

// ---- Message handlers ----

LRESULT CVideoDlg::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    TrackMouse(UINT(wParam), PointOf(lParam));
    return Default();
}

LRESULT CVideoDlg::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    ::SetFocus(m_hWnd);
    PressLeftButton(UINT(wParam), PointOf(lParam));
    return Default();
}

LRESULT CVideoDlg::OnLButtonUp(WPARAM wParam, LPARAM lParam)
{
    FinishLeftButton(UINT(wParam), PointOf(lParam));
    return Default();
}

LRESULT CVideoDlg::OnLButtonDblClk(WPARAM wParam, LPARAM lParam)
{
    ::SetFocus(m_hWnd);
    OfferButtonToContent(WM_LBUTTONDBLCLK, wParam, lParam);
    CVideoItem* item = m_view.m_highlightedItem.Get();
    if (item && !item->m_lockMove && (wParam & MK_SHIFT)) {
        // A group keeps its visible box while its rotation goes.
        const bool group = IsGroupItem(item);
        if (group) item->ToSceneSourceSpace();
        item->GetRotateXRef() = 0;
        item->GetRotateYRef() = 0;
        item->m_rotateZ = 0;
        if (group) item->FromSceneSourceSpace();
        item->UpdateTransform();
        if (m_view.m_currentScene) m_view.m_currentScene->NotifySceneChanged();
    }
    return Default();
}

LRESULT CVideoDlg::OnRButtonUp(WPARAM wParam, LPARAM lParam)
{
    OfferButtonToContent(WM_RBUTTONUP, wParam, lParam);
    CVideoItem* item = m_view.m_highlightedItem.Get();
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (!m_mouse.dragging && !m_mouse.contentCapture && item && item != m_view.m_tutorialItem.Get() && owner &&
        owner->m_options.viewportShowSourceProperties) {
        POINT screen{};
        ::GetCursorPos(&screen);
        ShowItemPage(item, 0, screen.x, screen.y);
    }
    return Default();
}

LRESULT CVideoDlg::OnMouseWheel(WPARAM wParam, LPARAM lParam)
{
    OfferButtonToContent(WM_MOUSEWHEEL, wParam, lParam);
    if (!m_mouse.dragging && KeyDown(VK_CONTROL) && m_view.m_highlightedItem) {
        const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        POINT point{};
        ::GetCursorPos(&point);
        ::ScreenToClient(m_hWnd, &point);
        ComPtr<CVideoItem> chosen = m_view.m_highlightedItem;
        for (int step = 0; step < std::abs(steps); ++step) {
            ComPtr<CVideoItem> next = NextItemAtPoint(point, chosen.Get(), steps > 0);
            if (!next) break;
            chosen = next;
        }
        if (chosen.Get() != m_view.m_highlightedItem.Get()) {
            SetHighlightedItem(chosen.Get());
            m_mouse.wheelChoice = chosen ? 1 : 0;
            RefreshHover();
        }
    }
    return Default();
}

LRESULT CVideoDlg::OnSetCursor(WPARAM, LPARAM lParam)
{
    if (LOWORD(lParam) != HTCLIENT) return Default();
    ::SetCursor(m_mouse.onHandle ? m_mouse.handleCursor : m_cursors.arrow);
    return TRUE;
}

LRESULT CVideoDlg::OnSize(WPARAM, LPARAM)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (owner && owner->m_renderEngine && m_objects.workspace) {
        UpdateScaledWorkspace();
        SyncWorkspaceObjects();
    }
    return Default();
}

LRESULT CVideoDlg::OnMove(WPARAM, LPARAM)
{
    SyncWorkspaceIfEngine();
    return Default();
}

LRESULT CVideoDlg::OnKillFocus(WPARAM, LPARAM)
{
    if (CCorvixMavrenDlg* owner = m_view.m_owner) owner->OnPresentationModified();
    return Default();
}

LRESULT CVideoDlg::OnContentOnlyMessage(WPARAM wParam, LPARAM lParam)
{
    const UINT message = CurrentMessage();
    if (message != WM_MOUSEHWHEEL && message != WM_MBUTTONUP) ::SetFocus(m_hWnd);
    OfferButtonToContent(message, wParam, lParam);
    return Default();
}
