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
#include "mainwindow/CorvixMavrenPreviewDlg.h"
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
#include "views/ViewTransition.h"

class CCorvixMavrenDlg;

// The view's COM face: after IUnknown's three operations, the subscription of a
// page to the view's sources list.
struct ISourcesListSubscription : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SubscribeSourcesList(IEventSubscriber* subscriber, BSTR cookie) = 0;
};

// The view is also the event source of its sources list: the pages that follow
// it subscribe to the empty event name.
class CCorvixMavrenView : public ISourcesListSubscription, public CUnknown, public CCorvixMavrenEventHandlers {
public:
    // The view's parts point to it and the workspace window to the panel and the
    // view's page; the workspace's embedded page is a child page, the view's own not.
    CCorvixMavrenView();
    CORVIX_DECLARE_IUNKNOWN
    IUnknown* EventsOwner() override { return static_cast<ISourcesListSubscription*>(this); }

    // A new view in 'place', which releases what it held; E_OUTOFMEMORY when it
    // cannot be allocated.
    static HRESULT CreateInstance(ComPtr<CCorvixMavrenView>& place);
    // The main window and the view index go into the view and every part that
    // keeps them; the primary view starts enabled, the others not.
    void BindToMainWindow(CCorvixMavrenDlg* owner, int32_t index);

    // Adds the subscriber to the view's default event channel, then sends it the
    // sources list, the highlighted item and the selection.
    STDMETHODIMP SubscribeSourcesList(IEventSubscriber* subscriber, BSTR cookie) override;

    CCorvixMavrenDlg* m_owner = nullptr;
    int32_t m_index = 0;
    int32_t m_primary = 0;    // the main view
    int32_t m_created = 0;  // its windows exist
    int32_t m_shown = 0;    // on screen
    HWND m_window = nullptr;  // the workspace dialog
    HWND m_host = nullptr;    // the window that hosts it; none: the main window
    HWND m_panelWindow = nullptr;  // the scenes-and-sources panel beside the video window
    HWND m_htmlPanelWindow = nullptr;  // the HTML bottom panel; none until the panel pages make it
    // Bit 0: the view's page shows the bottom panel; bit 1: the workspace window
    // opens the item properties page.
    uint32_t m_panelFlags = 0;
    static constexpr uint32_t kOptionBottomPanel = 1, kOptionItemProperties = 2;
    SceneKey m_sceneKey;
    ComPtr<CVideoPlaceConfig> m_currentScene;  // the scene it shows; null for none

    // ---- What the scenes ask of a view ----
    // Shows the scene the key names in the scene list (none when it names none)
    // and holds it active while it shows it.
    HRESULT LoadScene(CVideoPlacementXML& scenes, const SceneKey& key);
    // A view that exists and shows the scene.
    bool ShowsScene(const CVideoPlaceConfig* scene) const { return m_created && scene && m_currentScene.Get() == scene; }
    // Rebuilds the view's workspace objects from its scene's items.
    void RebuildWorkspaceObjects();
    // The workspace's watermark and advertisement layer, the empty-scene hint
    // and the scaled workspace follow the settings.
    void UpdateWatermarkWorkspace() { m_video.UpdateWatermarkWorkspace(); }
    void UpdateTutorial() { m_video.UpdateTutorial(); }
    void UpdateScaledWorkspace() { m_video.UpdateScaledWorkspace(); }

    // The "tutorial.swf" item the view shows on an empty scene, and the
    // configuration its movie last stored.
    ComPtr<CVideoItem> m_tutorialItem;
    CString m_tutorialConfig;
    // View 0: the "htmloverlay" page's item and the scene it belongs to.
    ComPtr<CVideoItem> m_overlayItem;
    ComPtr<CVideoPlaceConfig> m_overlayScene;

    ComPtr<CVideoItem> m_adOverlay;            // the advertisement item; none while no ads run

    std::vector<ComPtr<CVideoItem>> m_selection;
    // The volume controls.
    CButtonSkin m_micButton, m_speakerButton;
    CSliderVol m_micVolume, m_speakerVolume;
    CVideoPlaceConfigActivator m_sceneHolder;

    // ---- What the view properties read and write ----
    // "viewport", or the size of the view's place when it is laid out inside the
    // HTML interface; 0 x 0 works at the output size. The client size is the
    // layout's (m_layout).
    SIZE m_viewportSize{};
    int32_t m_enhancedScaling = 0;       // "enhancescalingvp"
    int32_t m_enabled = 0;               // "enableview"; a view not enabled at its start makes no engine objects
    int32_t m_displayed = 1;             // "displayview"
    int32_t m_composition = 1;           // "viewcomposition"
    uint32_t m_layoutMode = 0;           // "viewlayout:"
    uint32_t m_layoutPresetsMode = 0;    // "viewlayoutpresets:"
    SceneKey m_splitScene;               // "viewsplitscene:"
    int32_t m_renderMode = 0;            // "viewrendermode:"
    int32_t m_mipmaps = 0;               // the preview configuration's "mipmaps"
    ComPtr<CVideoItem> m_highlightedItem;  // "viewitemhighlighted:"; none while nothing is highlighted

    // ---- What loading a scene uses (MainDlgSceneLoading.cpp) ----
    static constexpr bool kTransitionsDisabled = false;  // every view plays its scene transitions

    // ---- Where its windows go (MainDlgViewLayout.cpp) ----
    ViewLayout m_layout;

    // ---- The view's windows and state, in the order they are made ----
    CCorvixMavrenPreviewDlg m_previewDlg{nullptr};  // hosts a secondary view's windows
    CViewTransition m_transition;
    CVideoDlg m_video{*this, m_transition};
    CPropsDlg m_props{*this};
    CControlHtmlDlg m_html{nullptr};  // the bottom panel page
};

// The item of the view's scene with that id (in groups too with 'searchNested');
// false, and none, when the view shows no scene or has no such item.
bool FindItemInView(CCorvixMavrenView* view, const GUID& id, bool searchNested, ComPtr<CVideoItem>& item);
// Makes that item, or none when the scene lacks it, the view's highlighted item.
HRESULT HighlightItemInView(CCorvixMavrenView* view, const GUID& id);
