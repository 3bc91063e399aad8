#include "mainwindow/PropsDlg.h"

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

void CPropsDlg::Layout()
{
    const CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    m_presetButtonCount = scene ? scene->GetPresetCount() : 0;
    UpdatePresetButtons();
}

void CPropsDlg::UpdatePresetButtons()
{
    const CVideoPlaceConfig* scene = m_view.m_currentScene.Get();
    m_checkedPresetButton = scene ? scene->GetCurrentPresetIndex() : -1;
}

void CPropsDlg::ShowCameraMenu(const ItemAddParams&, const POINT*, uint32_t) {}
void CPropsDlg::ShowGameSourceMenu(const ItemAddParams&, const POINT*, uint32_t, bool) {}
void CPropsDlg::AddMediaFile(const ItemAddParams&) {}
void CPropsDlg::AddLiveStream(const ItemAddParams&) {}
void CPropsDlg::PickScreenRegion() {}
void CPropsDlg::RemoveSelectedItems() {}
void CPropsDlg::OpenSelectedItemProperties() {}
void CPropsDlg::OnMoveDown() {}
void CPropsDlg::OnMoveUp() {}
void CPropsDlg::EditSelectedLabel() {}
void CPropsDlg::CancelLabelEdit() {}
void CPropsDlg::UpdateSceneButtons() {}
void CPropsDlg::RefreshSceneButtonLabels() {}
void CPropsDlg::ColourSceneButtons() {}
void CPropsDlg::FitListColumns() {}

void CPropsDlg::SelectScene(const SceneKey& key, const wchar_t* transition, int flag)
{
    m_view.m_sceneKey = key;
    if (!m_view.m_owner) return;
    CViewTransition& switching = m_view.m_video.m_transition;
    if (!flag) switching.Finish();
    if (transition && *transition) switching.m_override = transition;
    m_view.m_owner->LoadScene(unsigned(m_view.m_index), 1, 0, 1);
}
