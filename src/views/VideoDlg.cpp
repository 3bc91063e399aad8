#include "views/VideoDlg.h"

#include <algorithm>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

void CPropsDlg::Layout()
{
    const CVideoPlaceConfig* scene = m_view.GetDisplayedScene();
    m_presetButtonCount = scene ? scene->GetPresetCount() : 0;
    UpdatePresetButtons();
}

void CPropsDlg::UpdatePresetButtons()
{
    const CVideoPlaceConfig* scene = m_view.GetDisplayedScene();
    m_checkedPresetButton = scene ? scene->GetCurrentPresetIndex() : -1;
}

HRESULT CVideoDlg::GetScene(ComPtr<CVideoPlaceConfig>& scene, bool create)
{
    if (!m_owner) return E_UNEXPECTED;
    return m_owner->m_scenes.GetScene(scene, m_sceneKey, create);
}

HRESULT CVideoDlg::LoadScene(const SceneKey& key)
{
    m_sceneKey = key;
    ComPtr<CVideoPlaceConfig> scene;
    const HRESULT hr = GetScene(scene, false);
    m_displayed.Set(scene.Get(), 0);
    m_selection.clear();
    m_props.Layout();
    return hr;
}

void CVideoDlg::RefreshSourcesList(int keepSelection)
{
    if (!keepSelection) m_selection.clear();
}

void CVideoDlg::SelectItem(CVideoItem* item)
{
    m_selection.clear();
    if (item) m_selection.emplace_back(item);
}

void CVideoDlg::ForgetItem(CVideoItem* item)
{
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [item](const ComPtr<CVideoItem>& selected) { return selected.Get() == item; }),
                      m_selection.end());
}

void CVideoDlg::RebuildWorkspaceObjects()
{
    // The view draws its scene through workspace objects of its own, which the
    // workspace builds; a view without them has nothing to rebuild.
}
