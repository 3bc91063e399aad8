#include <vector>

#include "common/FakeDeviceEnum.h"
#include "core/KeyValueNode.h"
#include "interfaces/RenderEngine.h"
#include "sources/GameExceptionList.h"
#include "sources/GraphAccess.h"
#include "sources/KRMediaEnum.h"
#include "sources/SourceWorld.h"

namespace {

// An engine object of the world's render engine for the source, and its record.
ComPtr<IStandinControl> GiveEngineObject(SourceWorld& world, CVideoSource& source)
{
    ComPtr<IRenderEngineObject> object;
    world.engine->CreateObject(BStr(L"<object id=\"obj-setters\" type=\"video\"/>"), nullptr, object.Put());
    source.m_engineObject = object;
    auto control = ControlOf(object.Get());
    if (control) control->ClearJournal();
    return control;
}

// A graph whose nodes offer the listed interfaces ("name" -> "IFace,IFace").
ComPtr<IGraphBuilderEngine> GraphWithNodes(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> nodes)
{
    ComPtr<IGraphBuilderEngine> graph;
    graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
    for (const auto& [name, faces] : nodes) ScriptStandin(ControlOf(graph.Get()).Get(), FormatString(L"node:%s", name), faces);
    return graph;
}

ComPtr<IStandinControl> NodeOf(IGraphBuilderEngine* graph, const wchar_t* name)
{
    ComPtr<IUnknown> node;
    graph->GetNode(BStr(name), node.Put());
    return ControlOf(node.Get());
}

std::vector<CString> Matching(const std::vector<CString>& lines, const wchar_t* prefix)
{
    std::vector<CString> kept;
    for (const CString& line : lines)
        if (line.Left(int(wcslen(prefix))) == prefix) kept.push_back(line);
    return kept;
}

class SourceSetters : public StandinTest {};

TEST_F(SourceSetters, DeinterlaceModeThreeIsAPostProcessOthersGoStraightThrough)
{
    struct Case {
        int mode;
        std::vector<CString> expected;
    };
    const Case cases[] = {
        {3, {L"SetIntParameter(params\\deinterlace, 0)", L"SetParameter(params\\postproc, deinterlace)"}},
        {2, {L"SetIntParameter(params\\deinterlace, 2)", L"SetParameter(params\\postproc, )"}},
    };
    for (const Case& c : cases) {
        SourceWorld world;
        EXPECT_EQ(world.source->ApplyDeinterlace(), S_FALSE);  // no engine object yet
        auto object = GiveEngineObject(world, *world.source);
        world.source->m_fDeinterlace = c.mode;
        EXPECT_EQ(world.source->ApplyDeinterlace(), S_OK);
        EXPECT_EQ(JournalOf(object.Get()), c.expected) << c.mode;
    }
}

TEST_F(SourceSetters, GameCaptureRecreatesItsParameterObjectWithTheIdealSizeOfTheFirstItemsWindow)
{
    SourceWorld world;
    ComPtr<CVideoSource> alone;  // a source no item shows: ideal size 0 x 0
    CreateVideoSource(alone);
    for (CVideoSource* source : {world.source.Get(), alone.Get()}) {
        source->m_type = kSourceGame;
        source->m_gameCapSurfSharing = 1;
        source->m_gameCapFrameTimeLimit = 0x100000000LL;
        auto object = GiveEngineObject(world, *source);
        ASSERT_EQ(source->ApplyGameCaptureParams(true), S_OK);
        const std::vector<CString> expected = {
            L"SetIntParameter(params\\showmouse, 0)", L"SetIntParameter(params\\gsalpha, 0)",
            L"SetIntParameter(params\\gsftimemode, 0)", L"SetInt64Parameter(params\\gsftimelimit, 4294967296)"};
        const auto journal = JournalOf(object.Get());
        EXPECT_EQ(std::vector<CString>(journal.begin(), journal.begin() + 4), expected);
        auto parameters = FindStandin(L"params");
        ASSERT_TRUE(parameters);
        const bool shown = source == world.source.Get();
        EXPECT_EQ(JournalOf(parameters.Get()),
                  (std::vector<CString>{L"SetIntParameter(params\\surfacesharing, 1)", L"SetIntParameter(params\\gsencode, 0)",
                                        FormatString(L"SetIntParameter(params\\idealwidth, %d)", shown ? 1920 : 0),
                                        FormatString(L"SetIntParameter(params\\idealheight, %d)", shown ? 1080 : 0)}));
        EXPECT_EQ(journal.back().Left(19), CString(L"SetParameterObject("));
    }
    world.source->m_type = kSourceScreen;
    EXPECT_EQ(world.source->ApplyGameCaptureParams(false), S_FALSE);
}

TEST_F(SourceSetters, ScreenModeFourCapturesThroughTheWindowDc)
{
    SourceWorld world;
    world.source->m_type = kSourceScreen;
    world.source->m_screenMode = 4;
    world.source->m_item = L"<screen hwnd=\"0\"/>";
    auto object = GiveEngineObject(world, *world.source);
    ASSERT_EQ(world.source->ApplyScreenCaptureParams(false), S_OK);
    EXPECT_EQ(JournalOf(object.Get()).back(), CString(L"SetIntParameter(params\\scrcapwindowdc, 1)"));
    world.source->m_screenMode = 3;  // a mode without these parameters
    EXPECT_EQ(world.source->ApplyScreenCaptureParams(false), S_FALSE);
}

CString HandleText(HWND window) { return FormatString(L"%ld", long(reinterpret_cast<INT_PTR>(window))); }

// The check keeps what it read from the description: a window that is gone is
// searched for (and, of no running program, not found: handle 0, asked again
// next time), and a description is read again once its text changes.
TEST_F(SourceSetters, ScreenCheckSearchesALostWindowAndRereadsAChangedDescription)
{
    const wchar_t* windowClass = CWnd::RegisterWindowClass(L"CorvixScreenCheckTarget");
    CWnd closed;
    ASSERT_TRUE(closed.CreateEx(0, windowClass, L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0));
    const HWND lost = closed;
    closed.DestroyWindow();

    SourceWorld world;
    CVideoSource& source = *world.source;
    const CString& name = source.CVideoSourcePlace::m_name;
    source.m_type = kSourceScreen;
    source.m_item = FormatString(L"<screen hwnd=\"%s\" class=\"%s\" window=\"Notes\" module=\"notes.exe\"/>",
                                 HandleText(lost), windowClass);
    WindowSnapshot windows;
    bool refound = false;
    EXPECT_EQ(source.QueryScreenCaptureState(refound, &windows), S_FALSE);
    EXPECT_TRUE(refound);
    EXPECT_NE(source.m_item.Find(L"hwnd=\"0\""), -1) << source.m_item.GetString();
    EXPECT_EQ(name, CString(L"Window \"Notes\" in \"notes.exe\" process"));
    EXPECT_FALSE(source.m_windowRefound);  // only answered, not kept

    // Still none: searched again, the handle already 0, so nothing changed.
    EXPECT_EQ(source.QueryScreenCaptureState(refound, &windows), S_FALSE);
    EXPECT_FALSE(refound);
    EXPECT_EQ(source.RefreshScreenCaptureTarget(), S_FALSE);
    EXPECT_FALSE(source.m_windowRefound);

    source.m_item = L"<screen left=\"0\" top=\"0\" width=\"640\" height=\"360\"/>";
    EXPECT_EQ(source.QueryScreenCaptureState(refound, &windows), S_OK);
    EXPECT_EQ(name, CString(L"Desktop region (0, 0) - 640 x 360"));
    // A name made unique as the region was added still follows its region; one given to it stays.
    source.CVideoSourcePlace::m_name = L"Desktop region (0, 0) - 640 x 360 (1)";
    source.m_item = L"<screen left=\"0\" top=\"0\" width=\"320\" height=\"360\"/>";
    EXPECT_EQ(source.QueryScreenCaptureState(refound, &windows), S_OK);
    EXPECT_EQ(name, CString(L"Desktop region (0, 0) - 320 x 360"));
    source.CVideoSourcePlace::m_name = L"Slides (1)";
    source.m_item = L"<screen left=\"0\" top=\"0\" width=\"640\" height=\"360\"/>";
    EXPECT_EQ(source.QueryScreenCaptureState(refound, &windows), S_OK);
    EXPECT_EQ(name, CString(L"Slides (1)"));
    source.CVideoSourcePlace::m_name = L"Desktop region (0, 0) - 640 x 360";
    source.m_item = L"no description";
    EXPECT_EQ(source.QueryScreenCaptureState(refound, &windows), E_INVALIDARG);
    EXPECT_EQ(name, CString(L"Desktop region (0, 0) - 640 x 360"));  // kept when none can be made
}

// A camera of the world's main window, listed by the system and started by the
// main window's render engine.
struct WorldCamera {
    explicit WorldCamera(SourceWorld& world, const wchar_t* path = L"@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam")
        : source(*world.source), dlg(world.dlg)
    {
        source.m_type = kSourceDevice;
        source.m_item = path;
        source.MakeObjectId(id);
        devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"Camera", source.m_item)});
        dlg.m_renderEngine = world.engine;
    }
    ExtSourceEntry& Entry() { return dlg.m_preloadedSources[id]; }
    IUnknown* Held(ExtSourceEntry::ObjectRole role) { return Entry().m_objects[role].Get(); }
    // The graph that runs the camera, with a node offering the listed interfaces.
    ComPtr<IGraphBuilderEngine> CaptureGraphWithNode(const wchar_t* name, const wchar_t* faces)
    {
        ComPtr<IGraphBuilderEngine> graph;
        Entry().m_objects[ExtSourceEntry::kCaptureGraph].As(graph);
        if (graph) ScriptStandin(ControlOf(graph.Get()).Get(), FormatString(L"node:%s", name), faces);
        return graph;
    }

    CVideoSource& source;
    CCorvixMavrenDlg& dlg;
    CString id;
    FakeSystemDeviceEnum devices;
};

