// CPropsDlg: the scenes-and-sources panel under a view's workspace (template
// 130): the scene buttons and their scroll bar, the list of the current scene's
// sources, the scene name with its preset buttons, the volume controls, the
// transition controls, Push Live and the list's buttons. Its layout depends on
// the view's layout mode: standard (view 0), compact (other views) or wide.
//
// Split by topic: PropsDlg.cpp (start-up, messages, sliders, colours),
// PropsDlgLayout.cpp (the three arrangements), PropsDlgSkins.cpp (colour sets and
// icons), PropsDlgScenes.cpp (scene selection and buttons), PropsDlgSceneMouse.cpp
// (hover, drags, Delete and the name field), PropsDlgList.cpp (what the source
// list's rows show, its keys, label edits and tips), PropsDlgListMouse.cpp (its
// mouse and drops), PropsDlgListOrder.cpp (its selection, columns and order),
// PropsDlgAddMenu.cpp and PropsDlgAdd.cpp (adding sources).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "mainwindow/ButtonSkin.h"
#include "mainwindow/ButtonSkinMouseHoverLeave.h"
#include "mainwindow/FileDropListCtrl.h"
#include "mainwindow/PanelControlTarget.h"
#include "mainwindow/TooltipStaticWrapper.h"
#include "platform/ComPtr.h"
#include "platform/Dialog.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "views/PanelLayoutTable.h"
#include "views/SourceColourHash.h"

class CCorvixMavrenDlg;
class CCorvixMavrenView;
class CVideoItem;
class CVideoPlaceConfig;
struct ItemAddParams;
struct SceneKey;
struct PanelSkinRow;

class CPropsDlg : public CDialog, public IFileDropListCtrlCB, public IButtonSkinMouseHoverLeave {
public:
    static constexpr UINT kTemplateId = 130;
    static constexpr int kSceneButtons = 12;
    static constexpr int kPresetButtons = 4;
    // Control ids of the template.
    enum : int {
        kList = 1000, kMoveUp = 1033, kMoveDown = 1034, kSettings = 1035, kRemove = 1036, kFirstSceneButton = 1037,
        kAdd = 1038, kSceneName = 1051, kListBar = 1060, kMicSlider = 1066, kMicToggle = 1067, kSpeakerToggle = 1068,
        kSpeakerSlider = 1069, kSceneLabel = 1071, kFavourite = 1073, kTransitionPrevious = 1074,
        kTransitionAdd = 1075, kTransitionNext = 1076, kSeparator = 1077, kTransition = 1078, kNameMenu = 1079,
        kPushLive = 1080, kPushLiveMenu = 1081, kTransitionLabel = 1082, kSceneScrollBar = 1083, kEdgeLine = 1084,
        kDefaultPreset = 1085, kPresetFrame = 1086, kPresetMenu = 1090
    };
    // The id of scene button i: 1037, then 1039 on (1038 is Add).
    static constexpr int SceneButtonId(int i) { return i == 0 ? kFirstSceneButton : 1038 + i; }
    static constexpr int kPresetButtonIds[kPresetButtons] = {1085, 1087, 1088, 1089};

    explicit CPropsDlg(CCorvixMavrenView& view);
    ~CPropsDlg() override;

    // ---- Layout (PropsDlgLayout.cpp) ----
    // Recomputes the working layout for the view's layout mode and presets and
    // places every control; nothing while the panel has no window.
    void Layout();
    // Places the controls of the working layout for a client size.
    void ApplyLayout(int cx, int cy);
    // The source list's images at cx x cy pixels.
    void InitImageList(int cx, int cy);
    // The size the panel asks for (the main window's view layout reads it).
    SIZE m_preferredSize{};

    // ---- Scenes (PropsDlgScenes.cpp) ----
    // The one road by which a view's scene changes. Mode 0 is a click on a scene
    // button, 1 a double click, -1 every other caller. The transition text and
    // flag go to the main window's scene load; flag 0 cuts without a transition.
    void SelectScene(const SceneKey& key, int mode = -1, const wchar_t* transition = nullptr, int flag = 1);
    // Makes the key the view's current key and shows it; 'scroll' brings its row into view.
    void NotifySceneChange(const SceneKey& key, bool scroll);
    // Labels, visibility and scroll range of the scene buttons.
    void UpdateSceneButtons(bool notify = false);
    void RefreshSceneButtonStates();
    // The button of the current scene's current preset is checked.
    void UpdatePresetButtons();
    // The scene index a button stands for; -1 for another window or a free slot.
    int SceneIndexOfButton(HWND window) const;
    // The scene buttons take the normal or the disabled colours by the scene limit, and repaint.
    void ColourSceneButtons();
    int32_t m_firstShown = 0;  // the scene on button 0, a multiple of 3

