// CVideoDlg: the workspace window of a view (template 129). It makes the view's
// private scenes, its built-in watermark items and its two main engine objects
// (the workspace and the watermark workspace), takes dropped files, holds the
// tutorial item and hands out remixes. The sources list and selection stay with
// the view (CCorvixMavrenView), which holds this window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "html/ControlHtmlDlg.h"
#include "mainwindow/ButtonSkin.h"
#include "platform/Dialog.h"
#include "views/ControlDlg.h"
#include "mainwindow/PanelControlTarget.h"
#include "platform/ComPtr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "views/ViewRemixRemover.h"
#include "views/ViewTransition.h"

class CCorvixMavrenDlg;
class CCorvixMavrenView;
class CPropsDlg;

// The item's complete render-object text: its object text, second text and frame text.
CString GetItemObjectText(const CVideoItem& item);

class CVideoDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 129;
    // The view owns the transition state; the workspace works on it.
    CVideoDlg(CCorvixMavrenView& view, CViewTransition& transition)
        : CDialog(kTemplateId), m_transition(transition), m_view(view)
    {
        m_control.m_videoDlg = this;
    }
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
    // The noise object's registers for this frame; nothing is drawn yet.
    HRESULT UpdateNoiseShader() { return S_OK; }
    void SyncWorkspaceObjects() {}
    void ResetWorkspace() {}
    // ---- Start-up (VideoDlgInit.cpp) ----
    // Once, as the window is made: the view's private scene and overlay scene, the
    // control dialog, the built-in watermark items and, for an enabled view, the
    // workspace and watermark workspace objects. The result stays in
    // m_initResult; a failure leaves what was made to the destructor.
    HRESULT InitView();
    HRESULT m_initResult = S_OK;
    // The custom watermark pictures from a comma-separated list of path,check
    // pairs (a trailing odd element is ignored; empty: none). Each picture must
    // load and its loader hash, as "%u", equal its check value; else no custom
    // item stays and E_FAIL. Placement picks among them before the built-in ones.
    HRESULT SetWatermarkPictures(const wchar_t* list);
    // The tutorial item of the overlay scene, made once; S_FALSE when it exists.
    HRESULT ShowTutorial();
    // Fires "OnHotkeyEvent" with "view:%u,hotkey:%s".
    void NotifyHotkey(const wchar_t* command);
    // The render engine with a reference; none before the engine starts.
    ComPtr<IRenderEngine> GetRenderEngine() const;

    // ---- Adding to the current scene (VideoDlgDrops.cpp) ----
    // Forwards to the current scene's AddItem; E_UNEXPECTED without a current scene.
    HRESULT AddSourceToScene(const ItemAddParams& params, const wchar_t* path, const wchar_t* name, uint32_t type,
                             ComPtr<CVideoItem>* added = nullptr);
    // Forwards an add-window-or-game-capture request to the current scene;
    // E_UNEXPECTED without a current scene.
    HRESULT AddWindowSourceItem(const ItemAddParams& params, const CCorvixGameSourceXML_src& game, int32_t trackActive,
                                const wchar_t* settings, ComPtr<CVideoItem>* added = nullptr);
    // A dropped path: a shortcut is followed, a folder added depth first, a file
    // added to the current scene ("drag_drop"). S_FALSE for a missing path.
    HRESULT AddDroppedPath(const wchar_t* path);

    // ---- The pages that follow the sources list (VideoDlgSourcesList.cpp) ----
    // Each runs its script in the view's page when that is open and fires it to
    // the view's subscribers; nothing is built while neither listens. The list is
    // the current scene as escaped XML, the highlight an item id, the selection ids.
    void SendSourcesListUpdate();
    void SendSourcesListHighlight();
    void SendSourcesListSelect();

    // ---- Engine object texts (VideoDlgXml.cpp) ----
    // Each gives the object's text and, where the object has one, its parameter
    // text for "opt" (bitmap header, params and render lines). W x H below is the
    // studio's output size. Callers hold the scene lock.
    HRESULT BuildWorkspaceXml(CString& object, CString& parameters, int compression, int bitCount);
    // The workspace at the view's viewport size with the operator's marks over it.
    HRESULT BuildScaledWorkspaceXml(CString& object);
    // The workspace presented into the outside window of "preview"; empty when
    // there is none. Stores "previewconfig"'s mipmaps into the view.
    HRESULT BuildWorkspaceCopyXml(CString& object);
    HRESULT BuildWatermarkWorkspaceXml(CString& object, CString& parameters, int compression, int bitCount);
    HRESULT BuildRemixXml(CString& object, const CViewRemixes::Remix& remix, CString& parameters);
    // ---- The operator's marks (VideoDlgMarks.cpp) ----
    // Frames of the selected and the highlighted items at 'size' pixels.
    void BuildSelectionObjectsXml(CString& text, SIZE size);
    // Snap guides, the tutorial and HTML-overlay items, the picture-in-picture.
    void BuildGuideObjectsXml(CString& text);
    // The item's rectangle in the current scene: its displayed rectangle, mapped
    // out of the group item that shows it when it lies in a nested scene.
    void GetItemViewRect(CVideoItem& item, float rect[4]);
    // ---- Output watermark (VideoDlgWatermarkPlacement.cpp) ----
    // Places the output watermark picture for a target of width x height and
    // gives its full object text; empty while "enableoutwatermark" is off.
    CString BuildWatermarkItemXml(int width, int height);
    // ---- Upkeep (VideoDlgXml.cpp) ----
    // The light update after content changes: every remix, the workspace and the
    // scaled workspace get their fresh texts as "objects". E_UNEXPECTED without a
    // workspace; else the workspace's result, or the scaled workspace's failure.
    HRESULT RebuildWorkspaceObjects();
    // A text property on every remix and then on the workspace (the per-frame
    // shader registers); E_UNEXPECTED without a workspace, else its result.
    HRESULT SetWorkspaceProperty(const wchar_t* name, const wchar_t* value);

    // ---- Members, by group ----
    struct Links {
        CCorvixMavrenDlg* mainDlg = nullptr;
        CPropsDlg* panel = nullptr;       // the view's scenes-and-sources panel
        CControlHtmlDlg* html = nullptr;  // the view's bottom panel page
    } m_links;
    CControlDlg m_control;  // template 132, child of this window
    CControlHtmlDlg m_html{this};  // the item properties page (template 181), with view option bit 1
    struct EngineObjects {
        ComPtr<IRenderEngineObject> workspace, watermarkWorkspace, scaledWorkspace, workspaceCopy;
    } m_objects;
    // What the last drag step snapped to, per axis (x, y), drawn as guides.
    struct SnapGuide {
        int32_t flags = 0;     // bit 0: shown; bit 1: the frame's centre line
        float line = 0;        // the coordinate snapped to; -1 for a frame border
        float rect[4] = {};    // the item snapped to; zeros for the centre line, -1 for a border
    } m_snapGuides[2];
    CString m_noiseXml;  // the noise object's text while noise runs
    struct WatermarkFormat {
        uint32_t compression = 0, bitCount = 0, conversion = 0;
    } m_watermarkFormat;
    struct WatermarkItems {
        ComPtr<CVideoItem> builtIn[5];
        std::vector<ComPtr<CVideoItem>> custom;
    } m_watermarks;
    // The remixes by id with their lock; the removers share them.
    std::shared_ptr<CViewRemixes> m_remixes = std::make_shared<CViewRemixes>();
    struct Cursors {
        HCURSOR arrow = nullptr, cross = nullptr, resize[8] = {}, crop[8] = {};
    } m_cursors;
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
    // E_INVALIDARG for a zero side, a side above kMostRemixSide or a negative
    // frame time; the engine's failure when the remix cannot be made.
    static constexpr uint32_t kMostRemixSide = 16384;
    HRESULT AcquireRemix(ComPtr<IUnknown>& remover, CString& id, uint32_t width, uint32_t height,
                         int64_t frameTime, uint32_t colorFormat, int32_t watermark);

    CViewTransition& m_transition;
    CString m_preview;        // "preview"
    CString m_previewConfig;  // "previewconfig"
    bool m_showTutorial = false;
    // The controls the "tooltips" text names.
    PanelControlTarget m_controlTarget;

protected:
    BOOL OnInitDialog() override;
    // Enter and Escape never close the workspace.
    void OnOK() override {}
    void OnCancel() override {}
    const MessageMap* GetMessageMap() const override;

private:
    HRESULT OpenItemPropertiesPage();
    bool SourcesListHasListeners();
    void SendSourcesListScript(const CString& script);
    HRESULT CreateBuiltInWatermarks();
    HRESULT CreateWatermarkItem(ComPtr<CVideoItem>& item);
    HRESULT CreateViewObject(ComPtr<IRenderEngineObject>& object, const CString& text, const CString& parameters);
    void LoadCursors();
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorDlg(WPARAM wParam, LPARAM lParam);
    // Appends the object texts of the current scene's items (none without a scene).
    void AppendSceneItemsXml(CString& content) const;
    // Appends the transition's shader object and the noise object.
    void AppendEffectsXml(CString& content) const;
    // The render line of a workspace presenting into this window; empty when
    // the window is missing or the view is not displayed.
    CString RenderLineXml() const;

    CCorvixMavrenView& m_view;
    bool m_noise = false;
};
