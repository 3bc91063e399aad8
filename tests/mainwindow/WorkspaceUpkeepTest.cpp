// Keeping a view's engine objects in step with the scene and the settings: the
// noise effect, full and light updates, the scaled workspace, the empty-scene
// hint, enabling and disabling a view, the watermark workspace and the copy,
// the popup queue and the workspace window's own messages.
#include <algorithm>
#include <map>
#include <vector>

#include "CreatedMainDlg.h"
#include "common/TestFiles.h"
#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"

namespace {

size_t CountLines(IUnknown* object, const wchar_t* prefix)
{
    const std::vector<CString> lines = JournalOf(ControlOf(object).Get());
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [prefix](const CString& line) { return line.Find(prefix) == 0; }));
}

void ClearJournals(std::initializer_list<IUnknown*> objects)
{
    for (IUnknown* object : objects)
        if (const ComPtr<IStandinControl> control = ControlOf(object)) control->ClearJournal();
}

void PumpMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

class WorkspaceUpkeep : public CreatedMainDlg {
protected:
    CVideoDlg& Video(size_t index = 0) { return View(index).m_video; }
    IRenderEngineObject* Workspace(size_t index = 0) { return Video(index).m_objects.workspace.Get(); }
    HRESULT Set(const wchar_t* name, const wchar_t* value) { return dlg->SetProperty(name, value, 255); }
    CString Get(const wchar_t* name)
    {
        BStr value;
        EXPECT_EQ(dlg->GetProperty(name, value.Put(), 255), S_OK) << name;
        return value.ToString();
    }
    // How many objects the engine was asked to create from a text containing 'part'.
    size_t CreatedWith(const wchar_t* part)
    {
        const ComPtr<IStandinControl> engine = ControlOf(dlg->m_renderEngine.Get());
        LONG count = 0;
        engine->GetDocumentCount(&count);
        size_t found = 0;
        for (LONG index = 0; index < count; ++index) {
            BStr text;
            if (SUCCEEDED(engine->GetDocument(index, text.Put())) && text.ToString().Find(part) >= 0) ++found;
        }
        return found;
    }
    // An item of the scene whose object text is only its name.
    ComPtr<CVideoItem> AddItem(CVideoPlaceConfig& scene, const wchar_t* name)
    {
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->BindOwnerFromSource(&scene);
        item->m_objectXml = FormatString(L"\t<object id=\"%s\" />\r\n", name);
        scene.m_items.push_back(item);
        return item;
    }
};

// ---- The noise effect ----

TEST_F(WorkspaceUpkeep, NoiseSwitchedOnTwiceMakesOneBackbufferAndOffTakesItAway)
{
    ASSERT_EQ(Set(L"randomnoise", L"1"), S_OK);
    ASSERT_EQ(Set(L"randomnoise", L"1"), S_OK) << "already on";
    EXPECT_EQ(CreatedWith(L"<object id=\"obj-randomnoise-0\" type=\"backbuffer\">"), 1u);
    EXPECT_EQ(Get(L"randomnoise"), L"1");
    EXPECT_NE(ParameterOf(Workspace(), L"objects").Find(L"{shader_randomnoise}"), -1);

    const ComPtr<IStandinControl> backbuffer = ControlOf(Video().m_objects.noise.Get());
    ASSERT_EQ(Set(L"randomnoise", L"0"), S_OK);
    EXPECT_EQ(backbuffer->IsAlive(), S_FALSE);
    EXPECT_EQ(Get(L"randomnoise"), L"0");
    EXPECT_EQ(ParameterOf(Workspace(), L"objects").Find(L"randomnoise"), -1);

    // Off while off: the workspace gets its list once, nothing more.
    ClearJournals({Workspace()});
    ASSERT_EQ(Set(L"randomnoise", L"0"), S_OK);
    EXPECT_EQ(CountLines(Workspace(), L"SetParameter("), 1u);
    EXPECT_EQ(CountLines(Workspace(), L"SetParameter(objects, "), 1u);
    EXPECT_EQ(CountLines(Workspace(), L"SetObjectXml("), 0u);
}

TEST_F(WorkspaceUpkeep, ABackbufferThatCannotBeMadeFailsTheSwitchAndLeavesTheNoiseOff)
{
    ASSERT_EQ(ScriptStandin(ControlOf(dlg->m_renderEngine.Get()).Get(), L"hr:CreateObject:obj-randomnoise-0",
                            L"0x80004005"),
              S_OK);
    ClearJournals({Workspace()});
    EXPECT_EQ(Set(L"randomnoise", L"1"), E_FAIL);
    EXPECT_EQ(Get(L"randomnoise"), L"0");
    EXPECT_TRUE(Video().m_noiseXml.IsEmpty());
    EXPECT_EQ(CountLines(Workspace(), L"SetParameter(objects, "), 1u) << "rebuilt without the effect";
}