    // ---- Adding sources (PropsDlgAddMenu.cpp, PropsDlgAdd.cpp) ----
    // The Add button's menu: devices, a media file, a screen region, the hooked
    // games and, for an automation client's window, the dialogs its pages show.
    void ShowAddSourceMenu();
    // A menu of the video capture devices (the camera menu) or of the hooked
    // games, at the screen point or the main window's client corner; the entry
    // chosen is added with these options.
    void ShowCameraMenu(const ItemAddParams& options, const POINT* at, uint32_t flags);
    void ShowGameSourceMenu(const ItemAddParams& options, const POINT* at, uint32_t flags, bool trackActive);
    // Adds the path, or without one the file the user picks; the add's result,
    // S_FALSE when nothing was picked. 'chosen' gets the file tried.
    HRESULT AddMediaFile(const ItemAddParams& options, const wchar_t* path = nullptr, CString* chosen = nullptr);
    // Adds the address as given, or without one the address the user picks
    // from the URL history (which the main window keeps), rewritten as below;
    // the result as above, 'chosen' the address as given or typed.
    HRESULT AddLiveStream(const ItemAddParams& options, const wchar_t* url = nullptr, CString* chosen = nullptr);
    // The user's own roads to the two (the menus): what fails is told in a box.
    void AddMediaFileForUser(const ItemAddParams& options);
    void AddLiveStreamForUser(const ItemAddParams& options);
    // The picker's window, monitor or rectangle becomes a screen-region item of
    // 'scene', or without one of the scene the view shows when the picker answers.
    void PickScreenRegion(const ItemAddParams& options, CVideoPlaceConfig* scene = nullptr);
    // The source text of a chosen address: "rtmp://server+stream" plays through
    // the handler movie in the program's folder, "dsrtmp://" loses its "ds",
    // every other address stays.
    static CString LiveStreamSource(const CString& url, const wchar_t* programFolder);

    // What the commands of the list's buttons and menus ask of the panel.
    // The selected rows go, a group's rows with it, and the scene takes the order left.
    void RemoveSelectedItems();
    void OpenSelectedItemProperties();
    void OnMoveDown();  // the selected rows one row toward the end of the list
    void OnMoveUp();
    // With exactly one row selected the list takes the focus and edits that row's label.
    void EditSelectedLabel();
    // Ends a label edit without a new label.
    void CancelLabelEdit();

    // ---- The panel's buttons and menus (PropsDlgButtons.cpp, PropsDlgMenus.cpp) ----
    // The preset menu: its transition time, Add and Remove; with an automation
    // owner only the click is reported ("view:%u").
    void ShowPresetMenu();
    // The scene menu: every scene of the list, the view's own checked; with an
    // automation owner only the click is reported.
    void ShowSceneMenu();
    // The M and S switches: every view's switch follows this one, then the
    // microphone or speaker inputs, the pages and the stored settings.
    void OnMicButton();
    void OnSpeakerButton();
    // Buttons whose click is only reported to the pages ("scenedlg:%u").
    void OnPanelSettingsButton();
    void OnGoLiveButton();
    void OnGoLiveListButton();
    void OnTransitionButton();
    void OnTransitionListButton();
    void OnFavTransitionAddButton();
    void OnFavTransitionListButton();
    // BN_CLICKED of the buttons above and the list's Remove, Settings, Move up
    // and Move down; false for other controls.
    bool OnPanelButtonClicked(int id);

