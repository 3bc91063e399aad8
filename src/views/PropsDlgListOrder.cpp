// The source list's membership check, its selection (following the workspace's
// and reported to the pages), its columns, and the order it gives the scene.
#include <commctrl.h>

#include <algorithm>

#include "core/StringHelpers.h"
#include "core/TextList.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/PropsDlg.h"

namespace {

struct RowData {
    LPARAM item = 0;
    int indent = 0;
};

// A row's item data and indent, read without touching the item.
bool ReadRow(const CFileDropListCtrl& list, int row, RowData& data)
{
    LVITEMW entry{};
    entry.mask = LVIF_PARAM | LVIF_INDENT;
    entry.iItem = row;
    if (!list.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry))) return false;
    data = {entry.lParam, entry.iIndent};
    return true;
}

} // namespace

bool CPropsDlg::IsListItem(const CVideoItem* item) const
{
    const CVideoPlaceConfig* scene = CurrentScene();
    if (!item || !scene) return false;
    // Only the scene's own items are read; the candidate is compared, never followed.
    for (const ComPtr<CVideoItem>& top : scene->m_items) {
        if (top.Get() == item) return true;
        if (const CVideoPlaceConfig* nested = NestedSceneOf(*top))
            for (const ComPtr<CVideoItem>& child : nested->m_items)
                if (child.Get() == item) return true;
    }
    return false;
}

CVideoItem* CPropsDlg::RowItem(int row) const
{
    RowData data;
    if (row < 0 || !m_sourceList.m_hWnd || !ReadRow(m_sourceList, row, data)) return nullptr;
    auto* item = reinterpret_cast<CVideoItem*>(data.item);
    return IsListItem(item) ? item : nullptr;
}

std::vector<int> CPropsDlg::SelectedRows() const
{
    std::vector<int> rows;
    if (!m_sourceList.m_hWnd) return rows;
    for (int row = int(m_sourceList.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row >= 0;
         row = int(m_sourceList.SendMessage(LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED)))
        rows.push_back(row);
    return rows;
}

std::vector<ComPtr<CVideoItem>> CPropsDlg::SelectedRowItems() const
{
    std::vector<ComPtr<CVideoItem>> items;
    for (int row : SelectedRows())
        if (CVideoItem* item = RowItem(row)) items.emplace_back(item);
    return items;
}

void CPropsDlg::SelectItems(const std::vector<ComPtr<CVideoItem>>& items)
{
    if (!m_sourceList.m_hWnd) return;
    m_listGuard = 1;
    const int count = int(m_sourceList.SendMessage(LVM_GETITEMCOUNT));
    for (int row = 0; row < count; ++row) {
        RowData data;
        if (!ReadRow(m_sourceList, row, data)) continue;
        const bool wanted = std::any_of(items.begin(), items.end(), [&data](const ComPtr<CVideoItem>& item) {
            return reinterpret_cast<LPARAM>(item.Get()) == data.item;
        });
        const bool selected = m_sourceList.SendMessage(LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) != 0;
        if (wanted != selected) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED;
            state.state = wanted ? LVIS_SELECTED : 0;
            m_sourceList.SendMessage(LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
        }
        if (wanted) m_sourceList.SendMessage(LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    }
    m_listGuard = 0;
    OnSelectionChanged();
}

void CPropsDlg::OnSelectionChanged()
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner || !m_sourceList.m_hWnd) return;
    const std::vector<int> rows = SelectedRows();
    const int single = rows.size() == 1 ? rows.front() : -1;
    const unsigned view = unsigned(m_view.m_index);
    // The two buttons tell the pages only when they change.
    const struct {
        CButtonSkin& button;
        bool enabled;
        const wchar_t* notice;
    } buttons[] = {{m_bottomButtons[3], single >= 0, L"Button:Settings:%u:%u"},
                   {m_bottomButtons[4], !rows.empty(), L"Button:Remove:%u:%u"}};
    for (const auto& entry : buttons) {
        if (!entry.button.m_hWnd || (::IsWindowEnabled(entry.button.m_hWnd) != FALSE) == entry.enabled) continue;
        entry.button.EnableWindow(entry.enabled ? TRUE : FALSE);
        owner->m_appEvents.FireShowSettings(FormatString(entry.notice, view, entry.enabled ? 1u : 0u));
    }
    const int rowCount = int(m_sourceList.SendMessage(LVM_GETITEMCOUNT));
    owner->m_appEvents.FireShowSettings(
        FormatString(L"VideoItemSel:%u:%d", view, single >= 0 ? rowCount - 1 - single : -1));
    CString selection;
    for (int row : rows) {
        CString id;
        if (const CVideoItem* item = RowItem(row)) FormatGuid(id, item->m_id);
        selection += FormatString(selection.IsEmpty() ? L"%d,%s" : L",%d,%s", row, id);
    }
    owner->m_appEvents.FireAppOnEvent(L"VideoItemMultisel", FormatString(L"%u", view), selection);
}