TEST_F(SourceSetters, StreamDelayOnBufferLimitedDevicesNeverRebuildsOthersRebuildForAMissingEffect)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    {
        // The limited card: its capture graph's effect gets the small buffer, and the set rebuilds nothing.
        WorldCamera card(world, L"@device:pnp:\\\\?\\usb#vid_07ca&pid_1510&mi_00#6&1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
        ASSERT_EQ(world.item->ReloadSource(false), S_OK);
        const ComPtr<IGraphBuilderEngine> capture = card.CaptureGraphWithNode(L"Effect:KRStreamDelay", L"IGraphNodeParameters");
        ASSERT_TRUE(capture);
        const IUnknown* shown = card.Held(ExtSourceEntry::kEngineObject);
        source.m_streamDelay = 5000000;
        ASSERT_EQ(source.ApplyStreamDelay(), S_OK);
        EXPECT_EQ(JournalOf(NodeOf(capture.Get(), L"Effect:KRStreamDelay").Get()),
                  (std::vector<CString>{L"Node(Effect:KRStreamDelay)", L"SetIntParameter(enable, 1)",
                                        L"SetInt64Parameter(delay, 5000000)", L"SetInt64Parameter(buflimit, 1000000)"}));
        EXPECT_EQ(card.Entry().m_state, 1);
        EXPECT_EQ(card.Held(ExtSourceEntry::kEngineObject), shown);
    }

    // Another device whose capture graph lacks the effect the delay needs is rebuilt ("refresh").
    source.m_streamDelay = 0;
    WorldCamera other(world, L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825&mi_00#6&2#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
    ASSERT_EQ(source.ReloadItems(), S_OK);
    const IUnknown* shown = other.Held(ExtSourceEntry::kEngineObject);
    ASSERT_TRUE(shown);
    source.m_streamDelay = 5000000;
    source.ApplyStreamDelay();
    EXPECT_NE(other.Held(ExtSourceEntry::kEngineObject), shown);
}

// Only a capture device's graph is built with the delay's effect: a delay set on
// a shown media file's item, by any page, is stored and answers at once, without
// rebuilding the file's graph for an effect that no rebuild brings.
TEST_F(SourceSetters, StreamDelayOnAMediaFileIsStoredWithoutARebuild)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    source.m_type = kSourceMediaFile;
    source.m_item = L"C:\\clip.mp4";
    source.m_useCount = 1;
    ASSERT_TRUE(world.OwnWindowAndEngine());
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1"));
    ASSERT_EQ(source.Connect(), S_OK);
    const IGraphBuilderEngine* built = source.m_sourceGraph.Get();
    ASSERT_TRUE(built);
    const struct {
        const wchar_t* value;
        int64_t stored;
    } cases[] = {{L"5000000", 5000000}, {L"-1", 0}, {L"7", 7}};
    for (const auto& c : cases) {
        CString written(c.value);
        EXPECT_EQ(world.item->PropertyCall(L"prop:StreamDelay", written, 0, 0), S_OK) << c.value;
        EXPECT_EQ(source.m_streamDelay, c.stored);
        EXPECT_EQ(source.m_sourceGraph.Get(), built);
    }
}


