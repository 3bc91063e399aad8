// CCorvixMavrenView: one view of the studio (index 0 is the primary view). This
// is the part of the view that the scene code reads: whether it exists and is
// shown, its window and its current scene; the workspace, panel and page of a
// view hang off it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "html/ControlHtmlDlg.h"
#include "mainwindow/ButtonSkin.h"
#include "views/PropsDlg.h"
#include "mainwindow/SliderVol.h"
#include "mainwindow/ViewLayout.h"
#include "platform/ComPtr.h"
#include "platform/Unknown.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "scenes/SceneActivator.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "scenes/VideoPlacementXML.h"
#include "views/VideoDlg.h"

class CCorvixMavrenDlg;

// The pages that follow a view's sources list.
class CViewEventHandlers : public CCorvixMavrenEventHandlers {
public:
    ~CViewEventHandlers() { ClearEventHandlers(); }
};

class CCorvixMavrenView : public IUnknown, public CUnknown {
public:
    CCorvixMavrenView() : CUnknown(L"view", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // A new view in 'place', which releases what it held; E_OUTOFMEMORY when it
    // cannot be allocated.
    static HRESULT CreateInstance(ComPtr<CCorvixMavrenView>& place);

    CCorvixMavrenDlg* m_owner = nullptr;
    int32_t m_index = 0;
    int32_t m_primary = 0;    // the main view
    int32_t m_secondary = 0;  // any view but the first
    int32_t m_created = 0;  // its windows exist
    int32_t m_shown = 0;    // on screen
    HWND m_window = nullptr;  // the workspace dialog
    HWND m_host = nullptr;    // the window that hosts it; none: the main window
    HWND m_panelWindow = nullptr;  // the scenes-and-sources panel beside the video window
    HWND m_htmlPanelWindow = nullptr;  // the HTML bottom panel; none until the panel pages make it
    uint32_t m_panelFlags = 0;     // bit 0 bottom panel, bit 1 HTML properties
    SceneKey m_sceneKey;
    ComPtr<CVideoPlaceConfig> m_currentScene;  // the scene it shows; null for none

    // ---- What the scenes ask of a view ----
    // Shows the scene the key names in the scene list (none when it names none)
    // and holds it active while it shows it.
    HRESULT LoadScene(CVideoPlacementXML& scenes, const SceneKey& key);
    // A view that exists and shows the scene.
    bool ShowsScene(const CVideoPlaceConfig* scene) const { return m_created && scene && m_currentScene.Get() == scene; }
    // The sources list of the view's scene; 0 clears its selection.
    void RefreshSourcesList(int keepSelection);
    void SelectItem(CVideoItem* item);
    void ForgetItem(CVideoItem* item);
    // Rebuilds the view's workspace objects from its scene's items.
    void RebuildWorkspaceObjects();
    // The workspace's watermark and advertisement layer follow the settings.
    void UpdateWatermarkWorkspace() {}
    // The empty-scene hint and the scaled workspace follow the settings; they
    // draw nothing yet.
    void UpdateTutorial() {}
    void UpdateScaledWorkspace() {}

    // The "tutorial.swf" item the view shows on an empty scene, and the
    // configuration its movie last stored.
    ComPtr<CVideoItem> m_tutorialItem;
    CString m_tutorialConfig;
    // The HTML properties page and bottom panel, when the view has them.
    std::unique_ptr<CControlHtmlDlg> m_htmlProperties, m_htmlBottomPanel;
    // View 0: the "htmloverlay" page's item and the scene it belongs to.
    ComPtr<CVideoItem> m_overlayItem;
    ComPtr<CVideoPlaceConfig> m_overlayScene;

    ComPtr<IRenderEngineObject> m_videoMixer;  // automation's VideoMixer; none until the engine makes it
    ComPtr<CVideoItem> m_adOverlay;            // the advertisement item; none while no ads run

    std::vector<ComPtr<CVideoItem>> m_selection;
    CPropsDlg m_props{*this};
    // The volume controls.
    CButtonSkin m_micButton, m_speakerButton;
    CSliderVol m_micVolume, m_speakerVolume;
    CVideoPlaceConfigActivator m_sceneHolder;

    // ---- What the view properties read and write ----
    SIZE m_viewportSize{};               // "viewport"; 0 x 0 fills the host
    uint32_t m_clientWidth = 0;          // "client"
    uint32_t m_clientHeight = 0;
    int32_t m_clientSizeSet = 0;
    int32_t m_enhancedScaling = 0;       // "enhancescalingvp"
    int32_t m_enabled = 1;               // "enableview"
    int32_t m_displayed = 1;             // "displayview"
    int32_t m_composition = 0;           // "viewcomposition"
    uint32_t m_layoutMode = 0;           // "viewlayout:"
    uint32_t m_layoutPresetsMode = 0;    // "viewlayoutpresets:"
    SceneKey m_splitScene;               // "viewsplitscene:"
    int32_t m_renderMode = 0;            // "viewrendermode:"
    int32_t m_mipmaps = 0;               // the preview configuration's "mipmaps"
    ComPtr<CVideoItem> m_highlightedItem;  // "viewitemhighlighted:"; none while nothing is highlighted

    // ---- What loading a scene uses (MainDlgSceneLoading.cpp) ----
    CVideoDlg m_video{*this};
    // Set by the composition thread when it posts that the view's transition has
    // run its time; the window procedure takes it back (one message per view).
    std::atomic<int32_t> m_transitionDone{0};
    int32_t m_transitionsDisabled = 0;
    // First view only: two random values in 0..1, 1.0, the output width and
    // height, 1.0 and the depth base the transition draws with.
    float m_transitionParams[7] = {};

    // ---- Where its windows go (MainDlgViewLayout.cpp) ----
    ViewLayout m_layout;

    // ---- Pages that follow the sources list ----
    // Adds the subscriber to the view's default event channel. The list,
    // highlight and selection notifications come with the sources panel.
    HRESULT SubscribeSourcesList(IEventSubscriber* subscriber, BSTR cookie);
    CViewEventHandlers m_eventHandlers;
};

// The item of the view's scene with that id (in groups too with 'searchNested');
// false, and none, when the view shows no scene or has no such item.
bool FindItemInView(CCorvixMavrenView* view, const GUID& id, bool searchNested, ComPtr<CVideoItem>& item);
// Makes that item, or none when the scene lacks it, the view's highlighted item.
HRESULT HighlightItemInView(CCorvixMavrenView* view, const GUID& id);
