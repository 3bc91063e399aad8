// CVideoDlg: the video window of a view, as far as loading a scene uses it: the
// scene its key names, the scene it shows, its transition and its tutorial hint.
// The sources list, selection and workspace objects stay with the view
// (CCorvixMavrenView), which holds this window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mainwindow/ButtonSkin.h"
#include "mainwindow/PanelControlTarget.h"
#include "platform/ComPtr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "views/ViewRemixRemover.h"
#include "views/ViewTransition.h"

class CCorvixMavrenView;

class CVideoDlg {
public:
    explicit CVideoDlg(CCorvixMavrenView& view) : m_view(view) { m_transition.m_view = &view; }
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
    // The item of the view's scene with that braced GUID text (in groups too with
    // 'nested'); none for no scene, no such item or text that is no GUID.
    ComPtr<CVideoItem> FindVideoItem(const wchar_t* id, bool nested) const;
    // The scene's items in the order of the comma-separated ids; E_FAIL without a scene.
    HRESULT ReorderItems(const wchar_t* order);
    // Exactly the items of the comma-separated ids become the selection;
    // E_INVALIDARG, the selection unchanged, for an id the scene lacks.
    HRESULT SelectItemsById(const wchar_t* ids);
    // A page asks for an item's properties page at a point: the item becomes the
    // selection (the page itself opens with the properties dialog); E_INVALIDARG
    // for an item the scene lacks.
    HRESULT ShowItemPageForScript(const wchar_t* id, int32_t flag, int32_t x, int32_t y);

    // A free-standing item of the view's overlay scene at the rectangle, bound to
    // the main window, its position locked, its source the path with the type the
    // path gives; 'setup' runs before the source is set. E_UNEXPECTED without
    // an overlay scene; a failure keeps no item.
    HRESULT CreateOverlayItem(ComPtr<CVideoItem>& item, const float rect[4], const wchar_t* path,
                              void (*setup)(CVideoItem&) = nullptr);
    // The panel's transition label and favourite button, made with the view's
    // windows; the button looks pressed only while the transition is no favourite.
    void CreateTransitionControls(HWND parent);
    void ShowTransition(const wchar_t* label, int32_t favourite);
    HWND m_transitionLabel = nullptr;
    CButtonSkin m_favouriteButton;
    // The remix of the view's workspace (its watermark workspace with
    // 'watermark') at that size, frame time and colour format, made on first use:
    // its engine id and a remover; the remix lives while one of its removers does.
    // E_INVALIDARG for a zero side or a negative frame time.
    HRESULT AcquireRemix(ComPtr<IUnknown>& remover, CString& id, uint32_t width, uint32_t height,
                         int64_t frameTime, uint32_t colorFormat, bool watermark);

    CViewTransition m_transition;
    CString m_preview;        // "preview"
    CString m_previewConfig;  // "previewconfig"
    bool m_showTutorial = false;
    // The controls the "tooltips" text names.
    PanelControlTarget m_controlTarget;

private:
    CCorvixMavrenView& m_view;
    bool m_noise = false;
    std::shared_ptr<CViewRemixes> m_remixes = std::make_shared<CViewRemixes>();
};