// A camera whose capture graph lacks the delay's effect: a delay set on it
// rebuilds the camera once and answers, and a rebuild leaves the next set free
// to ask again.
TEST_F(SourceSetters, StreamDelayRebuildsACameraWhoseGraphLacksTheEffectOnce)
{
    SourceWorld world;
    WorldCamera camera(world);
    ASSERT_EQ(world.item->ReloadSource(false), S_OK);
    for (const wchar_t* value : {L"5000000", L"6000000"}) {
        const ComPtr<IUnknown> before = camera.Entry().m_objects[ExtSourceEntry::kCaptureGraph];
        ASSERT_TRUE(before);
        CString written(value);
        EXPECT_EQ(world.item->PropertyCall(L"prop:StreamDelay", written, 0, 0), S_OK) << value;
        EXPECT_EQ(camera.source.m_streamDelay, _wtoi64(value));
        EXPECT_NE(camera.Held(ExtSourceEntry::kCaptureGraph), before.Get()) << value;  // rebuilt
    }
}

// "reconnect": a running camera read back under a transfer name is started again
// at once, even one that was slow to start, and gets a new reader; a camera
// read directly keeps its graph, and only the AVerMedia card is routed again.
TEST_F(SourceSetters, ReconnectRestartsACameraReadBackAndRoutesADirectCardsCrossbarAgain)
{
    SourceWorld world;
    WorldCamera camera(world);
    CVideoSource& source = camera.source;

    const ComPtr<IGraphBuilderEngine> capture = GraphWithNodes({});
    ASSERT_EQ(ScriptStandin(ControlOf(capture.Get()).Get(), L"answer:source\\hwdump", L"7"), S_OK);
    SetGraphState(capture.Get(), L"running");
    const ComPtr<IGraphBuilderEngine> oldReader = GraphWithNodes({});
    {
        ExtSourceEntry& entry = camera.Entry();
        entry.m_kind = L"moniker";
        entry.m_state = 1;
        entry.m_slow = true;
        entry.m_dumpText = L"7";
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = capture;
        entry.m_objects[ExtSourceEntry::kReaderGraph] = oldReader;
    }
    ASSERT_EQ(source.SetProperty(L"reconnect", L"", 255), S_OK);
    ASSERT_TRUE(camera.dlg.m_preloadedSources.count(camera.id));
    EXPECT_EQ(camera.Entry().m_state, 1);
    EXPECT_FALSE(camera.Entry().m_slow);
    EXPECT_EQ(camera.Held(ExtSourceEntry::kCaptureGraph), capture.Get());
    ASSERT_TRUE(camera.Held(ExtSourceEntry::kReaderGraph));
    EXPECT_NE(camera.Held(ExtSourceEntry::kReaderGraph), oldReader.Get());
    const ComPtr<IStandinControl> reader = ControlOf(camera.Held(ExtSourceEntry::kReaderGraph));
    EXPECT_EQ(StandinDocumentValue(reader.Get(), -1, L"source\\videofile"), L"krffio:7*0");

    // An AVerMedia C985 read directly gets its crossbar routes made anew.
    const ComPtr<IGraphBuilderEngine> graph =
        GraphWithNodes({{L"Live:VideoSource", L"IBaseFilter,IAMCrossbar"}, {L"Live:VideoCrossbar1", L"=Live:VideoSource"}});
    const ComPtr<IStandinControl> card = NodeOf(graph.Get(), L"Live:VideoSource");
    ScriptStandin(card.Get(), L"filtername", L"AVerMedia C985 Live");
    ScriptStandin(card.Get(), L"crossbar", L"2,3");
    QueryGraphNode<IAMCrossbar>(graph.Get(), L"Live:VideoCrossbar1")->Route(1, 2);
    camera.dlg.m_preloadedSources.clear();
    {
        ExtSourceEntry& entry = camera.Entry();
        entry.m_kind = L"moniker";
        entry.m_state = 1;
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = graph;
    }
    card->ClearJournal();
    ASSERT_EQ(source.SetProperty(L"reconnect", L"", 255), S_OK);
    EXPECT_EQ(Matching(JournalOf(card.Get()), L"Route("), std::vector<CString>{L"Route(1, 2)"});
    EXPECT_EQ(camera.Entry().m_state, 1);  // not started again
    EXPECT_EQ(camera.Held(ExtSourceEntry::kCaptureGraph), graph.Get());

    // Another card keeps its routes as they are.
    ScriptStandin(card.Get(), L"filtername", L"Other Card");
    card->ClearJournal();
    ASSERT_EQ(source.SetProperty(L"reconnect", L"", 255), S_OK);
    EXPECT_TRUE(Matching(JournalOf(card.Get()), L"Route(").empty());
}

