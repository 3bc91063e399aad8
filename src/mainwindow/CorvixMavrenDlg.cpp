#include "mainwindow/CorvixMavrenDlg.h"

#include "scenes/VideoItem.h"

const wchar_t kDefaultPresentation[] =
    L"<configuration><placement name=\"Scene 1\"/><placement name=\"Scene 2\"/><placement name=\"Scene 3\"/>"
    L"<placement name=\"Scene 4\"/></configuration>";

CCorvixMavrenDlg::CCorvixMavrenDlg(CWnd* parent) : CDialog(kTemplateId, parent), CUIEventHandler(this)
{
    // Items that leave their scene go to the holding scene, which takes nothing else.
    if (SUCCEEDED(m_scenes.CreateScene(m_scenes.m_holdingScene))) m_scenes.m_holdingScene->m_holding = true;
}

CCorvixMavrenDlg::~CCorvixMavrenDlg()
{
    // Scenes and items point back at the window: they go first, with the views
    // that show them.
    m_views.clear();
    m_animatingItems.clear();
    m_scenes.RemoveAllScenes();
    m_scenes.m_holdingScene.Reset();
}

void CCorvixMavrenDlg::SyncSceneSelection()
{
    const int32_t userScenes = int32_t(m_scenes.m_scenes.size());
    for (size_t index = 0; index < m_views.size(); ++index) {
        if (!m_views[index]) continue;
        SceneKey& key = m_views[index]->m_sceneKey;
        if (index == 0) {
            if (key.index >= userScenes) key.index = userScenes - 1;
            continue;
        }
        for (size_t earlier = 0; earlier < index; ++earlier) {
            if (!m_views[earlier]) continue;
            const SceneKey& other = m_views[earlier]->m_sceneKey;
            if (other.index == key.index && other.id == key.id) {
                key = SceneKey();
                break;
            }
        }
    }
}

LRESULT CCorvixMavrenDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CUIEventHandler::kMessage)
        while (RunNextEvent()) {
        }
    else if (message == CAppEventQueue::kQueuedMessage)
        m_appEvents.Drain();
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CCorvixMavrenDlg::OnInitDialog()
{
    m_appEvents.SetWindow(m_hWnd);
    return CDialog::OnInitDialog();
}
