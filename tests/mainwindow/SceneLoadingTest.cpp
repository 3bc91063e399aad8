#include "mainwindow/CorvixMavrenDlg.h"

#include <algorithm>
#include <vector>

#include "app/GlobalScriptContext.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "interfaces/BrowserHost.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"

namespace {

// A main window whose one global script page is a stand-in browser.
class SceneLoading : public StandinTest {
protected:
    void SetUp() override
    {
        ComPtr<IBrowserHost> host;
        ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ComPtr<CGlobalScriptContext> context;
        ASSERT_EQ(CGlobalScriptContext::CreateInstance(context, &dlg), S_OK);
        ASSERT_EQ(host->CreateBrowser(context->m_page.m_browser.Put()), S_OK);
        page = ControlOf(context->m_page.m_browser.Get());
        dlg.m_plugins.namedContexts[L"page"] = context;
        dlg.m_scenes.EnsureSceneCount(2);
    }
    void TearDown() override
    {
        dlg.m_plugins.namedContexts.clear();
        StandinTest::TearDown();
    }
    // The scripts the page was given.
    std::vector<CString> Scripts()
    {
        std::vector<CString> scripts;
        for (const CString& line : JournalOf(page.Get()))
            if (line.Left(14) == L"ExecuteScript(") scripts.push_back(line.Mid(14, line.GetLength() - 15));
        return scripts;
    }
    CVideoPlaceConfig* Scene(size_t index) { return std::next(dlg.m_scenes.m_scenes.begin(), long(index))->Get(); }
    // A new item of a scene (the second unless told) over a new source of the main
    // window, set up before it is attached. The test detaches the source at its end.
    template <class Setup>
    void AddSceneItem(ComPtr<CVideoItem>& item, ComPtr<CVideoSource>& source, Setup setup, size_t scene = 1)
    {
        CreateVideoItem(item);
        CreateVideoSource(source);
        source->m_owner = &dlg;
        setup(*source);
        Scene(scene)->m_items.push_back(item);
        item->BindOwnerFromSource(Scene(scene));
        item->AttachSource(source.Get());
    }

    CCorvixMavrenDlg dlg;
    ComPtr<IStandinControl> page;
};

TEST_F(SceneLoading, EveryLoadTellsThePagesItsKeyEscaped)
{
    EXPECT_EQ(dlg.LoadScene(unsigned(dlg.m_views.size()), 0, 0, 1), S_FALSE);
    EXPECT_TRUE(Scripts().empty());

    dlg.m_views[1]->m_sceneKey = SceneKey();  // "none": an empty scene
    ASSERT_EQ(dlg.LoadScene(1, 0, 0, 1), S_OK);
    ASSERT_TRUE(dlg.m_views[1]->m_currentScene);
    EXPECT_TRUE(dlg.m_views[1]->m_currentScene->m_blank);

    dlg.m_views[0]->m_sceneKey = SceneKey::FromId(L"it's");
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_EQ(Scripts(), (std::vector<CString>{L"OnSceneLoad(1, '-1');", L"OnSceneLoad(0, 'iit\\'s');"}));
}

TEST_F(SceneLoading, TheShownSceneLoadedAgainStaysActive)
{
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    CreateVideoItem(item);
    CreateVideoSource(source);
    source->m_owner = &dlg;
    Scene(0)->m_items.push_back(item);
    item->BindOwnerFromSource(Scene(0));
    item->AttachSource(source.Get());

    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_EQ(dlg.m_views[0]->m_currentScene.Get(), Scene(0));
    EXPECT_EQ(Scene(0)->m_activationCount, 1);
    source->SetPageSetting(L"mark", L"1");  // a deactivation would empty the page settings
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_EQ(Scene(0)->m_activationCount, 1);
    CString mark;
    EXPECT_TRUE(source->GetPageSetting(L"mark", mark));

    dlg.m_views[0]->m_sceneKey = SceneKey(1, CString());
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_EQ(Scene(0)->m_activationCount, 0);
    EXPECT_EQ(Scene(1)->m_activationCount, 1);
    item->AttachSource(nullptr);
}

// A view holds its scene active but not shown: it draws the scene through its
// own workspace objects, so the scene makes no scene object for it.
TEST_F(SceneLoading, AViewHoldsItsSceneActiveButNotShown)
{
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_EQ(Scene(0)->m_activationCount, 1);
    EXPECT_EQ(Scene(0)->m_showCount, 0);
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);  // loaded again: held once still
    EXPECT_EQ(Scene(0)->m_activationCount, 1);
    EXPECT_EQ(Scene(0)->m_showCount, 0);
    dlg.m_views[0]->m_sceneKey = SceneKey(1, CString());
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_EQ(Scene(0)->m_activationCount, 0);
    EXPECT_EQ(Scene(1)->m_showCount, 0);
}