void CPropsDlg::FitListColumns()
{
    if (!m_sourceList.m_hWnd) return;
    const CVideoPlaceConfig* scene = CurrentScene();
    const bool groups = scene && std::any_of(scene->m_items.begin(), scene->m_items.end(),
                                             [](const ComPtr<CVideoItem>& item) { return NestedSceneOf(*item); });
    RECT client{};
    m_sourceList.GetClientRect(&client);
    const int rest = int(int16_t(client.right - int(m_sourceList.SendMessage(LVM_GETCOLUMNWIDTH, 2)) -
                                 int(m_sourceList.SendMessage(LVM_GETCOLUMNWIDTH, 3)) - 5));
    // Below 0 the list would read the width as one of its automatic sizes.
    const int width = std::max(rest, 0);
    m_sourceList.SendMessage(LVM_SETCOLUMNWIDTH, 0, groups ? width : 0);
    m_sourceList.SendMessage(LVM_SETCOLUMNWIDTH, 1, groups ? 0 : width);
    m_sourceList.SendMessage(LVM_REDRAWITEMS, 0, m_sourceList.SendMessage(LVM_GETITEMCOUNT));
}

HRESULT CPropsDlg::ApplyListOrder()
{
    CVideoPlaceConfig* scene = CurrentScene();
    if (!scene) return E_POINTER;
    CCorvixMavrenDlg* owner = Owner();
    ScopedLockIf lock(owner ? &owner->m_videoThread.m_sceneLock : nullptr);
    // From the bottom row up: the lowest layer first, a group's rows before it.
    CString top, children;
    int32_t changed = 0;
    for (int row = int(m_sourceList.SendMessage(LVM_GETITEMCOUNT)) - 1; row >= 0; --row) {
        RowData data;
        CVideoItem* item = ReadRow(m_sourceList, row, data) ? RowItem(row) : nullptr;
        if (!item) continue;
        CString id;
        FormatGuid(id, item->m_id);
        if (data.indent != 0) {
            AppendToList(children, id);
            continue;
        }
        AppendToList(top, id);
        CVideoPlaceConfig* nested = NestedSceneOf(*item);
        if (nested && item->m_expanded) nested->ReorderItems(children, changed);
        children.Empty();
    }
    m_view.m_video.ApplyItemOrder(top);
    if (changed && owner) owner->StartSourceGraph(nullptr);
    return S_OK;
}

void CPropsDlg::RemoveSelectedItems()
{
    if (!m_sourceList.m_hWnd) return;
    m_listGuard = 1;
    for (int row = int(m_sourceList.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row >= 0;
         row = int(m_sourceList.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED))) {
        RowData data;
        int last = row;
        if (ReadRow(m_sourceList, row, data) && data.indent == 0) {
            RowData child;
            while (ReadRow(m_sourceList, last + 1, child) && child.indent == 1) ++last;
        }
        bool deleted = true;
        for (int gone = last; gone >= row && deleted; --gone)
            deleted = m_sourceList.SendMessage(LVM_DELETEITEM, WPARAM(gone)) != 0;
        if (!deleted) break;
    }
    m_listGuard = 0;
    ApplyListOrder();
    if (Owner()) Owner()->OnPresentationModified();
}
