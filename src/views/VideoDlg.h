// CVideoDlg: a workspace view of the main window. It shows one scene, named by
// its scene key, and keeps the selection of its sources list and the properties
// panel beside it. Drawing, mouse handling and the view's own engine objects are
// the workspace's; what lives here is what the scenes ask of a view.
#pragma once

#include <vector>

#include "platform/ComPtr.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoPlacementXML.h"

class CCorvixMavrenDlg;
class CVideoDlg;
class CVideoItem;

// The properties panel of a view: one button per preset of the view's scene, the
// current one checked.
class CPropsDlg {
public:
    explicit CPropsDlg(CVideoDlg& view) : m_view(view) {}

    // Lays the panel out again: the preset buttons follow the scene's preset count.
    void Layout();
    // Checks the button of the scene's current preset (none for -1).
    void UpdatePresetButtons();

    int32_t m_presetButtonCount = 0;
    int32_t m_checkedPresetButton = -1;

private:
    CVideoDlg& m_view;
};

class CVideoDlg {
public:
    explicit CVideoDlg(CCorvixMavrenDlg* owner) : m_owner(owner), m_props(*this) {}
    CVideoDlg(const CVideoDlg&) = delete;
    CVideoDlg& operator=(const CVideoDlg&) = delete;

    // The scene the view's key names in the main window's scene list.
    HRESULT GetScene(ComPtr<CVideoPlaceConfig>& scene, bool create);
    // Shows the scene 'key' names (none when it names none); the view holds it active.
    HRESULT LoadScene(const SceneKey& key);
    CVideoPlaceConfig* GetDisplayedScene() const { return m_displayed.GetScene(); }
    bool ShowsScene(const CVideoPlaceConfig* scene) const { return m_valid && scene && GetDisplayedScene() == scene; }

    // The sources list of the view's scene; 0 clears its selection.
    void RefreshSourcesList(int keepSelection);
    void SelectItem(CVideoItem* item);
    void ForgetItem(CVideoItem* item);
    // Rebuilds the view's workspace objects from its scene's items.
    void RebuildWorkspaceObjects();

    CCorvixMavrenDlg* m_owner;
    bool m_valid = true;
    SceneKey m_sceneKey;
    std::vector<ComPtr<CVideoItem>> m_selection;
    CPropsDlg m_props;

private:
    CVideoPlaceConfigActivator m_displayed;
};