// The empty scene of a view that shows none takes no item: nothing would keep it.
TEST_F(SceneLoading, TheEmptySceneOfAViewShowingNoneRefusesNewItems)
{
    dlg.m_views[1]->m_sceneKey = SceneKey();
    ASSERT_EQ(dlg.LoadScene(1, 0, 0, 1), S_OK);
    const ComPtr<CVideoPlaceConfig> blank = dlg.m_views[1]->m_currentScene;
    ASSERT_TRUE(blank && blank->m_blank);
    EXPECT_EQ(dlg.Call(L"v:1|addfile", L"C:\\media\\clip.mp4", 255), E_FAIL);
    EXPECT_EQ(blank->AddItem(ItemAddParams(), L"https://example.invalid/", nullptr, kSourceWebPage), E_FAIL);
    EXPECT_TRUE(blank->m_items.empty());
}

// Nothing that the view held of the scene it leaves (selection, highlight,
// pressed item) outlives the switch.
TEST_F(SceneLoading, ASwitchForgetsTheItemsOfTheSceneLeft)
{
    ComPtr<CVideoItem> item;
    CreateVideoItem(item);
    item->BindOwnerFromSource(Scene(0));
    Scene(0)->m_items.push_back(item);
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    CVideoDlg& video = dlg.m_views[0]->m_video;
    ASSERT_EQ(video.AddToSelection(item.Get()), S_OK);
    ASSERT_EQ(video.SetHighlightedItem(item.Get()), S_OK);
    video.m_mouse.pressTarget = item;
    BStr highlighted;
    ASSERT_EQ(dlg.GetProperty(L"viewitemhighlighted:0", highlighted.Put(), 255), S_OK);

    dlg.m_views[0]->m_sceneKey = SceneKey(1, CString());
    ASSERT_EQ(dlg.LoadScene(0, 1, 0, 1), S_OK);
    EXPECT_EQ(dlg.GetProperty(L"viewitemhighlighted:0", highlighted.Put(), 255), HRESULT(0x80070490));
    EXPECT_TRUE(dlg.m_views[0]->m_selection.empty());
    EXPECT_FALSE(video.m_mouse.pressTarget);
    Scene(0)->m_items.clear();
}

// A view that takes a scene another holder keeps active renews the scene's
// render objects and its items' activation, as the first activation would have.
TEST_F(SceneLoading, ASceneAlreadyActiveIsRenewedForTheViewThatTakesIt)
{
    CVideoPlaceConfig& scene = *Scene(0);
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    ASSERT_EQ(scene.m_activationCount, 1);
    // Put into the active scene behind its back: not activated yet.
    const auto addInactiveItem = [&] {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        item->BindOwnerFromSource(&scene);
        scene.m_items.push_back(item);
        return item;
    };
    const ComPtr<CVideoItem> second = addInactiveItem();
    dlg.m_views[1]->m_sceneKey = SceneKey(0, CString());
    ASSERT_EQ(dlg.LoadScene(1, 0, 0, 1), S_OK);
    EXPECT_EQ(scene.m_activationCount, 2);
    EXPECT_EQ(second->m_active, 1);

    // The same holds for the scene loaded again in a view that shows it.
    const ComPtr<CVideoItem> again = addInactiveItem();
    ASSERT_EQ(dlg.LoadScene(1, 0, 0, 1), S_OK);
    EXPECT_EQ(again->m_active, 1);
    EXPECT_EQ(scene.m_activationCount, 2);
    scene.m_items.clear();
}