// "refresh" on a running camera lets its entry's objects go, starts it again,
// and its item shows the new engine object.
TEST_F(SourceSetters, RefreshStartsARunningCameraAgainAndItsItemsTakeTheNewObject)
{
    SourceWorld world;
    WorldCamera camera(world);
    ASSERT_EQ(world.item->ReloadSource(false), S_OK);
    ASSERT_EQ(camera.Entry().m_state, 1);
    const ComPtr<IStandinControl> first = ControlOf(camera.Held(ExtSourceEntry::kEngineObject));
    ASSERT_TRUE(first);
    EXPECT_EQ(world.EngineObject().Get(), first.Get());

    ASSERT_EQ(camera.source.SetProperty(L"refresh", L"", 255), S_OK);
    EXPECT_EQ(camera.Entry().m_state, 1);
    const ComPtr<IStandinControl> again = ControlOf(camera.Held(ExtSourceEntry::kEngineObject));
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), first.Get());
    EXPECT_EQ(world.EngineObject().Get(), again.Get());
    CString state;
    EXPECT_EQ(camera.source.PropertyCall(L"prop:activestate", state, 1, 255), S_OK);
    EXPECT_EQ(state, L"active");

    // A setting the capture graph is made from takes effect: the graph is built
    // anew for the new engine object.
    const ComPtr<IStandinControl> oldGraph = ControlOf(camera.Held(ExtSourceEntry::kCaptureGraph));
    const ComPtr<IStandinControl> oldObject = ControlOf(camera.Held(ExtSourceEntry::kEngineObject));
    ASSERT_TRUE(oldGraph);
    EXPECT_EQ(StandinDocumentValue(oldGraph.Get(), -1, L"target\\video\\extsync"), L"<missing>");
    ASSERT_EQ(camera.source.SetProperty(L"prop:LiveClockSync", L"2", 255), S_OK);
    EXPECT_EQ(camera.Entry().m_state, 1);
    const ComPtr<IStandinControl> graph = ControlOf(camera.Held(ExtSourceEntry::kCaptureGraph));
    ASSERT_TRUE(graph);
    EXPECT_NE(graph.Get(), oldGraph.Get());
    EXPECT_EQ(StandinDocumentValue(graph.Get(), -1, L"target\\video\\extsync"), L"1");
    EXPECT_NE(ControlOf(camera.Held(ExtSourceEntry::kEngineObject)).Get(), oldObject.Get());
    EXPECT_EQ(world.EngineObject().Get(), ControlOf(camera.Held(ExtSourceEntry::kEngineObject)).Get());
}