    // ---- The source list (PropsDlgList*.cpp) ----
    // Rows hold their item unreferenced: an item may act only while it is one of
    // the current scene's items or of its groups' nested scenes. Decided by
    // pointer comparison alone, so a row whose item has gone is never read.
    bool IsListItem(const CVideoItem* item) const;
    // The item a row holds, when it is still a list item; none otherwise.
    CVideoItem* RowItem(int row) const;
    // The rows of these items become exactly the selected ones (the workspace
    // calls it after each change of its selection).
    void SelectItems(const std::vector<ComPtr<CVideoItem>>& items);
    // The Settings and Remove buttons follow the selected rows, which are reported.
    void OnSelectionChanged();
    // The path column with group images while the scene has a group, else the plain one.
    void FitListColumns();
    // The rows' order, read from the bottom up, becomes the scene's and the
    // expanded groups' order. E_POINTER without a current scene.
    HRESULT ApplyListOrder();
    CSourceColourHash m_sourceColours;
    CString m_displayText;    // the row text handed to the list
    int32_t m_listGuard = 0;  // set while the rows are rewritten: the list's notices are ignored
    // Set while the panel cancels a label edit: the list's cancel hands back the
    // typed text all the same, and that text is no new label.
    int32_t m_cancellingLabelEdit = 0;

    // ---- Controls ----
    CFileDropListCtrl m_sourceList;
    CButtonSkin m_sceneButtons[kSceneButtons];
    CButtonSkin m_presetButtons[kPresetButtons];
    CButtonSkin m_bottomButtons[5];  // Move up, Move down, Add, Settings, Remove
    CButtonSkin m_nameMenuButton, m_presetFrame, m_presetMenuButton;
    CButtonSkin m_transitionButtons[5];  // "*", the transition, its two arrows and "+"
    CButtonSkin m_pushLive, m_pushLiveMenu;
    CTooltipStaticWrapper m_transitionLabel, m_sceneLabel;
    HWND m_sceneName = nullptr;
    HWND m_sceneScrollBar = nullptr;
    HWND m_toolTip = nullptr;
    // The controls that carry tooltips, by id.
    PanelControlTarget m_controlTarget;

    // ---- Layout state ----
    CPanelLayoutTable m_captured, m_working;
    SIZE m_capturedSize{}, m_referenceSize{};
    int32_t m_narrowWidth = 0, m_wideWidth = 0;
    int32_t m_scrollBarShown = 0;
    struct ImageListOwner {
        HIMAGELIST list = nullptr;
        ~ImageListOwner();
    } m_imageList;

    // ---- Scene-button state ----
    int32_t m_lastClickSwitched = 0;
    int32_t m_fillingSceneName = 0;  // set while the panel itself writes the scene-name field
    int32_t m_sceneDrag = 0, m_sceneDragSource = 0;
    int32_t m_presetDrag = 0, m_presetDragSource = 0;
    int32_t m_listHover = 0;

    // ---- IFileDropListCtrlCB (PropsDlgListMouse.cpp) ----
    // A file goes to the current scene; a finished drop fits the columns; dragged
    // rows give the scene their order.
    int OnDropItem(CFileDropListCtrl* list, const wchar_t* text, int kind, int* index) override;
    // The row under the mouse highlights its item in the workspace.
    int OnMouseMove(CFileDropListCtrl* list, UINT keys, POINT point) override;
    int OnMouseLeave(CFileDropListCtrl* list) override;
    // The group image expands or collapses, the Lock cell unlocks, the Visible
    // cell shows or hides; nonzero when the list must not select the row.
    int OnLButtonDown(CFileDropListCtrl* list, UINT keys, POINT point) override;
    int OnLButtonDblClk(CFileDropListCtrl* list, UINT keys, POINT point) override;
    int OnLButtonUp(CFileDropListCtrl*, UINT, POINT) override { return 0; }