TEST_F(SceneLoading, AUserSwitchRunsTheSceneTransitionAndCutsForAnUnknownOne)
{
    CKREffectTransition fade;
    fade.m_id = L"fade";
    dlg.m_transitions.m_entries[L"fade"] = fade;
    // The old picture needs an engine to draw it.
    ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    const CViewTransition& transition = dlg.m_views[0]->m_video.m_transition;
    struct Case {
        const wchar_t* effect;
        int userSwitch, allowed;
        bool runs;
    };
    const Case cases[] = {{L"fade", 1, 1, true}, {L"nope", 1, 1, false}, {L"fade", 0, 1, false}, {L"fade", 1, 0, false}};
    for (const Case& c : cases) {
        Scene(1)->m_transitionId = c.effect;
        dlg.m_views[0]->m_sceneKey = SceneKey(1, CString());
        ASSERT_EQ(dlg.LoadScene(0, c.userSwitch, nullptr, c.allowed), S_OK);
        EXPECT_EQ(transition.IsRunning(), c.runs) << c.effect << c.userSwitch << c.allowed;
        EXPECT_EQ(transition.m_name, CString(c.effect));
        dlg.m_views[0]->m_sceneKey = SceneKey(0, CString());
        dlg.LoadScene(0, 0, 0, 1);
    }
}

// After the swap every item's media get their completion value, and the device
// graphs follow the scenes: one that no scene shows any more goes.
TEST_F(SceneLoading, ALoadFinishesTheMediaAndLetsADeviceGraphNoSceneShowsGo)
{
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    CreateVideoItem(item);
    CreateVideoSource(source);
    source->m_owner = &dlg;
    ASSERT_EQ(source->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    const ComPtr<IStandinControl> media = ControlOf(source->m_sourceGraph.Get());
    ComPtr<CVideoSync> group(new CVideoSync);
    source->m_syncGroup.Join(group);
    Scene(1)->m_items.push_back(item);
    item->BindOwnerFromSource(Scene(1));
    item->AttachSource(source.Get());
    // Hidden, the item does not start its source, which keeps the graph given
    // here: a first connection would replace it.
    item->m_visible = 0;
    {
        ComPtr<IGraphBuilderEngine> graph;
        ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ExtSourceEntry& entry = dlg.m_preloadedSources[L"obj-moniker-@device:pnp:gone"];
        entry.m_kind = L"moniker";
        entry.m_state = 1;
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = graph;
    }
    const ComPtr<IStandinControl> device = FindStandin(L"graph");

    media->ClearJournal();
    dlg.m_views[0]->m_sceneKey = SceneKey(1, CString());
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    const std::vector<CString> lines = JournalOf(media.Get());
    EXPECT_NE(std::find(lines.begin(), lines.end(), CString(L"SetParameter(state\\complete, 1000)")), lines.end());
    EXPECT_TRUE(dlg.m_preloadedSources.empty());
    EXPECT_EQ(device->IsAlive(), S_FALSE);
    source->m_syncGroup.Join(nullptr);
    item->AttachSource(nullptr);
}

// A camera the first view stops showing is silenced in its capture graph; when
// its scene is shown again, the graph plays at the source's own level.
TEST_F(SceneLoading, ACameraSilencedWhenItsSceneIsLeftHasItsLevelBackWhenShownAgain)
{
    ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    const auto camera = [](CVideoSource& settings) {
        settings.m_type = kSourceDevice;
        settings.m_item = L"@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam";
        settings.m_volume = 50;
    };
    AddSceneItem(item, source, camera, 0);
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    const ComPtr<IStandinControl> capture =
        ControlOf(dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph].Get());
    ASSERT_TRUE(capture);
    const auto lastLevel = [&capture] {
        CString level = L"none";
        for (const CString& line : JournalOf(capture.Get()))
            if (line.Find(L"SetIntParameter(target\\audio\\volume, ") == 0) level = line;
        return level;
    };
    EXPECT_EQ(lastLevel(), L"SetIntParameter(target\\audio\\volume, -1250)");

    for (const auto& [scene, level] : {std::pair{1, L"-10000)"}, std::pair{0, L"-1250)"}}) {
        dlg.m_views[0]->m_sceneKey = SceneKey(scene, CString());
        ASSERT_EQ(dlg.LoadScene(0, 1, 0, 1), S_OK);
        EXPECT_EQ(lastLevel(), CString(L"SetIntParameter(target\\audio\\volume, ") + level) << scene;
    }
    item->AttachSource(nullptr);
    Scene(0)->m_items.clear();
}

