// CVideoDlg: the video window of a view, as far as loading a scene uses it: the
// scene its key names, the scene it shows, its transition and its tutorial hint.
// The sources list, selection and workspace objects stay with the view
// (CCorvixMavrenView), which holds this window.
#pragma once

#include <vector>

#include "mainwindow/PanelControlTarget.h"
#include "platform/ComPtr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "views/ViewTransition.h"

class CCorvixMavrenView;

class CVideoDlg {
public:
    explicit CVideoDlg(CCorvixMavrenView& view) : m_view(view) {}
    CVideoDlg(const CVideoDlg&) = delete;
    CVideoDlg& operator=(const CVideoDlg&) = delete;

    // The scene the view's key names, never created; none for "none" or a missing scene.
    HRESULT GetScene(ComPtr<CVideoPlaceConfig>& scene) const;
    // Makes the scene the view's current one; false (nothing changed) for none.
    bool SetCurrentScene(CVideoPlaceConfig* scene);
    // The empty-scene hint shows while the scene has no items.
    void UpdateTutorial();
    void UpdateScaledWorkspace();

    // The preview copy of the workspace and the scenes shown with it follow the
    // settings; the workspace objects follow the view's flags. They draw nothing yet.
    void UpdateWorkspaceCopy() {}
    void SwitchSceneWithNoise() {}
    // The random-noise effect; it draws nothing yet.
    void StartNoise() { m_noise = true; }
    void StopNoise() { m_noise = false; }
    bool IsNoiseRunning() const { return m_noise; }
    void SyncWorkspaceObjects() {}
    void ResetWorkspace() {}
    // The watermark overlays of the program output from a comma-separated list of
    // path,flag pairs (empty: none). E_INVALIDARG, nothing changed, for a path
    // without its flag. The overlays are drawn with the watermark workspace.
    HRESULT SetOverlayItems(const wchar_t* list);
    struct OverlayItem {
        CString path;
        int32_t flag = 0;
    };
    std::vector<OverlayItem> m_overlayItems;
    // The item (or none) the view highlights.
    HRESULT SetHighlightedItem(CVideoItem* item);

    CViewTransition m_transition;
    CString m_preview;        // "preview"
    CString m_previewConfig;  // "previewconfig"
    bool m_showTutorial = false;
    // The controls the "tooltips" text names.
    PanelControlTarget m_controlTarget;

private:
    CCorvixMavrenView& m_view;
    bool m_noise = false;
};
