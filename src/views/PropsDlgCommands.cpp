// The source list's commands under it (and the main window's commands of the
// same names): the single selected row's page, and the selected rows one place
// up or down, their order then given to the scene.
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/PropsDlg.h"

void CPropsDlg::OpenSelectedItemProperties()
{
    const std::vector<int> rows = SelectedRows();
    CVideoItem* item = rows.size() == 1 ? RowItem(rows.front()) : nullptr;
    if (!item) return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    m_view.m_video.ShowItemPage(item, CVideoDlg::kPageAbovePoint, cursor.x, cursor.y);
}

void CPropsDlg::OnMoveUp() { MoveSelectedRows(&CFileDropListCtrl::MoveItemsUp); }

void CPropsDlg::OnMoveDown() { MoveSelectedRows(&CFileDropListCtrl::MoveItemsDown); }

void CPropsDlg::MoveSelectedRows(int (CFileDropListCtrl::*move)())
{
    if (!m_sourceList.m_hWnd) return;
    // The rows keep their selection while they trade places: no notices.
    m_listGuard = 1;
    (m_sourceList.*move)();
    m_listGuard = 0;
    ApplyListOrder();
    if (Owner()) Owner()->OnPresentationModified();
}
