// A view of the main window as start-up makes one: created, bound to the window
// and appended in index order.
#pragma once

#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/VideoDlg.h"

inline CVideoDlg& AddWorkspaceView(CCorvixMavrenDlg& window)
{
    ComPtr<CCorvixMavrenView> view;
    EXPECT_EQ(CCorvixMavrenView::CreateInstance(view), S_OK);
    view->m_index = static_cast<int32_t>(window.m_views.size());
    view->m_created = 1;
    view->m_workspace->m_owner = &window;
    window.m_views.push_back(view);
    return *view->m_workspace;
}
