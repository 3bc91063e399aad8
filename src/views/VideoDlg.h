// CVideoDlg: the workspace window of a view (template 129). It makes the view's
// private scenes, its built-in watermark items and its two main engine objects
// (the workspace and the watermark workspace), takes dropped files, holds the
// tutorial item and hands out remixes. The sources list and selection stay with
// the view (CCorvixMavrenView), which holds this window.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "html/ControlHtmlDlg.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/ButtonSkin.h"
#include "platform/Dialog.h"
#include "views/ControlDlg.h"
#include "mainwindow/PanelControlTarget.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "views/ViewRemixRemover.h"
#include "views/ViewTransition.h"

class CCorvixMavrenDlg;
class CCorvixMavrenView;
class CPropsDlg;

// The item's complete render-object text: its object text, second text and frame text.
CString GetItemObjectText(const CVideoItem& item);
// Rounds half away from zero to that many decimals, in single precision, as
// the editing stores positions.
float RoundToDecimals(float value, int decimals);
// Orders items by ascending "zorder" (for a stable sort).
bool CompareItemsByZOrder(const ComPtr<CVideoItem>& first, const ComPtr<CVideoItem>& second);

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

    // The view it works for: its main window and its current scene.
    CCorvixMavrenView& View() const { return m_view; }

    // The scene the view's key names, never created; none for "none" or a missing scene.
    HRESULT GetScene(ComPtr<CVideoPlaceConfig>& scene) const;
    // Makes the scene (or none) the view's current one and holds it active; true
    // when that activated it first (or for none), false when it was active already.
    bool SetCurrentScene(CVideoPlaceConfig* scene);

    // ---- Upkeep of the view's engine objects (VideoDlgUpkeep.cpp) ----
    // Every object with a parameter text ("opt") is either given its fresh
    // object list ("objects") or, when its parameters changed, reconfigured.
    // Without a workspace (a secondary view not enabled) they answer
    // E_UNEXPECTED. The scene lock is taken before the remix lock.
    // The remixes, the workspace and the watermark workspace, each light or
    // reconfigured; the workspace's result OR-ed with the watermark workspace's.
    HRESULT SyncWorkspaceObjects();
    // The light update after content changes: every remix, the workspace and the
    // scaled workspace get their fresh texts as "objects"; the workspace's
    // result, or the scaled workspace's failure.
    HRESULT RebuildWorkspaceObjects();
    // A text property on every remix and then on the workspace.
    HRESULT SetWorkspaceProperty(const wchar_t* name, const wchar_t* value);
    // The scaled workspace exists exactly while the view is enabled and
    // displayed, has a viewport other than the output size, and shows the
    // tutorial or HTML overlay or asks for enhanced scaling. S_FALSE without an engine.
    HRESULT UpdateScaledWorkspace();
    // The copy presented into the "preview" window follows its settings; a
    // secondary view not enabled has none. The engine's result.
    HRESULT UpdateWorkspaceCopy();
    // The watermark workspace and the watermarked remixes get their fresh texts.
    HRESULT UpdateWatermarkWorkspace();
    // The empty-scene hint ("enableemptyscenehint"): 2 shows it on the first
    // view, another nonzero value while no scene of the list holds an item;
    // otherwise the tutorial item goes.
    HRESULT UpdateTutorial();
    // "enableview" took effect: an enabled view (or the first) gets its missing
    // objects and a rebuilt noise effect; a secondary view not enabled leaves
    // its scene, ends its transition and noise and drops its objects.
    HRESULT ApplyViewEnabled();
    // After the main window rebuilt every scene: the objects are synced again.
    HRESULT ResetWorkspace();

    // ---- The random-noise effect (VideoDlgNoise.cpp) ----
    // A backbuffer of the workspace ("obj-randomnoise-%u") drawn full frame
    // through the noise shader. S_FALSE when it runs already; the engine's
    // failure when the backbuffer cannot be made (the effect stays off).
    HRESULT StartNoise();
    HRESULT StopNoise();
    bool IsNoiseRunning() const { return m_objects.noise != nullptr; }
    // The noise object's text with this frame's registers; an XML failure keeps
    // the previous text.
    HRESULT UpdateNoiseShader();

    // ---- Window procedure (VideoDlgWindowProc.cpp) ----
    // Pages ask for popup windows as items of the current scene: queued, then
    // added on the window's popup message; dropped while the view shows no scene.
    static constexpr UINT kPopupMessage = WM_USER + 12;
    void QueuePopup(const wchar_t* address);
    // The hover step at the cursor with the live keys, and the left button's
    // release; the editing with the mouse grows them.
    void RefreshHover();
    void FinishLeftButton(UINT flags, POINT point);

    // ---- Editing with the mouse (VideoDlgMouse.cpp, VideoDlgDrag.cpp) ----
    // One drag step while dragging, else one hover step. A client area below
    // 2 x 2 pixels picks and writes nothing: a drag waits for its release.
    void TrackMouse(UINT flags, POINT point);
    // The MK_ flags of the keys and buttons held now.
    static UINT LiveMouseFlags();
    // The main window moved: the view's objects follow when the engine runs.
    void SyncWorkspaceIfEngine();
    // ---- Interactive content: pages, controls and windows items show (VideoDlgContent.cpp) ----
    // A mouse message (true) to the item whose content holds a button, else the
    // press target, else the highlighted item, in the content's own pixels; a
    // delivered press gives the content the mouse until its release. False for
    // messages that are no mouse messages.
    bool RouteMouseToContent(UINT message, WPARAM wParam, LPARAM lParam);
    // Hands one message to the first content of the item that takes messages:
    // its overlay page, its source's browser, document window or windowless
    // control. False when it has none.
    bool ForwardToItemContent(CVideoItem* item, UINT message, WPARAM wParam, LPARAM lParam);
    // A client point into the pixels of the item's content, in place; false for
    // an item turned in 3D, a content of no known size, a client below 2 x 2
    // pixels or an item of no width or height. A source that hosts its content in
    // a window of its own has that window moved under the cursor.
    bool MapPointToItemContent(CVideoItem* item, POINT& point);
    // With one item selected its content hears the keys too; the mouse leaving
    // the window ends the highlight.
    BOOL PreTranslateMessage(MSG* message) override;
    // ---- Picking (VideoDlgHitTest.cpp) ----
    // The topmost pickable item under the client point (a selected group lets
    // its items be picked), or the tutorial item.
    ComPtr<CVideoItem> ItemAtPoint(POINT point);
    // The topmost selected item under the point, locked ones too.
    ComPtr<CVideoItem> SelectedItemAtPoint(POINT point);
    // The pickable item directly above (upward) or below the item at the point.
    ComPtr<CVideoItem> NextItemAtPoint(POINT point, CVideoItem* item, bool upward);
    // -1 or the code of the item's handle at (x, y), fractions of the client size.
    int HitTestHandles(CVideoItem* item, float x, float y, float tx, float ty);
    // Any rectangle of the item in the current scene's coordinates.
    void MapRectToView(CVideoItem& item, float rect[4]);
    // The group item of the current scene that shows the item's scene; none at the top level.
    ComPtr<CVideoItem> GroupItemOf(CVideoItem& item);
    bool IsPickable(CVideoItem& item) const;
    // ---- Snapping (VideoDlgSnap.cpp) ----
    struct SnapCandidate {
        float value, lowest, highest;  // the dragged coordinate and how far it may be pulled (inclusive)
    };
    // The nearest edge or centre of another item of the current scene, or the
    // frame's centre line, within the candidates' ranges: flags 0, 1 or 3;
    // 'delta' is what the candidate must move by.
    int32_t FindSnapTarget(const SnapCandidate* candidates, size_t count, int axis, float rect[4], float& line,
                           float& delta, const std::vector<CVideoItem*>& excluded);
    // The four ways a drag snaps, 'clientSize' pixels along the axis; each
    // returns the flags for that axis's guide, whose line and rectangle it fills.
    struct SnapGuide;
    int32_t SnapLowEdge(float& low, float high, int clientSize, int axis, SnapGuide& guide, CVideoItem* excluded);
    int32_t SnapHighEdge(float low, float& high, int clientSize, int axis, SnapGuide& guide, CVideoItem* excluded);
    int32_t SnapValueInRange(float& value, float lower, float upper, int clientSize, int axis, SnapGuide& guide,
                             CVideoItem* excluded);
    int32_t SnapMovingRect(float& low, float& high, float lowestLow, float highestHigh, int clientSize, int axis,
                           SnapGuide& guide, const std::vector<CVideoItem*>& excluded);

    struct MouseState {
        int32_t dragging = 0;
        uint32_t contentCapture = 0;  // the buttons the content holds: 1 left, 2 right, 4 middle
        ComPtr<CVideoItem> contentItem;  // whose content holds them; none without
        int32_t pendingClick = 0;  // the button is down on something that may only be clicked
        int32_t settled = 0;       // the release keeps the selection as it is
        int32_t singleItem = 0;    // only the highlighted item moves
        int32_t pressSelected = 0;
        int32_t wheelChoice = 0;   // the highlight was picked with Ctrl+wheel
        int32_t rotateMode = 0;    // 1 free, 2 one axis at a time
        int32_t axisLock = 0;      // negative: "rotate_x" only
        int32_t onHandle = 0, handle = 0, cropMode = 0;
        HCURSOR handleCursor = nullptr;
        bool hoverRefreshed = false;  // the last hover step refreshed the scene
        ComPtr<CVideoItem> pressTarget;  // what a press acts on, refreshed by every hover step
        // The drag's start: point, the pressed item's rectangle in view
        // coordinates, its size in output pixels, crop and rotations.
        POINT start{};
        float startRect[4] = {};
        float startSize[2] = {};
        float startCrop[4] = {};
        int32_t startRotate[2] = {};
        struct StartRects {
            ComPtr<CVideoItem> item;
            float effective[4], displayed[4];
        };
        std::vector<StartRects> moved;  // every item of a move, from the press to the release
    } m_mouse;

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
        ComPtr<IRenderEngineObject> noise;  // the noise effect's backbuffer; none while it is off
    } m_objects;
    // The workspace's texts, rebuilt at every change of the scene in storage
    // kept for the next rebuild (a large new text costs more than its copying).
    // Used under the scene lock.
    struct WorkspaceTexts {
        CString text, parameters;
        BStr engineText;
    } m_workspaceTexts;
    // What the last drag step snapped to, per axis (x, y), drawn as guides.
    struct SnapGuide {
        int32_t flags = 0;     // bit 0: shown; bit 1: the frame's centre line
        float line = 0;        // the coordinate snapped to; -1 for a frame border
        float rect[4] = {};    // the item snapped to; zeros for the centre line, -1 for a border
    } m_snapGuides[2];
    CString m_noiseXml;  // the noise object's text; empty while noise is off
    struct WatermarkFormat {
        uint32_t compression = 0, bitCount = 0, conversion = 0;
    } m_watermarkFormat;
    struct WatermarkItems {
        ComPtr<CVideoItem> builtIn[5];
        std::vector<ComPtr<CVideoItem>> custom;
    } m_watermarks;
    // The remixes by id with their lock; their removers hold the view.
    CViewRemixes m_remixes;
    struct Cursors {
        HCURSOR arrow = nullptr, cross = nullptr, resize[8] = {}, crop[8] = {};
    } m_cursors;
    // ---- Selection and highlight (VideoDlgSelection.cpp) ----
    // The selection and the highlighted item live in the view (m_selection,
    // m_highlightedItem). Every change of the selection ends with one routine: the
    // pages hear the selection, the panel's rows follow it and the scene redraws
    // its frames.
    // The item becomes the only selected one (none empties the selection);
    // nothing is sent when that is the selection already.
    HRESULT SelectItem(CVideoItem* item);
    // Exactly the items of the comma-separated ids, in that order, become the
    // selection; E_INVALIDARG, the selection unchanged, for an id the scene lacks.
    // Ids of items inside groups are not searched.
    HRESULT SelectItemsById(const wchar_t* ids);
    // The item moves to the end of the selection, or leaves it.
    HRESULT AddToSelection(CVideoItem* item);
    HRESULT RemoveFromSelection(CVideoItem* item);
    // The item (or none) the view highlights; S_FALSE when it is highlighted already.
    HRESULT SetHighlightedItem(CVideoItem* item);
    // An item that leaves the scene leaves the selection, the highlight, the press
    // target and the content's hold; none: all do.
    HRESULT ForgetItem(CVideoItem* item);
    // The panel changed the selection itself: the same selection routine. 0.
    LRESULT OnSelectionChanged();
    // The item of the view's scene with that braced GUID text (in groups too with
    // 'nested'); none for no scene, no such item or text that is no GUID.
    ComPtr<CVideoItem> FindVideoItem(const wchar_t* id, bool nested) const;

    // ---- The panel's rows and the item order (VideoDlgSourcesList.cpp) ----
    // Rewrites the panel's rows from the current scene (an expanded group's items
    // follow it, indented), keeping the selected rows, then tells the pages. A
    // nonzero flag also starts the source graphs still to be built. S_OK.
    HRESULT RefreshSourcesList(int startGraphs);
    // After a change that drops the selection: it is emptied, then the rows follow.
    HRESULT RefreshSourcesListUnselected()
    {
        SelectItem(nullptr);
        return RefreshSourcesList(0);
    }
    // Tokens "id", "#id" (an item of the next "-id" group's nested scene), "-id"
    // and "+id": the current scene's order, and the groups' orders. E_POINTER
    // without a render engine, E_UNEXPECTED without a current scene.
    HRESULT ReorderItems(const wchar_t* order);
    // The current scene takes the order of the comma-separated ids (the bottom
    // layer first); nothing without a render engine or a current scene.
    void ApplyItemOrder(const wchar_t* ids);

    // ---- Item pages (VideoDlgItemPage.cpp) ----
    static constexpr uint32_t kPageAbovePoint = 0x20;
    // Opens the item's page near the screen point: automation clients first, then
    // with Shift the source's own page, else the embedded page or the control panel.
    void ShowItemPage(CVideoItem* item, uint32_t flags, int x, int y);
    // The same for an item of the current scene named by its id; nothing for none. S_OK.
    HRESULT ShowItemPageForScript(const wchar_t* id, int32_t flags, int32_t x, int32_t y);
    // True while the embedded page or the control panel shows an item.
    bool IsItemPageShown() const;
    // The left-top corner of a window rectangle placed next to the screen point
    // (above it with kPageAbovePoint) and moved into the monitor's work area.
    static POINT PlaceItemPage(const RECT& window, uint32_t flags, int x, int y);

    // A free-standing item of the view's overlay scene at the rectangle, bound to
    // the main window, its position locked, its source the path with the type the
    // path gives; 'setup' runs before the source is set. E_UNEXPECTED without
    // an overlay scene; a failure keeps no item.
    HRESULT CreateOverlayItem(ComPtr<CVideoItem>& item, const float rect[4], const wchar_t* path,
                              void (*setup)(CVideoItem&) = nullptr);
    // The panel's transition name button and favourite (+) button, which the
    // panel binds as it binds its controls; the favourite button looks pressed
    // only while the transition is no favourite.
    void BindTransitionControls(HWND label, CButtonSkin* favourite);
    void ShowTransition(const wchar_t* label, int32_t favourite);
    HWND m_transitionLabel = nullptr;
    CButtonSkin* m_favouriteButton = nullptr;
    // The remix of the view's workspace (its watermark workspace with
    // 'watermark') at that size, frame time and colour format, made on first use:
    // its engine id and a remover; the remix lives while one of its removers does.
    // E_INVALIDARG for a zero side, a side above kMostRemixSide or a negative
    // frame time; the engine's failure when the remix cannot be made.
    static constexpr uint32_t kMostRemixSide = kRenderEngineLargestSide;
    HRESULT AcquireRemix(ComPtr<IUnknown>& remover, CString& id, uint32_t width, uint32_t height,
                         int64_t frameTime, uint32_t colorFormat, int32_t watermark);

    CViewTransition& m_transition;
    CString m_preview;        // "preview"
    CString m_previewConfig;  // "previewconfig"
    // The controls the "tooltips" text names.
    PanelControlTarget m_controlTarget;