TEST_F(WorkspaceUpkeep, EachFrameDrawsANewSecondNoiseValueAndKeepsTheOthers)
{
    ASSERT_EQ(Set(L"randomnoise", L"1"), S_OK);
    const float seeds[4] = {0.25f, 0.5f, 0.0f, 0.0f};
    std::copy(seeds, seeds + 4, dlg->m_noiseSeeds);
    SeedRandomUnit(7);
    const float second = RandomUnit();
    SeedRandomUnit(7);
    dlg->m_videoThread.ComposeFrame(1, 1);
    EXPECT_EQ(dlg->m_noiseSeeds[0], 0.25f);
    EXPECT_EQ(dlg->m_noiseSeeds[1], second);
    const CString registers =
        FormatString(L"regs=\"0,2.500000000e-01,%.9e,0.000000000e+00,0.000000000e+00\"", double(second));
    EXPECT_NE(Video().m_noiseXml.Find(registers), -1) << Video().m_noiseXml.GetString();
    EXPECT_NE(ParameterOf(Workspace(), L"objects").Find(registers), -1) << "the frame rebuilt the workspace";
}

// ---- Full and light updates ----

TEST_F(WorkspaceUpkeep, NewParametersReconfigureAndAMovedItemOnlyReplacesTheList)
{
    CVideoDlg& video = Video();
    ComPtr<IUnknown> remover;
    CString remixId;
    ASSERT_EQ(video.AcquireRemix(remover, remixId, 640, 360, 333333, 0, 0), S_OK);
    IRenderEngineObject* remix = video.m_remixes.live.at(remixId).object.Get();
    IRenderEngineObject* watermark = video.m_objects.watermarkWorkspace.Get();
    const ComPtr<CVideoItem> item = AddItem(*View(0).m_currentScene, L"item");

    ClearJournals({Workspace(), remix, watermark});
    ASSERT_EQ(Set(L"msaa", L"4,2"), S_OK);
    for (IRenderEngineObject* object : {Workspace(), remix}) {
        EXPECT_EQ(CountLines(object, L"SetObjectXml("), 1u);
        EXPECT_EQ(StandinDocumentValue(ControlOf(object).Get(), -1, L"params\\msaasample"), L"4");
    }
    EXPECT_NE(ParameterOf(Workspace(), L"opt").Find(L"msaasample=\"4\" msaaquality=\"2\""), -1);
    EXPECT_NE(video.m_remixes.live.at(remixId).parameters.Find(L"msaasample=\"4\""), -1);
    EXPECT_EQ(CountLines(watermark, L"SetObjectXml("), 0u) << "its parameters carry no msaa";
    EXPECT_EQ(CountLines(watermark, L"SetParameter(objects, "), 1u);

    item->m_objectXml = L"\t<object id=\"moved\" />\r\n";
    ClearJournals({Workspace(), remix, watermark});
    ASSERT_EQ(video.SyncWorkspaceObjects(), S_OK);
    for (IRenderEngineObject* object : {Workspace(), remix, watermark}) {
        EXPECT_EQ(CountLines(object, L"SetObjectXml("), 0u);
        EXPECT_EQ(CountLines(object, L"SetParameter(opt, "), 0u);
        EXPECT_EQ(CountLines(object, L"SetParameter(objects, "), 1u);
    }
    EXPECT_NE(ParameterOf(Workspace(), L"objects").Find(L"id=\"moved\""), -1);
}

// Moving the main window brings the first view's workspace objects along.
TEST_F(WorkspaceUpkeep, MovingTheMainWindowSynchronisesTheFirstViewsWorkspace)
{
    ClearJournals({Workspace()});
    ::SetWindowPos(dlg->m_hWnd, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CountLines(Workspace(), L"SetParameter(objects, "), 1u);
}

