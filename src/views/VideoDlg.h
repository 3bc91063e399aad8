// CVideoDlg: the video window of a view, as far as loading a scene uses it: the
// scene its key names, the scene it shows, its transition and its tutorial hint.
// The sources list, selection and workspace objects stay with the view
// (CCorvixMavrenView), which holds this window.
#pragma once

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

    // The item (or none) the view marks as highlighted.
    HRESULT SetHighlightedItem(CVideoItem* item);

    CViewTransition m_transition;
    ComPtr<CVideoItem> m_highlighted;
    bool m_showTutorial = false;

private:
    CCorvixMavrenView& m_view;
};