protected:
    BOOL OnInitDialog() override;
    // Input on a highlighted item ends its pending fit to the source's size; Alt
    // refreshes the hover; a lost capture ends a drag; the popup message adds
    // the queued popups. The engine paints the window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape never close the workspace.
    void OnOK() override {}
    void OnCancel() override {}
    const MessageMap* GetMessageMap() const override;

private:
    HRESULT OpenItemPropertiesPage();
    bool SourcesListHasListeners();
    void SendSourcesListScript(const CString& script);
    // The three steps every change of the selection ends with.
    void NotifySelectionChanged();
    // Writes one row of the panel's list for the item (VideoDlgSourcesList.cpp).
    void WriteSourcesListRow(int row, int oldRowCount, CVideoItem& item, int indent, bool selected);
    // The Shift page: the source's own page in a modal HTML dialog; false when it is not for this item.
    bool ShowSourceOwnPage(CVideoItem& item);
    HRESULT CreateBuiltInWatermarks();
    HRESULT CreateWatermarkItem(ComPtr<CVideoItem>& item);
    HRESULT CreateViewObject(ComPtr<IRenderEngineObject>& object, const CString& text, const CString& parameters);
    void LoadCursors();
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnContentOnlyMessage(WPARAM wParam, LPARAM lParam);
    // The content parts of the mouse handlers (VideoDlgContent.cpp): a button
    // message as its handler hands it on, and a move while the content holds a button.
    void OfferButtonToContent(UINT message, WPARAM wParam, LPARAM lParam);
    void FeedCapturedMove(UINT flags, POINT point);
    // Maps, gates a move by "srcmouseeventrate" and forwards; true when delivered.
    bool DeliverMouseToItem(CVideoItem& item, UINT message, WPARAM wParam, POINT point);
    // The steps of the mouse editing (VideoDlgMouse.cpp, VideoDlgDrag.cpp).
    void HoverStep(UINT flags, POINT point, SIZE client);
    void PressLeftButton(UINT flags, POINT point);
    void StartDrag(CVideoItem& pressed, POINT point);
    void DragStep(UINT flags, POINT point, SIZE client);
    void RotateStep(CVideoItem& dragged, int dxp, int dyp);
    void MoveStep(CVideoItem& dragged, float dx, float dy, bool snap, SIZE client, std::vector<CVideoPlaceConfig*>& changed);
    void ResizeStep(CVideoItem& dragged, float dx, float dy, bool snap, bool keepAspect, SIZE client,
                    std::vector<CVideoPlaceConfig*>& changed);
    void CropStep(CVideoItem& dragged, float dx, float dy, bool snap, SIZE client, std::vector<CVideoPlaceConfig*>& changed);
    // Writes an item's new rectangle in view coordinates (back into its group
    // when it lies in one) and lists its scene for the refresh.
    void WriteViewRect(CVideoItem& item, float rect[4], std::vector<CVideoPlaceConfig*>& changed);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorDlg(WPARAM wParam, LPARAM lParam);
    // Appends the object texts of the current scene's items (none without a scene).
    void AppendSceneItemsXml(CString& content) const;
    // Appends the transition's shader object and the noise object.
    void AppendEffectsXml(CString& content) const;
    // The render line of a workspace presenting into this window; empty when
    // the window is missing or the view is not displayed.
    CString RenderLineXml() const;

    // Every remix (or only the watermarked ones) gets its fresh object list.
    void RefreshRemixObjects(bool watermarkedOnly);
    bool WantsScaledWorkspace() const;
    // Creates the workspace and the watermark workspace where missing, each
    // with its parameter text; the first failure is returned.
    HRESULT CreateMissingWorkspaceObjects();
    // Makes the noise backbuffer and the noise object's text.
    HRESULT CreateNoiseObject();
    void AddQueuedPopups();

    // ---- Keyboard commands (VideoDlgKeys.cpp) ----
    // WM_KEYDOWN and WM_KEYUP; both end with the default handling.
    LRESULT OnKeyCommand(WPARAM key, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM key, LPARAM lParam);
    struct KeyPress {
        UINT key;
        int modifiers;  // 2 Ctrl + 4 Alt + 1 Shift
        bool direct;    // "viewhotkeys": the view carries the command out itself
    };
    struct KeyCommand;
    static const KeyCommand kKeyCommands[];
    bool IsNotDragging() const;
    bool HasSelection() const;
    bool IsFreeToDelete() const;
    bool HasOneMovableItem() const;
    void RefreshHoverByKey(const KeyPress& press);
    void DropSelectionByKey(const KeyPress& press);
    void NudgeSelection(const KeyPress& press);
    void MoveSelectionBy(const KeyPress& press, const std::vector<ComPtr<CVideoItem>>& selection);
    void StepSlides(UINT key);
    void SizeSelectedItem(const KeyPress& press);
    void DeleteSelection(const KeyPress& press);
    void CopySelection(const KeyPress& press);
    void PasteClipboard(const KeyPress& press);
    void RefreshSelection(const KeyPress& press);
    // The item's effective rectangle in the current scene's coordinates.
    void GetItemEffectiveViewRect(CVideoItem& item, float rect[4]);

    CCorvixMavrenView& m_view;
    struct PopupQueue {
        CriticalSection lock;
        std::deque<CString> addresses;
    } m_popups;
};
