// A view's side of the scenes: the scene it shows and holds, the selection of
// its sources list, its workspace objects and its properties panel.
#include "mainwindow/CorvixMavrenView.h"

HRESULT CCorvixMavrenView::LoadScene(CVideoPlacementXML& scenes, const SceneKey& key)
{
    m_sceneKey = key;
    ComPtr<CVideoPlaceConfig> scene;
    const HRESULT hr = scenes.GetScene(scene, key, false);
    m_video.SetCurrentScene(scene.Get());
    m_selection.clear();
    m_props.Layout();
    return hr;
}

void CCorvixMavrenView::RebuildWorkspaceObjects()
{
    // A view without workspace objects (not enabled) has nothing to rebuild.
    m_video.RebuildWorkspaceObjects();
}
