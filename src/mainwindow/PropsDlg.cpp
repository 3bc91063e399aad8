#include "mainwindow/PropsDlg.h"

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