TEST_F(SourceSetters, SmartCameraAndLiveSourceTakeTheLastValueOfEachName)
{
    SourceWorld world;
    WorldCamera camera(world);
    CVideoSource& source = *world.source;
    ASSERT_EQ(world.item->ReloadSource(false), S_OK);
    source.m_keySmartCamConfig = L"q:3&e:5&foo:1";
    source.m_keyRsSmartCamConfig = L"s:1&s:2";
    camera.CaptureGraphWithNode(L"Effect:TriDefSmartCam", L"IKsPropertySet");
    const ComPtr<IGraphBuilderEngine> capture = camera.CaptureGraphWithNode(L"Live:VideoSource", L"ILiveSourceExtension");
    ASSERT_TRUE(capture);
    ASSERT_EQ(source.ApplyTriDefSmartCam(), S_OK);
    ASSERT_EQ(source.ApplyLiveSourceExt(), S_OK);
    std::vector<CString> values;
    for (const CString& line : Matching(JournalOf(NodeOf(capture.Get(), L"Effect:TriDefSmartCam").Get()), L"KsSet("))
        values.push_back(line.Mid(line.ReverseFind(L':') + 2).TrimRight(L")"));
    EXPECT_EQ(values, (std::vector<CString>{L"3", L"0", L"5", L"0"}));
    EXPECT_EQ(Matching(JournalOf(NodeOf(capture.Get(), L"Live:VideoSource").Get()), L"LiveSource"),
              std::vector<CString>{L"LiveSourceExt.SetValue(2)"});
    source.Disconnect();
    EXPECT_EQ(source.ApplyTriDefSmartCam(), E_POINTER);  // no effect: no property set
}

TEST_F(SourceSetters, ItemsReadyWorksOnce)
{
    SourceWorld world;
    EXPECT_EQ(world.source->NotifyItemsReady(), S_OK);
    EXPECT_EQ(world.source->NotifyItemsReady(), S_FALSE);
}

