// Which item of the view's scene lies under the mouse, and which of its
// handles: picking by view rectangles, the selected group's items, the wheel's
// walk through stacked items and the handle test.
#include <algorithm>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/VideoDlg.h"

namespace {

bool Holds(const float rect[4], float x, float y) { return x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3]; }

bool ShowsPicture(CVideoItem& item)
{
    const CVideoSource* source = item.GetSource();
    return item.GetVisibleRef() && !(source && source->m_audioOnly);
}

// The point as fractions of the picking grid; false for a client below 2 x 2.
bool PickingFractions(HWND window, POINT point, float& x, float& y)
{
    RECT client{};
    if (!window || !::GetClientRect(window, &client) || client.right < 2 || client.bottom < 2) return false;
    x = float(point.x) / float(client.right - 1);
    y = float(point.y) / float(client.bottom - 1);
    return true;
}

} // namespace

bool CompareItemsByZOrder(const ComPtr<CVideoItem>& first, const ComPtr<CVideoItem>& second)
{
    return first->m_zOrder < second->m_zOrder;
}

void CVideoDlg::MapRectToView(CVideoItem& item, float rect[4])
{
    if (const ComPtr<CVideoItem> group = GroupItemOf(item)) group->MapRectOutOfNestedScene(rect);
}

ComPtr<CVideoItem> CVideoDlg::GroupItemOf(CVideoItem& item)
{
    ComPtr<CVideoItem> group;
    if (m_view.m_currentScene) m_view.m_currentScene->FindSceneSourceItem(group, &item);
    return group;
}

bool CVideoDlg::IsPickable(CVideoItem& item) const
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    const bool locksPick = !(owner && owner->m_options.viewportSelectLocked);
    return ShowsPicture(item) && !(item.m_lockMove && locksPick);
}

ComPtr<CVideoItem> CVideoDlg::ItemAtPoint(POINT point)
{
    float x = 0, y = 0;
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (!PickingFractions(m_hWnd, point, x, y) || !scene) return m_view.m_tutorialItem;
    float rect[4];
    CVideoItem* highlighted = m_view.m_highlightedItem.Get();
    if (m_mouse.wheelChoice && highlighted && ShowsPicture(*highlighted)) {
        GetItemViewRect(*highlighted, rect);
        if (Holds(rect, x, y)) return m_view.m_highlightedItem;
    }
    // The group being edited: the selection's first item decides, and every
    // other selected item must be that group item or one of its items.
    ComPtr<CVideoItem> group;
    const auto& selection = m_view.m_selection;
    if (!selection.empty()) {
        CVideoItem& first = *selection.front();
        if (NestedSceneOf(first) && first.m_scene == scene) group = &first;
        else group = GroupItemOf(first);
        const CVideoPlaceConfig* nested = group ? NestedSceneOf(*group) : nullptr;
        for (const ComPtr<CVideoItem>& item : selection)
            if (group && item.Get() != group.Get() && item->m_scene != nested) group.Reset();
    }
    const auto topmostHit = [&](CVideoPlaceConfig& holder) -> ComPtr<CVideoItem> {
        for (auto item = holder.m_items.rbegin(); item != holder.m_items.rend(); ++item) {
            if (!*item || !IsPickable(**item)) continue;
            GetItemViewRect(**item, rect);
            if (Holds(rect, x, y)) return *item;
        }
        return nullptr;
    };
    ComPtr<CVideoItem> hit = topmostHit(*scene);
    if (hit && hit.Get() == group.Get()) {
        if (ComPtr<CVideoItem> inner = topmostHit(*NestedSceneOf(*group))) return inner;
    }
    return hit ? hit : m_view.m_tutorialItem;
}

ComPtr<CVideoItem> CVideoDlg::SelectedItemAtPoint(POINT point)
{
    float x = 0, y = 0, rect[4];
    if (!PickingFractions(m_hWnd, point, x, y)) return nullptr;
    const auto& selection = m_view.m_selection;
    for (auto item = selection.rbegin(); item != selection.rend(); ++item) {
        if (!*item || !ShowsPicture(**item)) continue;
        GetItemViewRect(**item, rect);
        if (Holds(rect, x, y)) return *item;
    }
    return nullptr;
}

ComPtr<CVideoItem> CVideoDlg::NextItemAtPoint(POINT point, CVideoItem* item, bool upward)
{
    float x = 0, y = 0, rect[4];
    CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    if (!item || !scene || !PickingFractions(m_hWnd, point, x, y)) return nullptr;
    ComPtr<CVideoItem> above;
    bool passed = false;
    for (auto entry = scene->m_items.rbegin(); entry != scene->m_items.rend(); ++entry) {
        if (entry->Get() == item) {
            if (upward) return above;
            passed = true;
            continue;
        }
        if (!*entry || !IsPickable(**entry)) continue;
        GetItemViewRect(**entry, rect);
        if (!Holds(rect, x, y)) continue;
        if (passed) return *entry;
        above = *entry;
    }
    return nullptr;
}

int CVideoDlg::HitTestHandles(CVideoItem* item, float x, float y, float tx, float ty)
{
    if (!item || item->m_lockMove) return -1;
    float rect[4];
    GetItemViewRect(*item, rect);
    if (!Holds(rect, x, y)) return -1;
    constexpr unsigned kRight = 1, kLeft = 2, kTop = 4, kBottom = 8;
    const unsigned nearEdges = (x >= rect[2] - tx ? kRight : 0) | (x <= rect[0] + tx ? kLeft : 0) |
                          (y <= rect[1] + ty ? kTop : 0) | (y >= rect[3] - ty ? kBottom : 0);
    // Corners before sides; a thin item near both sides takes the first rule that fits.
    static const struct {
        unsigned edges;
        int code;
    } kRules[] = {{kRight | kBottom, 6}, {kLeft | kTop, 2}, {kLeft | kBottom, 4}, {kRight | kTop, 0},
                  {kLeft, 3},            {kRight, 7},       {kTop, 1},           {kBottom, 5}};
    for (const auto& rule : kRules)
        if ((nearEdges & rule.edges) == rule.edges) return rule.code;
    return -1;
}