    // ---- IButtonSkinMouseHoverLeave (PropsDlgSceneMouse.cpp) ----
    void OnHover(int controlId, HWND window) override;
    void OnLeave(int controlId, HWND window) override;
    void OnMouseMessage(int controlId, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnKeyMessage(int controlId, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    // Enter and Escape never end the panel: it lives as long as its view.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MessageMap* GetMessageMap() const override;

private:
    CCorvixMavrenDlg* Owner() const;
    CVideoPlaceConfig* CurrentScene() const;
    CButtonSkin* Button(int id);
    // Start-up steps.
    void BindControls();
    void SetUpSourceList();
    void RegisterToolTips();
    void CreateToolTip();
    // The skin rows (PropsDlgSkins.cpp).
    void ApplySkins(std::span<const PanelSkinRow> rows);
    void ApplyStartSkins();
    void ApplyModeSkins();

    // Messages.
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    bool OnCommandFromControl(int id, int code);

    // The source list's notices (PropsDlgList.cpp).
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDispInfo(NMLVDISPINFOW& info);
    LRESULT OnListCustomDraw(NMLVCUSTOMDRAW& draw);
    LRESULT OnItemChanged(const NMLISTVIEW& change);
    LRESULT OnListKeyDown(const NMLVKEYDOWN& key);
    LRESULT OnBeginLabelEdit(const NMLVDISPINFOW& info);
    LRESULT OnEndLabelEdit(const NMLVDISPINFOW& info);
    LRESULT OnGetInfoTip(NMLVGETINFOTIPW& tip);
    LRESULT OnListRightClick();
    LRESULT OnListKillFocus();
    // The source list's columns: title, format and first width; whether the cell
    // shows the source's name, its image, and what a click on it does (on the
    // hit-test area given) with the row's item.
    struct ListColumn {
        const wchar_t* title;
        int format, width;
        bool text;
        int (*image)(CVideoItem& item);  // none: no image
        UINT clickArea;
        int (CPropsDlg::*click)(CVideoItem& item, UINT keys);  // none: the list's own handling
    };
    static const ListColumn kListColumns[4];
    // The list's edit box keeps its place while the list lays it out.
    static LRESULT CALLBACK KeepEditInPlace(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR data);
    // The selected rows' items in row order; stale rows left out.
    std::vector<ComPtr<CVideoItem>> SelectedRowItems() const;
    std::vector<int> SelectedRows() const;
    // Each view whose windows exist and which shows the scene, directly or through a group, rebuilds its rows.
    void RefreshViewsShowing(const CVideoPlaceConfig* scene);
    // The clicks on the cells of one row (PropsDlgListMouse.cpp).
    int OnGroupImageClick(CVideoItem& item, UINT keys);
    int OnLockClick(CVideoItem& item, UINT keys);
    int OnVisibleClick(CVideoItem& item, UINT keys);
    // After a cell click: the buttons, and the hover follows the new rows.
    void AfterCellClick(UINT keys, POINT point);
    // A volume slider dragged in this panel: every view's slider, the main
    // window's audio and settings follow.
    void OnMicrophoneTrack(int position);
    void OnSpeakerTrack(int position);
    void FinishVolumeChange(const wchar_t* event, int position);

    // Layout steps (PropsDlgLayout.cpp).
    CPanelLayoutEntry& Entry(int id) { return m_working[GetDlgItem(id)]; }
    void LayOutWide();
    void LayOutCompact();
    void LayOutStandard();
    void LayOutPresets();
    void SetAnchors();
    void ArrangeSceneButtons(bool show);
    void ShowSceneScrollBar(bool show);

    // Scene-button steps (PropsDlgScenes.cpp, PropsDlgSceneMouse.cpp).
    void OnSceneButton(int button, int mode);
    void OnPresetButton(int k);
    void ScrollSceneRows(int row);
    void OnSceneNameChange();
    void OnSceneButtonMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPresetButtonMouse(HWND window, UINT message, LPARAM lParam);
    void FireSceneButtonEvent(int index, const wchar_t* what, const wchar_t* detail);
    int SceneButtonPosition(HWND window) const;
    int PresetButtonPosition(HWND window) const;
    void ShowSceneTransitionPicker(int index);

    // The buttons' steps (PropsDlgButtons.cpp, PropsDlgMenus.cpp).
    struct ReportingButton;
    static const ReportingButton kReportingButtons[];
    void ReportButtonClick(int id);
    // An application event with the panel's id "scenedlg:%u" and no second text.
    void FirePanelEvent(const CString& text);
    // A control's left and bottom edges in screen pixels, where the page opens its menu.
    POINT BottomLeftOf(HWND window) const;
    void MoveSelectedRows(int (CFileDropListCtrl::*move)());
    void RunPresetMenu(CVideoPlaceConfig& scene);
    void AskPresetTransitionTime(CVideoPlaceConfig& scene);

    CCorvixMavrenView& m_view;
    HCURSOR m_arrowCursor = nullptr;
    HCURSOR m_dropAllowedCursor = nullptr, m_dropRefusedCursor = nullptr;  // shared resource cursors
    int32_t m_tracking = 0;
};