// A format block shorter than its header gives no field; a full one gives them all.
TEST_F(SourceSetters, DeviceFormatIsReadOnlyFromWholeHeadersAndAFailedSaveKeepsTheOldState)
{
    SourceWorld world;
    WorldCamera camera(world, L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
    CVideoSource& source = *world.source;
    const CString& id = camera.id;
    ASSERT_EQ(world.item->ReloadSource(false), S_OK);
    camera.CaptureGraphWithNode(L"Live:VideoCapturePin", L"IAMStreamConfig");
    const ComPtr<IGraphBuilderEngine> capture = camera.CaptureGraphWithNode(L"Live:VideoSource", L"IPersistStream,IAMCameraControl");
    ASSERT_TRUE(capture);
    world.dlg.m_scenes.m_global.m_cameras.erase(id);  // a camera the presentation does not remember
    EXPECT_EQ(source.SaveDeviceFormatAndSettings(), S_OK);  // no record: none is made
    EXPECT_EQ(world.dlg.m_scenes.m_global.m_cameras.count(id), 0u);

    CVideoPlaceGlobalCam& record = world.dlg.m_scenes.m_global.m_cameras[id];
    record.m_vPersist = L"old";
    auto pin = NodeOf(capture.Get(), L"Live:VideoCapturePin");
    auto filter = NodeOf(capture.Get(), L"Live:VideoSource");
    ScriptStandin(pin.Get(), L"format", L"video2:1280,720,333333,{32595559-0000-0010-8000-00AA00389B71},5,100");
    ScriptStandin(filter.Get(), L"hr:PersistSave", L"0x80004005");
    ScriptStandin(filter.Get(), L"camera:0", L"4,2");
    ASSERT_EQ(source.SaveDeviceFormatAndSettings(), S_OK);
    EXPECT_EQ(record.m_width, 0);
    EXPECT_EQ(record.m_frameTime, 0);
    EXPECT_EQ(record.m_videoInterlaceFlags, 0u);
    EXPECT_EQ(record.m_vPersist, CString(L"old"));
    EXPECT_EQ(record.m_camCtrl, CString(L"0,4,2"));

    ScriptStandin(pin.Get(), L"format", L"video2:1280,720,333333,{32595559-0000-0010-8000-00AA00389B71},5");
    ScriptStandin(filter.Get(), L"hr:PersistSave", L"0");
    ScriptStandin(filter.Get(), L"persist", L"AB");
    ASSERT_EQ(source.SaveDeviceFormatAndSettings(), S_OK);
    EXPECT_EQ(record.m_width, 1280);
    EXPECT_EQ(record.m_height, 720);
    EXPECT_EQ(record.m_frameTime, 333333);
    EXPECT_EQ(record.m_videoInterlaceFlags, 5u);
    EXPECT_NE(record.m_vPersist, CString(L"old"));
    EXPECT_FALSE(record.m_vPersist.IsEmpty());
}

TEST(GameExceptionList, ImagesMatchWholeNamesAndFoldersMatchInAnyCase)
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const CString insideWindows = FormatString(L"%s\\SYSTEM32\\app.exe", windows);
    struct Case {
        const wchar_t* entry;
        const wchar_t* path;
        int renderFix;
    };
    const Case cases[] = {
        {L"img=game.exe", L"c:\\games\\x\\game.exe", 2},
        {L"img=x\\game.exe", L"C:\\Games\\X\\Game.exe", 2},
        {L"img=ame.exe", L"c:\\games\\x\\game.exe", 1},
        {L"folder=%WINDIR%\\System32\\", insideWindows, 2},
        {L"folder=%windir%\\system32", L"c:\\games\\x\\game.exe", 1},
        {L"dllloaded= kernel32.dll ", L"c:\\any.exe", 2},
        {L"other=game.exe", L"c:\\games\\x\\game.exe", 1},
    };
    for (const Case& c : cases) {
        CKeyValueNode document;
        int position = 0;
        const CString text = FormatString(L"doc={Options={renderfix=1,clwndfilter=a},ExceptionList={%s{renderfix=2}}}", c.entry);
        ASSERT_EQ(document.Parse(text, position), S_OK) << c.entry;
        GameCaptureOptions options;
        GetGameExceptionList(c.path, options, document);
        EXPECT_EQ(options.renderFix, c.renderFix) << c.entry << " " << c.path;
        EXPECT_EQ(options.windowFilter, CString(L"a"));
    }
}

} // namespace