// A load that is no user switch has every item take its source again, the
// items inside a group too: a stale placeholder of an inner item goes.
TEST_F(SceneLoading, ALoadReloadsTheSourcesInsideAGroup)
{
    ComPtr<CVideoItem> groupItem, inner, stale;
    ComPtr<CVideoSource> group, member;
    CreateVideoItem(groupItem);
    CreateVideoItem(inner);
    CreateVideoItem(stale);
    CreateVideoSource(group);
    CreateVideoSource(member);
    group->m_owner = &dlg;
    member->m_owner = &dlg;
    group->m_type = kSourceNestedScene;
    Scene(1)->m_items.push_back(groupItem);
    groupItem->BindOwnerFromSource(Scene(1));
    groupItem->AttachSource(group.Get());
    CVideoPlaceConfig& nested = *group->m_nestedScene;
    nested.m_items.push_back(inner);
    inner->BindOwnerFromSource(&nested);
    inner->AttachSource(member.Get());
    inner->ReloadSource(false);
    ASSERT_TRUE(inner->m_holdsSourceUse);
    inner->m_children.push_back(stale);

    dlg.m_views[0]->m_sceneKey = SceneKey(1, CString());
    ASSERT_EQ(dlg.LoadScene(0, 1, 0, 1), S_OK);
    EXPECT_EQ(inner->m_children.size(), 1u);  // a user switch reloads nothing
    ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
    EXPECT_TRUE(inner->m_children.empty());
    inner->AttachSource(nullptr);
    groupItem->AttachSource(nullptr);
}

// A source that reloads with every load of its scene and does not remember its
// position goes back to its playlist's first entry when the first view loads
// the scene; another view reloads it where it is.
TEST_F(SceneLoading, TheFirstViewRewindsTheListOfASourceThatReloadsAnyway)
{
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    AddSceneItem(item, source, [](CVideoSource& media) {
        media.m_type = kSourceMediaFile;
        media.m_refreshOnScnLoad = 1;
        media.m_rememberPosition = 0;
        for (const wchar_t* path : {L"C:\\clips\\a.mp4", L"C:\\clips\\b.mp4"}) {
            media.m_fileList.emplace_back();
            media.m_fileList.back().path = path;
            media.m_fileList.back().enabled = 1;
        }
    });
    const struct {
        unsigned view;
        const wchar_t* playing;
    } cases[] = {{1, L"C:\\clips\\b.mp4*"}, {0, L"C:\\clips\\a.mp4*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        source->m_item = L"C:\\clips\\b.mp4*";  // the second entry plays
        for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views) view->m_sceneKey = SceneKey();
        dlg.m_views[c.view]->m_sceneKey = SceneKey(1, CString());
        ASSERT_EQ(dlg.LoadScene(c.view, 1, 0, 1), S_OK);
        EXPECT_EQ(source->m_item, c.playing);
    }
    item->AttachSource(nullptr);
}

// A user switch in the first view lets a replay follow whether its item is
// visible there: the replay of a hidden item pauses. Other loads leave it.
TEST_F(SceneLoading, AUserSwitchInTheFirstViewPausesTheReplayOfAHiddenItem)
{
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    AddSceneItem(item, source, [](CVideoSource& replay) {
        replay.m_type = kSourceOutputVideo;
        replay.m_item = L"Replay 1";
    });
    item->GetVisibleRef() = 0;
    CCorvixMavrenDlg::Output& output = dlg.m_outputs.streams[L"Replay 1"];
    output.type = L"replay";
    ASSERT_EQ(output.graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    struct Case {
        int userSwitch;
        unsigned view;
        int32_t schedule;  // the replay's pause flag afterwards
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.userSwitch << " " << c.view);
        output.streamSchedule = 0;  // running
        for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views) view->m_sceneKey = SceneKey();
        dlg.m_views[c.view]->m_sceneKey = SceneKey(1, CString());
        ASSERT_EQ(dlg.LoadScene(c.view, c.userSwitch, 0, 1), S_OK);
        EXPECT_EQ(output.streamSchedule, c.schedule);
    }
    item->AttachSource(nullptr);
    dlg.m_outputs.streams.clear();
}

TEST_F(SceneLoading, ANewPresentationShowsSceneOneInTheFirstViewAndNoneElsewhere)
{
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    ASSERT_EQ(dlg.m_scenes.m_scenes.size(), 4u);
    EXPECT_EQ(dlg.m_views[0]->m_currentScene->m_name, CString(L"Scene 1"));
    for (size_t index = 1; index < dlg.m_views.size(); ++index) {
        EXPECT_EQ(dlg.m_views[index]->m_sceneKey.index, SceneKey::kNone);
        EXPECT_TRUE(dlg.m_views[index]->m_currentScene->m_blank);
    }
}

