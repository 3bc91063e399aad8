#include "mainwindow/CorvixMavrenDlg.h"

const wchar_t kDefaultPresentation[] =
    L"<configuration><placement name=\"Scene 1\"/><placement name=\"Scene 2\"/><placement name=\"Scene 3\"/>"
    L"<placement name=\"Scene 4\"/></configuration>";

CCorvixMavrenDlg::CCorvixMavrenDlg(CWnd* parent) : CDialog(kTemplateId, parent) {}

CCorvixMavrenDlg::~CCorvixMavrenDlg()
{
    // Scenes and items point back at the window: they go first, with the views
    // that show them.
    m_views.clear();
    m_scenes.RemoveAllScenes();
}
