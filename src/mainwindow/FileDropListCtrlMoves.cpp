// CFileDropListCtrl: moving rows, by the move commands and by dragging.
#include "mainwindow/FileDropListCtrl.h"

#include <commctrl.h>

#include <cstdlib>
#include <optional>

namespace {

// A top-level row and its children.
struct Group {
    int start, size;
    bool marked;  // selected, or one of its children is
};

std::vector<Group> GroupsOf(const std::vector<CFileDropListCtrl::RowInfo>& rows)
{
    std::vector<Group> groups;
    for (const auto& row : rows)
        if (!row.indented)
            groups.push_back({row.index, int(1 + row.childCount), row.selected || row.childSelected});
    return groups;
}

// The first group from the top with a selected child.
std::optional<Group> FirstWithSelectedChild(const std::vector<CFileDropListCtrl::RowInfo>& rows)
{
    for (const auto& row : rows)
        if (!row.indented && row.childSelected) return Group{row.index, int(1 + row.childCount), true};
    return std::nullopt;
}

} // namespace

CFileDropListCtrl::MoveMode CFileDropListCtrl::BuildRowTable(std::vector<RowInfo>& rows) const
{
    const int count = RowCount();
    rows.assign(size_t(count), RowInfo{});
    MoveMode mode = kNothingSelected;
    int64_t children = 0;
    BOOL childSelected = FALSE;
    for (int n = count - 1; n >= 0; --n) {
        LVITEMW item{};
        item.mask = LVIF_INDENT | LVIF_STATE;
        item.iItem = n;
        item.stateMask = LVIS_SELECTED;
        SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        RowInfo& row = rows[size_t(n)];
        row.index = n;
        row.indented = item.iIndent != 0;
        row.selected = (item.state & LVIS_SELECTED) != 0;
        if (row.indented) {
            ++children;
            childSelected |= row.selected;
            continue;
        }
        row.childSelected = childSelected;
        row.childCount = children;
        children = 0;
        childSelected = FALSE;
        if (mode == kNothingSelected && row.childSelected && !row.selected)
            mode = kChildren;
        else if (row.childSelected || row.selected)
            mode = kGroups;
    }
    return mode;
}

void CFileDropListCtrl::SetItemStateQuiet(int row, UINT stateImage)
{
    ++m_quiet;
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = stateImage & LVIS_STATEIMAGEMASK;
    SendMessage(LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    --m_quiet;
}

void CFileDropListCtrl::SwapItems(int a, int b)
{
    LVITEMW items[2]{};
    for (int n = 0; n < 2; ++n) {
        items[n].mask = LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
        items[n].iItem = n == 0 ? a : b;
        items[n].stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
        SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&items[n]));
    }
    for (int n = 0; n < 2; ++n) {
        LVITEMW item = items[1 - n];
        item.iItem = items[n].iItem;
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
        item.pszText = LPSTR_TEXTCALLBACKW;
        item.iImage = I_IMAGECALLBACK;
        item.stateMask = LVIS_SELECTED;
        SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SetItemStateQuiet(a, items[1].state);
    SetItemStateQuiet(b, items[0].state);
}

// Rows [start, start + upper) and the 'lower' rows after them change places.
void CFileDropListCtrl::SwapBlocks(int start, int upper, int lower)
{
    for (int i = 0; i < lower; ++i)
        for (int row = start + upper + i; row > start + i; --row) SwapItems(row - 1, row);
}

int CFileDropListCtrl::MoveItemsDown()
{
    std::vector<RowInfo> rows;
    const MoveMode mode = BuildRowTable(rows);
    if (mode == kChildren) {
        const Group group = *FirstWithSelectedChild(rows);
        const int last = group.start + group.size - 1;
        if (rows[size_t(last)].selected) return 0;
        for (int row = last - 1; row > group.start; --row)
            if (rows[size_t(row)].selected) SwapItems(row, row + 1);
        return 1;
    }
    if (mode != kGroups) return 0;
    const std::vector<Group> groups = GroupsOf(rows);
    std::optional<Group> below;  // the unselected group that moves up past the selected ones
    int moved = 0;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        if (!group->marked) {
            below = *group;
            continue;
        }
        if (!below) break;
        SwapBlocks(group->start, group->size, below->size);
        below->start = group->start;
        moved = 1;
    }
    return moved;
}

int CFileDropListCtrl::MoveItemsUp()
{
    std::vector<RowInfo> rows;
    const MoveMode mode = BuildRowTable(rows);
    if (mode == kChildren) {
        const Group group = *FirstWithSelectedChild(rows);
        if (rows[size_t(group.start + 1)].selected) return 0;
        for (int row = group.start + 2; row < group.start + group.size; ++row)
            if (rows[size_t(row)].selected) SwapItems(row - 1, row);
        return 1;
    }
    if (mode != kGroups) return 0;
    const std::vector<Group> groups = GroupsOf(rows);
    std::optional<Group> above;  // the unselected group that moves down past the selected ones
    int moved = 0;
    for (const Group& group : groups) {
        if (!group.marked) {
            above = group;
            continue;
        }
        if (!above) break;
        SwapBlocks(above->start, above->size, group.size);
        above->start += group.size;
        moved = 1;
    }
    return moved;
}

void CFileDropListCtrl::DragTo(POINT point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    int target = int(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const int top = int(SendMessage(LVM_GETTOPINDEX));
    if (!(hit.flags & LVHT_ONITEM) || target < 0) {
        if (hit.flags & LVHT_BELOW)
            target = top + int(SendMessage(LVM_GETCOUNTPERPAGE));
        else if (hit.flags & LVHT_ABOVE)
            target = top - 1;
        else
            return;
    }
    if (target == m_dragAnchor) return;
    std::vector<RowInfo> rows;
    // Nothing selected: nothing to move and nothing to report.
    if (BuildRowTable(rows) == kNothingSelected) return;
    while (m_dragAnchor != target) {
        const bool down = target > m_dragAnchor;
        const MoveMode mode = BuildRowTable(rows);
        if (mode == kChildren) {
            if (!(down ? MoveItemsDown() : MoveItemsUp())) break;
            m_dragAnchor += down ? 1 : -1;
            continue;
        }
        if (mode != kGroups) break;
        // The next unselected group past the anchor's group in the direction of the move.
        const std::vector<Group> groups = GroupsOf(rows);
        std::optional<Group> next;
        if (down) {
            for (const Group& group : groups)
                if (group.start > m_dragAnchor && !group.marked) {
                    next = group;
                    break;
                }
        } else {
            for (auto group = groups.rbegin(); group != groups.rend(); ++group)
                if (group->start + group->size <= m_dragAnchor && !group->marked) {
                    next = *group;
                    break;
                }
        }
        if (!next || std::abs(target - m_dragAnchor) < next->size) break;
        if (!(down ? MoveItemsDown() : MoveItemsUp())) break;
        m_dragAnchor += down ? next->size : -next->size;
    }
    SendMessage(LVM_ENSUREVISIBLE, WPARAM(m_dragAnchor), TRUE);
    int anchor = m_dragAnchor;
    OwnerDrop(L"", IFileDropListCtrlCB::kRowsDragged, &anchor);
}