// A preloaded camera with a running capture graph: its crossbar and controls.
class PresentationDevices : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        auto control = ControlOf(graph.Get());
        ScriptStandin(control.Get(), L"node:Live:VideoCrossbar1", L"IAMCrossbar");
        ScriptStandin(control.Get(), L"node:Live:VideoSource", L"IAMCameraControl");
        crossbar = Node(L"Live:VideoCrossbar1");
        ScriptStandin(crossbar.Get(), L"crossbar", L"2,3");
        ExtSourceEntry& entry = dlg.m_preloadedSources[kId];
        entry.m_kind = L"moniker";
        entry.m_state = 1;  // running
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = graph;
        dlg.m_scenes.m_global.m_cameras[kId] = Camera(L"333333", L"", L"");
    }
    void TearDown() override
    {
        dlg.m_preloadedSources.clear();
        StandinTest::TearDown();
    }
    ComPtr<IStandinControl> Node(const wchar_t* name)
    {
        ComPtr<IUnknown> node;
        graph->GetNode(BStr(name), node.Put());
        return ControlOf(node.Get());
    }
    static CVideoPlaceGlobalCam Camera(const wchar_t* frameTime, const wchar_t* routes, const wchar_t* controls)
    {
        CVideoPlaceGlobalCam camera;
        camera.m_id = kId;
        camera.m_frameTime = _wtoi64(frameTime);
        camera.m_xbarRoute1 = routes;
        camera.m_camCtrl = controls;
        return camera;
    }
    static CString Presentation(const wchar_t* frameTime)
    {
        // A scene shows the camera: the entry of a camera no scene shows goes.
        return FormatString(L"<configuration><placement name=\"A\"><item item=\"@device:pnp:cam\" type=\"2\"/></placement>"
                            L"<global><camera id=\"%s\" frametime=\"%s\" "
                            L"xbarroute1=\"1,2\" camctrl=\"0,5,1\"/></global></configuration>",
                            kId, frameTime);
    }
    static constexpr wchar_t kId[] = L"obj-moniker-@device:pnp:cam";
    CCorvixMavrenDlg dlg;
    ComPtr<IGraphBuilderEngine> graph;
    ComPtr<IStandinControl> crossbar;
};

TEST_F(PresentationDevices, ACameraWithTheSameSettingsKeepsRunningWithTheNewRoutesAndValues)
{
    ASSERT_EQ(dlg.LoadPresentation(Presentation(L"333333")), S_OK);
    ASSERT_EQ(dlg.m_preloadedSources.count(kId), 1u);
    EXPECT_EQ(JournalOf(crossbar.Get()).back(), CString(L"Route(1, 2)"));
    const auto camera = JournalOf(Node(L"Live:VideoSource").Get());
    EXPECT_NE(std::find(camera.begin(), camera.end(), CString(L"CameraControl.Set(0, 5, 1)")), camera.end());
}

TEST_F(PresentationDevices, ACameraWhoseFrameTimeChangedIsReleased)
{
    ASSERT_EQ(dlg.LoadPresentation(Presentation(L"400000")), S_OK);
    // The old graph goes; the scene's item has an entry of its own made anew.
    const auto found = dlg.m_preloadedSources.find(kId);
    ASSERT_NE(found, dlg.m_preloadedSources.end());
    EXPECT_NE(found->second.m_objects[ExtSourceEntry::kCaptureGraph].Get(), static_cast<IUnknown*>(graph.Get()));
}

TEST_F(PresentationDevices, ASaveWritesTheRunningDevicesRoutes)
{
    ComPtr<IUnknown> node;
    graph->GetNode(BStr(L"Live:VideoCrossbar1"), node.Put());
    ComPtr<IAMCrossbar> routes;
    node.As(routes);
    routes->Route(1, 2);
    ScratchFolder folder;
    ASSERT_EQ(dlg.SavePresentation(folder.File(L"saved.MPres")), S_OK);
    const CString text = FromUtf8(ReadFileBytes(folder.File(L"saved.MPres")).c_str());
    EXPECT_NE(text.Find(L"xbarroute1=\",2\""), -1) << text.GetString();
}

} // namespace