// The main window lays the first view out at the output size, and its resize
// fits the view into it: a view at a size of its own renders through a scaled
// workspace at that size.
TEST_F(WorkspaceUpkeep, AViewportOfItsOwnWithEnhancedScalingGetsAScaledWorkspaceUntilItIsCleared)
{
    ASSERT_EQ(Set(L"resolution", L"400,300"), S_OK);
    ASSERT_EQ(Set(L"enhancescalingvp", L"1"), S_OK);
    EXPECT_FALSE(Video().m_objects.scaledWorkspace) << "laid out at the output size";
    ASSERT_EQ(Set(L"viewport", L"320,240"), S_OK);
    const ComPtr<IStandinControl> scaled = ControlOf(Video().m_objects.scaledWorkspace.Get());
    ASSERT_TRUE(scaled);
    EXPECT_EQ(StandinDocumentValue(scaled.Get(), 0, L"id"), L"workspace-scaled-0");
    EXPECT_EQ(StandinDocumentValue(scaled.Get(), 0, L"bitmapinfoheader\\biWidth"), L"320");
    EXPECT_NE(StandinDocumentValue(scaled.Get(), 0, L"render\\hwnd"), L"<missing>");
    // The workspace renders off screen for it.
    const ComPtr<IStandinControl> workspace = ControlOf(Workspace());
    EXPECT_EQ(StandinDocumentValue(workspace.Get(), -1, L"render\\hwnd"), L"<missing>");
    EXPECT_EQ(ParameterOf(Workspace(), L"opt").Find(L"<render "), -1);

    ASSERT_EQ(Set(L"viewport", L"0,0"), S_OK);
    EXPECT_FALSE(Video().m_objects.scaledWorkspace);
    EXPECT_EQ(scaled->IsAlive(), S_FALSE);
    EXPECT_NE(StandinDocumentValue(workspace.Get(), -1, L"render\\hwnd"), L"<missing>");
    EXPECT_NE(ParameterOf(Workspace(), L"opt").Find(L"<render "), -1);
}

// The main window keeps its size; the view fits into it at the new output's
// aspect: the scaled workspace goes when that is the output's own size.
TEST_F(WorkspaceUpkeep, AResolutionEqualToTheViewportEndsTheScaledWorkspace)
{
    ASSERT_EQ(Set(L"resolution", L"400,300"), S_OK);
    ASSERT_EQ(Set(L"enhancescalingvp", L"1"), S_OK);
    ASSERT_EQ(Set(L"viewport", L"320,240"), S_OK);
    ASSERT_TRUE(Video().m_objects.scaledWorkspace);
    ASSERT_EQ(Set(L"resolution", L"320,240"), S_OK);
    EXPECT_FALSE(Video().m_objects.scaledWorkspace);
    ASSERT_EQ(Set(L"resolution", L"400,300"), S_OK);
    EXPECT_TRUE(Video().m_objects.scaledWorkspace);
}

TEST_F(WorkspaceUpkeep, TheEmptySceneHintShowsOnTheFirstViewWhileEveryListSceneIsEmpty)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.File(L"tutorial.swf"), std::string("FWS\x0a\x12\0\0\0\0\0\x18\x01\0\0\0\0\0\0", 18));
    dlg->m_panelSettings[L"respath"] = scratch.Path();
    ComPtr<CVideoPlaceConfig> other;  // a scene of the list that view 0 does not show
    for (const ComPtr<CVideoPlaceConfig>& scene : dlg->m_scenes.m_scenes)
        if (scene != View(0).m_currentScene && !other) other = scene;
    ASSERT_TRUE(other);
    // A keyed and a nested scene are no scenes of the list: their items do not count.
    ComPtr<CVideoPlaceConfig> keyed, nested;
    ASSERT_EQ(CVideoPlaceConfig::CreateInstance(keyed), S_OK);
    ASSERT_EQ(CVideoPlaceConfig::CreateInstance(nested), S_OK);
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        dlg->m_scenes.m_keyedScenes[L"hint-test"] = keyed;
        dlg->m_scenes.m_nestedScenes.push_back(nested);
    }
    const struct {
        const wchar_t* hint;
        const wchar_t* holding;  // the scene with an item; none: every scene is empty
        bool shown;
    } cases[] = {
        {L"1", L"list", false}, {L"1", L"none", true},  {L"1", L"keyed", true},
        {L"1", L"nested", true}, {L"2", L"list", true}, {L"0", L"none", false},
    };
    const std::map<CString, CVideoPlaceConfig*> scenes{
        {L"list", other.Get()}, {L"keyed", keyed.Get()}, {L"nested", nested.Get()}};
    for (const auto& c : cases) {
        for (const auto& entry : scenes) entry.second->m_items.clear();
        if (scenes.count(c.holding)) AddItem(*scenes.at(c.holding), L"elsewhere");
        ASSERT_EQ(Set(L"enableemptyscenehint", c.hint), S_OK);
        EXPECT_EQ(static_cast<bool>(View(0).m_tutorialItem), c.shown) << c.hint << " " << c.holding;
        EXPECT_FALSE(View(1).m_tutorialItem) << "never on the second view";
    }
    for (const auto& entry : scenes) entry.second->m_items.clear();
    ScopedLock lock(dlg->m_videoThread.m_sceneLock);
    dlg->m_scenes.m_keyedScenes.erase(L"hint-test");
    dlg->m_scenes.m_nestedScenes.remove(nested);
}

