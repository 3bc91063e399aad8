// CPropsDlg: the properties panel beside a view: one button per preset of the
// view's scene, the current one checked.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

#include "mainwindow/PanelControlTarget.h"
#include "platform/String.h"

class CCorvixMavrenView;
struct ItemAddParams;
struct SceneKey;

class CPropsDlg {
public:
    explicit CPropsDlg(CCorvixMavrenView& view) : m_view(view) {}
    CPropsDlg(const CPropsDlg&) = delete;
    CPropsDlg& operator=(const CPropsDlg&) = delete;

    // Lays the panel out again: the preset buttons follow the scene's preset count.
    void Layout();
    // Checks the button of the scene's current preset (none for -1).
    void UpdatePresetButtons();
    // The view shows the scene the key names, switching with the view's
    // transition or the one 'transition' names; flag 0 ends a running transition
    // first. The scene shows its current preset.
    void SelectScene(const SceneKey& key, const wchar_t* transition = nullptr, int flag = 1);

    // What the commands ask of the panel. The panel's window, its sources list,
    // menus and pickers come with the workspace views; until then these do nothing.
    // The add options are what the item added through the menu or picker is made with.
    void ShowCameraMenu(const ItemAddParams& options, const POINT* at, uint32_t flags);
    void ShowGameSourceMenu(const ItemAddParams& options, const POINT* at, uint32_t flags, bool trackActive);
    void AddMediaFile(const ItemAddParams& options);
    void AddLiveStream(const ItemAddParams& options);
    void PickScreenRegion();
    void RemoveSelectedItems();
    void OpenSelectedItemProperties();
    void OnMoveDown();  // the selected rows one row toward the end of the list
    void OnMoveUp();
    void EditSelectedLabel();
    void CancelLabelEdit();
    void UpdateSceneButtons();
    void RefreshSceneButtonLabels();
    // The scene buttons take the normal or the disabled colours by the scene limit, and repaint.
    void ColourSceneButtons();
    void FitListColumns();

    int32_t m_presetButtonCount = 0;
    int32_t m_checkedPresetButton = -1;
    HWND m_sourceList = nullptr;  // the list of the scene's sources, once the panel has its window
    // The controls the "tooltips" text names, and the entries it adds to the panel's menus (key -> label).
    PanelControlTarget m_controlTarget;
    std::map<CString, CString> m_menuAdd;

private:
    CCorvixMavrenView& m_view;
};
