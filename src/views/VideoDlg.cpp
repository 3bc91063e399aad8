#include "views/VideoDlg.h"

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

HRESULT CVideoDlg::GetScene(ComPtr<CVideoPlaceConfig>& scene) const
{
    scene.Reset();
    if (!m_view.m_owner) return E_UNEXPECTED;
    return m_view.m_owner->m_scenes.GetScene(scene, m_view.m_sceneKey, false);
}

bool CVideoDlg::SetCurrentScene(CVideoPlaceConfig* scene)
{
    if (!scene) return false;
    m_view.m_currentScene = scene;
    return true;
}

void CVideoDlg::UpdateTutorial()
{
    const CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    m_showTutorial = !scene || scene->m_items.empty();
}

void CVideoDlg::UpdateScaledWorkspace()
{
    // The scaled workspace follows the window's size, which the workspace sets up.
}

HRESULT CVideoDlg::SetHighlightedItem(CVideoItem* item)
{
    // The workspace marks and the sources panel follow it once they draw it.
    m_view.m_highlightedItem = item;
    return S_OK;
}