// ---- Enabling a view ----

TEST_F(WorkspaceUpkeep, DisablingASecondViewEndsItsTransitionAndDropsItsObjects)
{
    ASSERT_EQ(Set(L"enableview:1", L"1"), S_OK);
    CVideoDlg& video = Video(1);
    ASSERT_TRUE(video.m_objects.workspace);
    ASSERT_TRUE(video.m_objects.watermarkWorkspace);
    ASSERT_EQ(Set(L"preview:1", L"<render left=\"0\" top=\"0\" right=\"64\" bottom=\"36\" hwnd=\"1234\" />"), S_OK);
    ASSERT_TRUE(video.m_objects.workspaceCopy);
    ASSERT_EQ(Set(L"enableview:1", L"1"), S_OK);
    EXPECT_EQ(CreatedWith(L"<object id=\"workspace-1\" type=\"scene\">"), 1u) << "made once";

    // A transition runs on the view.
    CViewTransition& transition = Transition(1);
    transition.Prepare(nullptr);
    transition.m_start = 1;
    transition.m_currentName = L"fade";
    ASSERT_TRUE(transition.m_transitionObject);
    std::vector<ComPtr<IStandinControl>> objects;
    for (IUnknown* object : {static_cast<IUnknown*>(video.m_objects.workspace.Get()),
                             static_cast<IUnknown*>(video.m_objects.watermarkWorkspace.Get()),
                             static_cast<IUnknown*>(video.m_objects.workspaceCopy.Get()),
                             static_cast<IUnknown*>(transition.m_transitionObject.Get())})
        objects.push_back(ControlOf(object));

    ASSERT_EQ(Set(L"enableview:1", L"0"), S_OK);
    EXPECT_EQ(transition.m_start, 0);
    EXPECT_FALSE(transition.m_transitionObject);
    for (const ComPtr<IStandinControl>& object : objects) EXPECT_EQ(object->IsAlive(), S_FALSE);
    EXPECT_FALSE(video.m_objects.workspace);
    EXPECT_EQ(View(1).m_sceneKey.index, SceneKey::kNone) << "its scene selection is cleared";
    EXPECT_EQ(video.SyncWorkspaceObjects(), E_UNEXPECTED);
    EXPECT_EQ(video.UpdateWatermarkWorkspace(), E_UNEXPECTED);

    ASSERT_EQ(Set(L"enableview:1", L"1"), S_OK);
    EXPECT_TRUE(video.m_objects.workspace) << "made again";
}

TEST_F(WorkspaceUpkeep, EnablingTheFirstViewAgainRemakesARunningNoiseEffect)
{
    ASSERT_EQ(Set(L"randomnoise", L"1"), S_OK);
    const ComPtr<IStandinControl> first = ControlOf(Video().m_objects.noise.Get());
    ASSERT_EQ(Set(L"enableview", L"1"), S_OK);
    EXPECT_EQ(first->IsAlive(), S_FALSE);
    EXPECT_EQ(CreatedWith(L"<object id=\"obj-randomnoise-0\" type=\"backbuffer\">"), 2u);
    EXPECT_EQ(Get(L"randomnoise"), L"1");
    EXPECT_NE(Video().m_noiseXml.Find(L"{shader_randomnoise}"), -1);
}

// ---- The watermark workspace and the copy ----

