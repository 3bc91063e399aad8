// The source list's columns and what the mouse and drops do on the list: the
// hover highlights the row's item in the workspace, the cells act on the item,
// dropped files join the scene and dragged rows give it their order.
#include <commctrl.h>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "views/PropsDlg.h"

namespace {

// Images of the panel's image list.
enum : int { kImageHidden = 0, kImageVisible = 1, kImageLocked = 2, kImageCollapsed = 3, kImageExpanded = 4 };

int GroupImage(CVideoItem& item)
{
    if (!item.GetSource() || item.GetSource()->m_type != kSourceNestedScene) return I_IMAGENONE;
    return item.m_expanded ? kImageExpanded : kImageCollapsed;
}

int LockImage(CVideoItem& item) { return item.m_lockMove ? kImageLocked : I_IMAGENONE; }

int VisibleImage(CVideoItem& item) { return item.GetVisibleRef() ? kImageVisible : kImageHidden; }

} // namespace

const CPropsDlg::ListColumn CPropsDlg::kListColumns[4] = {
    {L"Pathname (Group)", LVCFMT_LEFT | LVCFMT_IMAGE, -1, true, &GroupImage, LVHT_ONITEMICON,
     &CPropsDlg::OnGroupImageClick},
    {L"Pathname (No group)", LVCFMT_LEFT, 0, true, nullptr, 0, nullptr},
    {L"Lock", LVCFMT_CENTER | LVCFMT_IMAGE, 16, false, &LockImage, LVHT_ONITEM, &CPropsDlg::OnLockClick},
    {L"Visible", LVCFMT_CENTER | LVCFMT_IMAGE, 16, false, &VisibleImage, LVHT_ONITEM, &CPropsDlg::OnVisibleClick},
};

int CPropsDlg::OnMouseMove(CFileDropListCtrl* list, UINT, POINT point)
{
    if (list != &m_sourceList) return 0;
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = int(m_sourceList.SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const ComPtr<CVideoItem> item(row >= 0 ? RowItem(row) : nullptr);
    if (item.Get() == m_view.m_highlightedItem.Get()) return 0;
    m_view.m_video.SetHighlightedItem(item.Get());
    if (m_view.m_highlightedItem) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_sourceList.m_hWnd, 0};
        ::TrackMouseEvent(&track);
        m_listHover = 1;
    }
    return 0;
}

int CPropsDlg::OnMouseLeave(CFileDropListCtrl* list)
{
    if (list != &m_sourceList) return 0;
    m_view.m_video.SetHighlightedItem(nullptr);
    m_listHover = 0;
    return 0;
}

int CPropsDlg::OnLButtonDown(CFileDropListCtrl* list, UINT keys, POINT point)
{
    if (list != &m_sourceList) return 0;
    LVHITTESTINFO hit{};
    hit.pt = point;
    if (m_sourceList.SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) return 0;
    if (m_listGuard || m_sourceList.m_quiet > 0) return 0;
    if (hit.iSubItem < 0 || hit.iSubItem >= int(std::size(kListColumns))) return 0;
    const ListColumn& column = kListColumns[hit.iSubItem];
    CVideoItem* item = RowItem(hit.iItem);
    if (!item || !column.click || !(hit.flags & column.clickArea)) return 0;
    const ComPtr<CVideoItem> held(item);
    const int result = (this->*column.click)(*item, keys);
    AfterCellClick(keys, point);
    return result;
}

int CPropsDlg::OnLButtonDblClk(CFileDropListCtrl* list, UINT keys, POINT point)
{
    return OnLButtonDown(list, keys, point);
}

int CPropsDlg::OnGroupImageClick(CVideoItem& item, UINT keys)
{
    if (item.GetSource() && item.GetSource()->m_type == kSourceNestedScene) item.m_expanded = !item.m_expanded;
    RefreshViewsShowing(item.m_scene);
    // A plain click also selects the row; with Shift or Ctrl the selection stays.
    return (keys & (MK_SHIFT | MK_CONTROL)) ? 1 : 0;
}

int CPropsDlg::OnLockClick(CVideoItem& item, UINT)
{
    // The cell only unlocks.
    item.PropertySet(L"prop:lockmove", L"0", 255);
    return 1;
}

int CPropsDlg::OnVisibleClick(CVideoItem& item, UINT)
{
    item.PropertySet(L"prop:visible", item.GetVisibleRef() ? L"0" : L"1", 255);
    return 1;
}

void CPropsDlg::AfterCellClick(UINT keys, POINT point)
{
    OnSelectionChanged();
    // The hover follows the rows as they are now.
    m_sourceList.SendMessage(WM_MOUSEMOVE, WPARAM(keys), MAKELPARAM(point.x, point.y));
}

void CPropsDlg::RefreshViewsShowing(const CVideoPlaceConfig* scene)
{
    if (!Owner() || !scene) return;
    for (const ComPtr<CCorvixMavrenView>& view : Owner()->m_views) {
        if (!view || !view->m_created || !view->m_currentScene) continue;
        bool shows = view->m_currentScene.Get() == scene;
        for (const ComPtr<CVideoItem>& item : view->m_currentScene->m_items)
            shows = shows || NestedSceneOf(*item) == scene;
        if (shows) view->m_video.RefreshSourcesList(0);
    }
}

int CPropsDlg::OnDropItem(CFileDropListCtrl* list, const wchar_t* text, int kind, int* index)
{
    if (list != &m_sourceList) return 0;
    switch (kind) {
    case IFileDropListCtrlCB::kFile: {
        m_sourceList.SendMessage(WM_SETREDRAW, FALSE);
        // The same request as a file dropped on the workspace.
        ItemAddParams params;
        params.eventType = L"drag_drop";
        m_view.m_video.AddSourceToScene(params, text, nullptr, kSourceMediaFile);
        if (index) *index = 0;
        return 1;
    }
    case IFileDropListCtrlCB::kDropEnded:
        FitListColumns();
        m_sourceList.SendMessage(WM_SETREDRAW, TRUE);
        return 0;
    case IFileDropListCtrlCB::kRowsDragged: ApplyListOrder(); return 0;
    default: return 0;  // a folder: the list walks it and reports each file
    }
}