TEST_F(WorkspaceUpkeep, TheWatermarkUpdateRenewsOnlyWatermarkedRemixes)
{
    CVideoDlg& video = Video();
    ComPtr<IUnknown> removers[2];
    CString ids[2];
    for (int watermark = 0; watermark < 2; ++watermark)
        ASSERT_EQ(video.AcquireRemix(removers[watermark], ids[watermark], 320, 180, 333333, 0, watermark), S_OK);
    IRenderEngineObject* plain = video.m_remixes.live.at(ids[0]).object.Get();
    IRenderEngineObject* marked = video.m_remixes.live.at(ids[1]).object.Get();
    ClearJournals({plain, marked, Workspace(), video.m_objects.watermarkWorkspace.Get()});
    ASSERT_EQ(video.UpdateWatermarkWorkspace(), S_OK);
    EXPECT_EQ(CountLines(video.m_objects.watermarkWorkspace.Get(), L"SetParameter(objects, "), 1u);
    EXPECT_EQ(CountLines(marked, L"SetParameter(objects, "), 1u);
    EXPECT_TRUE(JournalOf(ControlOf(plain).Get()).empty());
    EXPECT_TRUE(JournalOf(ControlOf(Workspace()).Get()).empty());
}

TEST_F(WorkspaceUpkeep, TheCopyIsMadeReconfiguredAndDroppedWithThePreviewSettings)
{
    ASSERT_EQ(Set(L"preview", L"<render left=\"0\" top=\"0\" right=\"64\" bottom=\"36\" hwnd=\"1234\" />"), S_OK);
    const ComPtr<IStandinControl> copy = ControlOf(Video().m_objects.workspaceCopy.Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(StandinDocumentValue(copy.Get(), 0, L"id"), L"workspace_copy-0");
    ASSERT_EQ(Set(L"previewconfig", L"<config msaasample=\"4\" />"), S_OK);
    EXPECT_EQ(CountLines(Video().m_objects.workspaceCopy.Get(), L"SetObjectXml("), 1u);
    EXPECT_EQ(StandinDocumentValue(copy.Get(), -1, L"params\\msaasample"), L"4");
    ASSERT_EQ(Set(L"preview", L""), S_OK);
    EXPECT_FALSE(Video().m_objects.workspaceCopy);
    EXPECT_EQ(copy->IsAlive(), S_FALSE);
}

// ---- The window's own messages ----

TEST_F(WorkspaceUpkeep, PopupsBecomeItemsOfTheShownSceneAndAreDroppedWithoutOne)
{
    CVideoPlaceConfig& scene = *View(0).m_currentScene;
    const size_t before = scene.m_items.size();
    const SceneKey shown = View(0).m_sceneKey;
    ASSERT_NE(shown.index, SceneKey::kNone);
    View(0).m_sceneKey = SceneKey();
    Video().QueuePopup(L"http://popup.invalid/dropped.html");
    PumpMessages();
    EXPECT_EQ(scene.m_items.size(), before);

    View(0).m_sceneKey = shown;
    Video().QueuePopup(L"http://popup.invalid/added.html");
    PumpMessages();
    ASSERT_EQ(scene.m_items.size(), before + 1);
    const CVideoSource* source = scene.m_items.back()->GetSource();
    ASSERT_TRUE(source);
    // The page keeps its own state after a '*' once its source has been reconnected.
    const int star = source->m_item.Find(L'*');
    EXPECT_EQ(star < 0 ? source->m_item : source->m_item.Left(star), L"http://popup.invalid/added.html");
}

TEST_F(WorkspaceUpkeep, InputEndsTheHighlightedItemsPendingFitAndALostCaptureEndsADrag)
{
    CVideoDlg& video = Video();
    const ComPtr<CVideoItem> item = AddItem(*View(0).m_currentScene, L"highlighted");
    View(0).m_highlightedItem = item;
    const struct {
        UINT message;
        bool ends;
    } cases[] = {{WM_KEYDOWN, true},    {WM_CHAR, true},        {WM_SYSCHAR, true}, {WM_LBUTTONDOWN, true},
                 {WM_MOUSEHWHEEL, true}, {WM_SYSKEYDOWN, false}, {WM_MOUSEMOVE, false}};
    for (const auto& c : cases) {
        item->m_fitToNativeSize = 1;
        video.SendMessage(c.message, 0, 0);
        EXPECT_EQ(item->m_fitToNativeSize, c.ends ? 0 : 1) << std::hex << c.message;
    }
    View(0).m_highlightedItem = nullptr;

    EXPECT_EQ(video.SendMessage(WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(video.SendMessage(WM_PAINT, 0, 0), 0);

    video.m_mouse.dragging = 1;
    video.m_mouse.contentCapture = 1;
    video.SendMessage(WM_CAPTURECHANGED, 0, LPARAM(video.m_hWnd));
    EXPECT_EQ(video.m_mouse.dragging, 1) << "the window itself took the capture";
    video.SendMessage(WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(video.m_mouse.dragging, 0);
    EXPECT_EQ(video.m_mouse.contentCapture, 0u);
}

} // namespace
