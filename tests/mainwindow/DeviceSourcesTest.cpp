// Preloaded device and external sources: engine objects, capture graphs, the slow
// guard, the camera-capture helper and the HD PVR encoder of a device graph.
#include "mainwindow/CorvixMavrenDlg.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixPreloadedSourceIsoloate.h"
#include "mainwindow/MainDlgTesting.h"
#include "model/VideoSourcePlace.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "sources/HdPvrEncoder.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr wchar_t kCamera[] = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam";
constexpr wchar_t kIsolatedCamera[] =
    L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{3403512D-FE5D-4D68-B053-E86D662E4D58}";
constexpr wchar_t kClassicHdPvr[] = L"@device:pnp:\\\\?\\usb#vid_2040&pid_4900#pvr";
constexpr HRESULT kDumpNotReady = 0x00040267;

class DeviceSources : public StandinTest {
protected:
    DeviceSources() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"devices")) {}
    void SetUp() override
    {
        ASSERT_EQ(S_OK, dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER));
        devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"Camera", kCamera)});
    }
    void TearDown() override
    {
        dlg.m_preloadedSources.clear();
        StandinTest::TearDown();
    }
    static void ScriptGraphs(const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(key), BStr(value));
    }
    HRESULT Start(uint32_t type, const wchar_t* item, ExtSourceEntry& entry)
    {
        settings.m_type = type;
        settings.m_item = item;
        entry.m_kind = settings.GetSourceKind();
        return dlg.StartDeviceSource(L"obj-key", entry, settings);
    }

    FakeSystemDeviceEnum devices;
    CCorvixMavrenDlg dlg;
    CVideoSourcePlace settings;
};

TEST_F(DeviceSources, ExternalSourcesReadTheirDescriptionAndTheProducersState)
{
    ScratchFolder folder;
    struct Case {
        const char* description;
        HRESULT result;
        uint8_t state;
        const wchar_t* pipe;  // null: no engine object
    } cases[] = {
        {"<configuration id=\"cam1\" server=\".\"><app imagename=\"no-such-producer.exe\"/>"
         "<event nosignaltimeout=\"750\"/></configuration>",
         1, 3, L"\\\\.\\pipe\\CorvixMavren_ext_cam1"},
        {"<configuration id=\"cam1\" server=\".\"><app imagename=\"test_mainwindow.exe\"/></configuration>", 1, 0,
         L"\\\\.\\pipe\\CorvixMavren_ext_cam1"},
        {"<configuration server=\".\"/>", E_INVALIDARG, 0, nullptr},
        // A name past the system's limit of pipe names is refused, as separators are.
        {"<configuration id=\"x\" server=\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"/>",
         E_INVALIDARG, 0, nullptr},
        {"<configuration id=\"a\\b\" server=\".\"/>", E_INVALIDARG, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        StandinRegistry()->Reset();
        const CString file = folder.File(L"source.cmx");
        WriteFileBytes(file, c.description);
        ExtSourceEntry entry;
        EXPECT_EQ(Start(1, file, entry), c.result);
        EXPECT_EQ(entry.m_externalState, c.state);
        const auto object = FindStandin(L"object");
        EXPECT_EQ(bool(object), c.pipe != nullptr);
        if (c.pipe) {
            EXPECT_EQ(StandinDocumentValue(object.Get(), 0, L"data\\filename"), c.pipe);
        }
        EXPECT_EQ(FindStandin(L"graph"), nullptr);
    }
}

TEST_F(DeviceSources, AnH264DeviceIsShownDirectlyAndTheGraphRuns)
{
    ScriptGraphs(L"streams", L"1");
    ScriptGraphs(L"pin:0", L"{34363248-0000-0010-8000-00AA00389B71}");
    ExtSourceEntry entry;
    ASSERT_EQ(Start(2, kCamera, entry), S_OK);
    const auto graph = FindStandin(L"graph");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), -1, L"target\\video\\trydirect"), L"1");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), -1, L"videostream\\native"), L"1");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), -1, L"params\\event\\enable"), L"0");  // the dialog has no window
    EXPECT_EQ(StandinDocumentValue(FindStandin(L"object").Get(), 0, L"event\\Msg"), L"1035");
    EXPECT_TRUE(entry.m_objects[ExtSourceEntry::kCaptureGraph]);
    EXPECT_TRUE(entry.m_errorText.IsEmpty());
}

// The scenes' items and the preloaded entries they share, as the sync settles them.
class PreloadedSync : public DeviceSources {
protected:
    void SetUp() override
    {
        DeviceSources::SetUp();
        ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(2), S_OK);
    }
    void TearDown() override
    {
        for (const ComPtr<CVideoPlaceConfig>& scene : dlg.m_scenes.m_scenes) scene->m_items.clear();
        DeviceSources::TearDown();
    }
    CVideoPlaceConfig& Scene(int index) { return **std::next(dlg.m_scenes.m_scenes.begin(), index); }
    ComPtr<CVideoItem> ShowCamera(CVideoPlaceConfig& scene, uint32_t type = 2, const wchar_t* path = kCamera)
    {
        ComPtr<CVideoItem> item;
        ComPtr<CVideoSource> source;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        EXPECT_EQ(CreateVideoSource(source), S_OK);
        source->m_owner = &dlg;
        source->m_type = type;
        source->m_item = path;
        scene.m_items.push_back(item);
        item->BindOwnerFromSource(&scene);
        item->AttachSource(source.Get());
        return item;
    }
    CString CameraId()
    {
        CVideoSourcePlace camera;
        camera.m_type = 2;
        camera.m_item = kCamera;
        CString id;
        camera.MakeObjectId(id);
        return id;
    }
};

TEST_F(PreloadedSync, ScenesShareOneCameraUntilNoneShowsItAndItsRecordFollowsRememberCams)
{
    for (int remember : {0, 1}) {
        SCOPED_TRACE(remember);
        dlg.m_pages.rememberCameras = remember;
        dlg.m_scenes.m_global.m_cameras.clear();
        ShowCamera(Scene(0));
        ShowCamera(Scene(1));
        dlg.SyncPreloadedSources();
        ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
        EXPECT_EQ(dlg.m_preloadedSources.begin()->first, CameraId());
        EXPECT_EQ(dlg.m_scenes.m_global.m_cameras.count(CameraId()), 1u);
        const ComPtr<IStandinControl> graph =
            ControlOf(dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph].Get());
        ASSERT_TRUE(graph);

        Scene(0).m_items.clear();
        dlg.SyncPreloadedSources();
        EXPECT_EQ(dlg.m_preloadedSources.size(), 1u);
        EXPECT_EQ(graph->IsAlive(), S_OK);
        Scene(1).m_items.clear();
        dlg.SyncPreloadedSources();
        EXPECT_TRUE(dlg.m_preloadedSources.empty());
        EXPECT_EQ(graph->IsAlive(), S_FALSE);
        // The record of a camera no scene shows stays only while cameras are remembered.
        EXPECT_EQ(dlg.m_scenes.m_global.m_cameras.count(CameraId()), size_t(remember));
    }
}

// A device whose item an HTML dialog works on is not restarted, but it is
// retried once the dialog lets go.
TEST_F(PreloadedSync, ADeviceAttachedToADialogIsRetriedAfterItDetaches)
{
    const ComPtr<CVideoItem> item = ShowCamera(Scene(0));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    ExtSourceEntry& entry = dlg.m_preloadedSources.begin()->second;
    entry.m_state = 0;
    item->m_updateLock = 1;
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 0);
    EXPECT_TRUE(dlg.m_preloadPending);
    item->m_updateLock = 0;
    dlg.SyncPreloadedSources();
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 1);
    EXPECT_FALSE(dlg.m_preloadPending);
}

// A camera that does not start waits in state 0; the retry timer starts it once
// it can, and then nothing is pending.
TEST_F(PreloadedSync, TheRetryTimerRestartsACameraThatFailedToStart)
{
    ScriptGraphs(L"hr:Configure", L"0x80004005");
    ScriptGraphs(L"hr:Build", L"0x80004005");
    ShowCamera(Scene(0));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 0);
    EXPECT_TRUE(dlg.m_preloadPending);

    StandinRegistry()->Reset();  // the device works again
    dlg.OnTimer(102);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 1);
    EXPECT_FALSE(dlg.m_preloadPending);
}

// Removing any item re-checks the shared sources: a camera that waits starts then.
TEST_F(PreloadedSync, ARemovalStartsACameraThatWaits)
{
    ScriptGraphs(L"hr:Configure", L"0x80004005");
    ScriptGraphs(L"hr:Build", L"0x80004005");
    ShowCamera(Scene(0));
    const ComPtr<CVideoItem> picture = ShowCamera(Scene(0), 4, L"c:\\pictures\\logo.png");
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    ASSERT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 0);
    ASSERT_TRUE(dlg.m_preloadPending);

    StandinRegistry()->Reset();  // the device works again
    Scene(0).RemoveItemAndRefresh(picture.Get());
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 1);
    EXPECT_FALSE(dlg.m_preloadPending);
}

// A running camera, with nothing waiting, follows the scenes as they change: an
// item removed keeps it while another scene shows it, and deleting the last
// scene that shows it lets the device go.
TEST_F(PreloadedSync, ACameraGoesWithTheLastSceneThatShowsIt)
{
    const ComPtr<CVideoItem> first = ShowCamera(Scene(0));
    ShowCamera(Scene(1));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    ASSERT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 1);
    ASSERT_FALSE(dlg.m_preloadPending);
    const ComPtr<IStandinControl> graph =
        ControlOf(dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph].Get());
    ASSERT_TRUE(graph);

    Scene(0).RemoveItemAndRefresh(first.Get());
    EXPECT_EQ(dlg.m_preloadedSources.size(), 1u);
    EXPECT_EQ(graph->IsAlive(), S_OK);

    ASSERT_EQ(dlg.Call(L"deletepreset", L"1", 20), S_OK);
    EXPECT_TRUE(dlg.m_preloadedSources.empty());
    EXPECT_EQ(graph->IsAlive(), S_FALSE);
}

// A rebuild gives a running camera's graph its new document in place; a graph
// that does not take it is dropped and the camera preloaded anew.
TEST_F(PreloadedSync, ARebuildReconfiguresARunningCameraOrStartsItAnew)
{
    ScriptGraphs(L"node:Effect:KRStreamCorr0", L"IKRFilterProp");
    ScriptGraphs(L"node:Live:VideoSource", L"ILiveSourceExtension");
    ShowCamera(Scene(0))->GetSource()->m_keyRsSmartCamConfig = L"s:2";
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    ComPtr<IUnknown> first = dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph];
    ASSERT_TRUE(first);
    ComPtr<IStandinControl> graph = ControlOf(first.Get());
    graph->ClearJournal();
    ComPtr<IUnknown> timestamps;
    ASSERT_EQ(graph->FindObject(BStr(L"node:Effect:KRStreamCorr0"), timestamps.Put()), S_OK);
    ControlOf(timestamps.Get())->ClearJournal();
    ComPtr<IUnknown> filter;
    ASSERT_EQ(graph->FindObject(BStr(L"node:Live:VideoSource"), filter.Put()), S_OK);
    ControlOf(filter.Get())->ClearJournal();
    dlg.SyncPreloadedSources(1);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph].Get(), first.Get());
    // The new document's pins choose the time-stamp mode again.
    std::vector<CString> modes;
    for (const CString& line : JournalOf(ControlOf(timestamps.Get()).Get()))
        if (StringStartsWith(line, L"SetFlags(")) modes.push_back(line);
    EXPECT_EQ(modes, std::vector<CString>{L"SetFlags(0x400000)"});
    // The device's extension settings reach its live video filter again.
    EXPECT_EQ(JournalOf(ControlOf(filter.Get()).Get()), std::vector<CString>{L"LiveSourceExt.SetValue(2)"});
    std::vector<CString> steps;
    for (const CString& line : JournalOf(graph.Get()))
        if (line.Left(13) == L"SetParameter(" || line.Left(8) == L"Rebuild(") steps.push_back(line.Left(34));
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), L"SetParameter(state\\state, stopped)");
    EXPECT_EQ(steps[1].Left(8), L"Rebuild(");
    EXPECT_EQ(steps.back(), L"SetParameter(state\\state, running)");

    // A failed rebuild lets the old graph go before the camera is opened again.
    ASSERT_EQ(ScriptStandin(graph.Get(), L"hr:Rebuild", L"0x80004005"), S_OK);
    first.Reset();
    timestamps.Reset();
    filter.Reset();
    graph.Reset();
    ScratchFolder folder;
    const CString lines = folder.File(L"journal.txt");
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", lines);
    dlg.SyncPreloadedSources(1);
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", nullptr);
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    // The new graph may take the old one's freed address: the journal tells them apart.
    EXPECT_TRUE(dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph]);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 1);
    const std::string written = ReadFileBytes(lines);
    const size_t released = written.find("graph: Released()"), built = written.find("graph: Build(");
    ASSERT_NE(released, std::string::npos) << written;
    EXPECT_LT(released, built) << written;
}

// A camera that starts without a signal waits in state 2 with its items showing
// "no_signal"; the retry timer tries it again and it runs once the signal is there.
TEST_F(PreloadedSync, ACameraWithoutSignalIsRetriedByTheTimer)
{
    ScriptGraphs(L"answer:source\\hwdump", L"0");
    const ComPtr<CVideoItem> item = ShowCamera(Scene(0));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 2);
    EXPECT_TRUE(dlg.m_preloadPending);

    // The hardware dump is ready now.
    const ComPtr<IStandinControl> capture =
        ControlOf(dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph].Get());
    ASSERT_TRUE(capture);
    ASSERT_EQ(ScriptStandin(capture.Get(), L"answer:source\\hwdump", L"7"), S_OK);
    dlg.OnTimer(102);
    EXPECT_EQ(dlg.m_preloadedSources.begin()->second.m_state, 1);
    EXPECT_FALSE(dlg.m_preloadPending);
}

// The capture-device watchdog (timer 105) on a shown camera.
class DeviceWatchdog : public PreloadedSync {
protected:
    static void ScriptNodes(const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(L"node"), BStr(key), BStr(value));
    }
    LONG GraphCount()
    {
        LONG count = 0;
        StandinRegistry()->GetCount(BStr(L"graph"), &count);
        return count;
    }
    IUnknown* CaptureGraph() { return dlg.m_preloadedSources.begin()->second.m_objects[ExtSourceEntry::kCaptureGraph].Get(); }
    static size_t CountLine(IStandinControl* control, const wchar_t* line)
    {
        const std::vector<CString> lines = JournalOf(control);
        return size_t(std::count(lines.begin(), lines.end(), CString(line)));
    }
};

TEST_F(DeviceWatchdog, AChangedInputResolutionRebuildsTheGraphOnceForWhatTheCardSends)
{
    ScriptGraphs(L"node:Live:VideoSource", L"IKsPropertySet");
    ScriptGraphs(L"node:Live:VideoCapturePin", L"IPin");
    ScriptNodes(L"connection", L"video");
    ScriptNodes(L"connection-size", L"1280,720");
    ScriptNodes(L"ksget:{1BD55918-BAF5-4781-8D76-E0A0A5E1D2B8}:0", L"2 1920 1080");  // what the card receives
    const ComPtr<CVideoItem> item = ShowCamera(Scene(0));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    const ComPtr<IStandinControl> first = ControlOf(CaptureGraph());
    ASSERT_TRUE(first);
    const LONG graphs = GraphCount();

    // A device that no scene shows is not looked at.
    Scene(0).m_items.clear();
    dlg.OnTimer(105);
    EXPECT_EQ(GraphCount(), graphs);
    EXPECT_EQ(first->IsAlive(), S_OK);
    Scene(0).m_items.push_back(item);

    first->ClearJournal();
    dlg.OnTimer(105);
    EXPECT_EQ(CountLine(first.Get(), L"SetParameter(state\\state, stopped)"), 1u);
    ASSERT_EQ(GraphCount(), graphs + 1);
    const ExtSourceEntry& entry = dlg.m_preloadedSources.begin()->second;
    EXPECT_EQ(entry.m_state, 1);
    EXPECT_FALSE(dlg.m_preloadPending);
    const ComPtr<IStandinControl> rebuilt = ControlOf(CaptureGraph());
    ASSERT_NE(rebuilt.Get(), first.Get());
    EXPECT_EQ(StandinDocumentValue(rebuilt.Get(), -1, L"source\\videocx"), L"1920");
    EXPECT_EQ(StandinDocumentValue(rebuilt.Get(), -1, L"source\\videocy"), L"1080");

    // The rebuilt graph captures what the card sends: nothing changes any more.
    ScriptNodes(L"connection-size", L"1920,1080");
    ComPtr<IUnknown> pin;
    if (rebuilt->FindObject(BStr(L"node:Live:VideoCapturePin"), pin.Put()) == S_OK)
        ScriptStandin(ControlOf(pin.Get()).Get(), L"connection-size", L"1920,1080");
    dlg.OnTimer(105);
    EXPECT_EQ(GraphCount(), graphs + 1);
    EXPECT_EQ(rebuilt->IsAlive(), S_OK);
}

// A camera whose first start was slow is built again once the watchdog drops
// its graph, and the device's settings go into its remembered record first.
TEST_F(DeviceWatchdog, ADroppedGraphOfASlowCameraIsBuiltAgain)
{
    ScriptGraphs(L"node:Live:VideoSource", L"IKsPropertySet,IAMCameraControl");
    ScriptGraphs(L"node:Live:VideoCapturePin", L"IPin");
    ScriptNodes(L"connection", L"video");
    ScriptNodes(L"connection-size", L"1280,720");
    ScriptNodes(L"ksget:{1BD55918-BAF5-4781-8D76-E0A0A5E1D2B8}:0", L"2 1920 1080");
    ShowCamera(Scene(0));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    const CString id = dlg.m_preloadedSources.begin()->first;
    dlg.m_preloadedSources.begin()->second.m_slow = true;  // as a first start over 5 s leaves it
    const ComPtr<IUnknown> first(CaptureGraph());
    dlg.m_scenes.m_global.m_cameras[id].m_camCtrl = L"stale";

    dlg.OnTimer(105);
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    const ExtSourceEntry& rebuilt = dlg.m_preloadedSources.begin()->second;
    EXPECT_FALSE(rebuilt.m_slow);
    EXPECT_EQ(rebuilt.m_state, 1);
    ASSERT_TRUE(CaptureGraph());
    EXPECT_NE(CaptureGraph(), first.Get());
    EXPECT_NE(dlg.m_scenes.m_global.m_cameras[id].m_camCtrl, L"stale");
}

TEST_F(DeviceWatchdog, AnAudioRendererThatDriftsTooFarRestartsTheGraph)
{
    ScriptGraphs(L"node:Render:AudioRenderer", L"IAMAudioRendererStats");
    ShowCamera(Scene(0));
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    const ComPtr<IStandinControl> graph = ControlOf(CaptureGraph());
    ComPtr<IUnknown> renderer;
    ASSERT_EQ(static_cast<IGraphBuilderEngine*>(CaptureGraph())->GetNode(BStr(L"Render:AudioRenderer"), renderer.Put()),
              S_OK);
    struct Case {
        const wchar_t* statistic;  // first and second value of statistic 3
        size_t restarts;
    } cases[] = {{L"2000,0", 0}, {L"-2000,9000", 0}, {L"2001,0", 1}, {L"-2500,0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statistic);
        ASSERT_EQ(ScriptStandin(ControlOf(renderer.Get()).Get(), L"stat:3", c.statistic), S_OK);
        graph->ClearJournal();
        dlg.OnTimer(105);
        EXPECT_EQ(CountLine(graph.Get(), L"SetParameter(state\\state, stopped)"), c.restarts);
        EXPECT_EQ(CountLine(graph.Get(), L"SetParameter(state\\state, running)"), c.restarts);
        EXPECT_EQ(graph->IsAlive(), S_OK);
    }
}

// An external source whose connection was let go connects again; until it
// reports that it runs, the retry keeps watching it.
TEST_F(PreloadedSync, AnExternalSourceWithoutItsConnectionConnectsAgain)
{
    ScratchFolder folder;
    const CString file = folder.File(L"source.cmx");
    WriteFileBytes(file, "<configuration id=\"cam1\" server=\".\"><app imagename=\"no-such-producer.exe\"/></configuration>");
    ShowCamera(Scene(0), 1, file);
    dlg.SyncPreloadedSources();
    ASSERT_EQ(dlg.m_preloadedSources.size(), 1u);
    ExtSourceEntry& entry = dlg.m_preloadedSources.begin()->second;
    ASSERT_EQ(entry.m_kind, L"extsrc");
    const ComPtr<IStandinControl> connection = ControlOf(entry.m_objects[ExtSourceEntry::kEngineObject].Get());
    ASSERT_TRUE(connection);

    dlg.StartExternalSource();  // connected: nothing to do
    EXPECT_EQ(ControlOf(entry.m_objects[ExtSourceEntry::kEngineObject].Get()).Get(), connection.Get());

    entry.m_objects[ExtSourceEntry::kEngineObject].Reset();
    entry.m_state = 1;
    dlg.m_preloadPending = false;
    dlg.StartExternalSource();
    const ComPtr<IStandinControl> again = ControlOf(entry.m_objects[ExtSourceEntry::kEngineObject].Get());
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), connection.Get());
    EXPECT_EQ(StandinDocumentValue(again.Get(), 0, L"data\\filename"), L"\\\\.\\pipe\\CorvixMavren_ext_cam1");
    EXPECT_EQ(entry.m_state, 3);  // its producer does not run
    EXPECT_TRUE(dlg.m_preloadPending);
}

TEST_F(DeviceSources, AHardwareDumpOfZeroIsNotReadyAndLeavesTheGraphStopped)
{
    ScriptGraphs(L"answer:source\\hwdump", L"0");
    ExtSourceEntry entry;
    EXPECT_EQ(Start(2, kCamera, entry), kDumpNotReady);
    EXPECT_EQ(entry.m_dumpText, L"0");
    for (const CString& line : JournalOf(FindStandin(L"graph").Get())) EXPECT_EQ(line.Find(L"running"), -1) << line;
}

// A capture graph that will not run, on its first start (a new graph) and on a
// later one (the graph kept): the start goes on to the graph's own run error and
// answers E_FAIL.
TEST_F(DeviceSources, AGraphThatWillNotRunIsReportedWithItsRunError)
{
    constexpr wchar_t kRefused[] = L"0x8007001F";
    ScriptGraphs(L"hr:SetParameter:state\\state", kRefused);
    ScriptGraphs(L"answer:state\\runerror", L"no signal");
    ExtSourceEntry entry;
    EXPECT_EQ(Start(2, kCamera, entry), E_FAIL);
    EXPECT_TRUE(entry.m_objects[ExtSourceEntry::kCaptureGraph]);
    EXPECT_EQ(entry.m_statusText, L"graphrun:no signal");

    // The kept graph runs now, stops, and then refuses again with another error.
    const auto graph = FindStandin(L"graph");
    ScriptStandin(graph, L"hr:SetParameter:state\\state", L"0");
    ScriptStandin(graph, L"answer:state\\runerror", L"");
    entry.m_statusText = L"old";
    EXPECT_EQ(Start(2, kCamera, entry), S_OK);
    EXPECT_EQ(entry.m_statusText, L"old");
    ComPtr<IGraphBuilderEngine> capture;
    ASSERT_EQ(entry.m_objects[ExtSourceEntry::kCaptureGraph]->QueryInterface(__uuidof(IGraphBuilderEngine),
                                                                              capture.PutVoid()),
              S_OK);
    ASSERT_EQ(capture->SetParameter(BStr(L"state\\state"), BStr(L"stopped")), S_OK);
    ScriptStandin(graph, L"hr:SetParameter:state\\state", kRefused);
    ScriptStandin(graph, L"answer:state\\runerror", L"device busy");
    EXPECT_EQ(Start(2, kCamera, entry), E_FAIL);
    EXPECT_EQ(entry.m_statusText, L"graphrun:device busy");
}

// A start that took over 5 s and left the device not ready is not tried again
// while the device stays present; one that made it ready is.
TEST_F(DeviceSources, ASlowStartThatFailedIsNotRetriedWhileTheDeviceStaysPresent)
{
    ScriptGraphs(L"builddelay", L"5001");
    ExtSourceEntry ready;
    EXPECT_EQ(Start(2, kCamera, ready), S_OK);
    EXPECT_FALSE(ready.m_slow);

    StandinRegistry()->Reset();
    ScriptGraphs(L"builddelay", L"5001");
    ScriptGraphs(L"answer:source\\hwdump", L"0");
    ExtSourceEntry entry;
    EXPECT_EQ(Start(2, kCamera, entry), kDumpNotReady);
    EXPECT_TRUE(entry.m_slow);
    StandinRegistry()->Reset();
    EXPECT_EQ(Start(2, kCamera, entry), 1);
    EXPECT_EQ(FindStandin(L"graph"), nullptr);
    // Once the device was gone, it is tried again (its graph still waits for the dump).
    devices.SetDevices(kCategoryVideoInput, {});
    EXPECT_EQ(Start(2, kCamera, entry), kDumpNotReady);
    EXPECT_FALSE(entry.m_slow);
}

class CaptureHelper : public DeviceSources {
protected:
    void SetUp() override
    {
        DeviceSources::SetUp();
        SetEnvironmentVariableW(L"CORVIX_CAM_JOURNAL", journal);
        dlg.m_captureHelperStartWait = 3000;
    }
    void TearDown() override
    {
        DeviceSources::TearDown();
        SetEnvironmentVariableW(L"CORVIX_CAM_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"CORVIX_CAM_MODE", nullptr);
    }
    std::vector<CString> Journal() const
    {
        std::vector<CString> lines;
        SplitToVector(lines, FromUtf8(ReadFileBytes(journal).c_str()), L'\n');
        return lines;
    }
    // True when the helper whose pid the journal holds has ended.
    bool HelperEnded() const
    {
        for (const CString& line : Journal())
            if (StringStartsWith(line, L"pid ")) {
                HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(ParseULong(line.Mid(4))));
                if (!process) return true;
                const bool ended = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
                CloseHandle(process);
                return ended;
            }
        return false;
    }
    ScratchFolder folder;
    CString journal = folder.File(L"helper.txt");
};

TEST_F(CaptureHelper, ADeviceCapturedApartBindsTheHelpersGraphUntilItsEntryGoes)
{
    ExtSourceEntry& entry = dlg.m_preloadedSources[L"obj-key"];
    ASSERT_EQ(Start(2, kIsolatedCamera, entry), S_OK);
    auto* isolation = static_cast<CCorvixPreloadedSourceIsoloate*>(entry.m_objects[ExtSourceEntry::kIsolation].Get());
    ASSERT_NE(isolation, nullptr);
    const auto graph = FindStandin(L"graph");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), -1, L"source\\videodev"),
              FormatString(L"CorvixMavrenCamCap_%s_VIDEO", isolation->m_runId));
    EXPECT_EQ(StandinDocumentValue(graph.Get(), -1, L"source\\videoclsid"), L"{65014ED9-3651-483A-94AA-0DDDE28B6154}");
    ComPtr<IUnknown> bound;
    EXPECT_EQ(graph->FindObject(BStr(L"bound:video_isolation_graph"), bound.Put()), S_OK);
    EXPECT_TRUE(bound);
    bound.Reset();
    const std::vector<CString> lines = Journal();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], FormatString(L"args %s %s", kIsolatedCamera, isolation->m_runId));

    dlg.m_preloadedSources.clear();
    EXPECT_TRUE(HelperEnded());
    const std::vector<CString> after = Journal();
    EXPECT_NE(std::find(after.begin(), after.end(), CString(L"stopped")), after.end());
}

TEST_F(CaptureHelper, AHelperThatNeverSignalsFailsTheStartAndIsEnded)
{
    struct Case {
        const wchar_t* mode;
        HRESULT result;
    } cases[] = {{L"exit", E_FAIL}, {L"silent", HRESULT_FROM_WIN32(ERROR_TIMEOUT)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DeleteFileW(journal);
        SetEnvironmentVariableW(L"CORVIX_CAM_MODE", c.mode);
        ExtSourceEntry entry;
        EXPECT_EQ(Start(2, kIsolatedCamera, entry), c.result);
        EXPECT_FALSE(entry.m_objects[ExtSourceEntry::kIsolation]);
        EXPECT_TRUE(HelperEnded());
    }
}

class HdPvrEncoder : public DeviceSources {
protected:
    static ComPtr<IUnknown> Encoder(const wchar_t* mode, const wchar_t* audio = L"1 256000 48000")
    {
        ComPtr<IGraphBuilderEngine> graph;
        graph.CreateInstance(CLSID_GraphBuilderEngine);
        ScriptStandin(ControlOf(graph.Get()).Get(), L"node:Live:HwVideoEncoder", L"IBaseFilter,IKsPropertySet");
        ComPtr<IUnknown> node;
        graph->GetNode(BStr(L"Live:HwVideoEncoder"), node.Put());
        ScriptStandin(ControlOf(node.Get()).Get(), L"encoder", mode);
        ScriptStandin(ControlOf(node.Get()).Get(), L"enc:0x38383004", audio);
        return node;
    }
    // The device list is empty and the next graphs hold an encoder node whose
    // script starts with these entries.
    void ScriptEncoderGraphs(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> script)
    {
        devices.SetDevices(kCategoryVideoInput, {});
        ScriptGraphs(L"node:Live:HwVideoEncoder", L"IBaseFilter,IKsPropertySet");
        for (const auto& [key, value] : script) StandinRegistry()->ScriptNext(BStr(L"node"), BStr(key), BStr(value));
    }
    static ComPtr<IUnknown> EncoderOf(const ExtSourceEntry& entry, ExtSourceEntry::ObjectRole graph)
    {
        ComPtr<IUnknown> node;
        if (entry.m_objects[graph])
            ControlOf(entry.m_objects[graph].Get())->FindObject(BStr(L"node:Live:HwVideoEncoder"), node.Put());
        return node;
    }
    static std::vector<CString> Writes(IUnknown* node)
    {
        std::vector<CString> writes;
        for (const CString& line : JournalOf(ControlOf(node).Get()))
            if (StringStartsWith(line, L"EncoderSet(")) writes.push_back(line);
        return writes;
    }
};

// A graph that failed after its encoder was prepared gives the encoder its
// saved settings back before the next build replaces it.
TEST_F(HdPvrEncoder, TheBuilderRestoresTheEncoderOfTheFailedGraphItReplaces)
{
    ScriptEncoderGraphs({{L"encoder", L"1"}, {L"enc:0x38383004", L"2 128000 44100"}});
    ScriptGraphs(L"hr:Build", L"0x80004005");
    ExtSourceEntry entry;
    EXPECT_EQ(Start(2, kClassicHdPvr, entry), E_FAIL);
    EXPECT_TRUE(entry.m_encoderPrepared);
    const ComPtr<IUnknown> encoder = EncoderOf(entry, ExtSourceEntry::kFailedGraph);
    ASSERT_TRUE(encoder);
    ControlOf(encoder.Get())->ClearJournal();

    Start(2, kClassicHdPvr, entry);
    const std::vector<CString> writes = Writes(encoder.Get());
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), L"EncoderSet(0x38383004, 36: 2 128000 44100)");
}

// Destroying the window turns camera sharing off, gives every prepared encoder
// its settings back and tells the last change of a ready presentation once.
TEST_F(HdPvrEncoder, DestructionEndsSharingRestoresEncodersAndTellsTheLastChange)
{
    for (const uint32_t options : {0u, CCorvixMavrenDlg::kNotifyNoPresentationChange}) {
        SCOPED_TRACE(options);
        int told = 0;  // outlives the window, which tells it as it goes
        auto window = std::make_unique<CCorvixMavrenDlg>(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry,
                                                         TestChannel(L"destroyed"));
        window->SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
        window->m_notificationOptions = options;
        window->m_presentationReady = 1;

        ComPtr<IGraphBuilderEngine> graph;
        ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
        ScriptStandin(ControlOf(graph.Get()).Get(), L"node:Live:HwVideoEncoder", L"IBaseFilter,IKsPropertySet");
        ScriptStandin(ControlOf(graph.Get()).Get(), L"node:Effect:KRVideoGrab", L"");
        ComPtr<IUnknown> encoder, grab;
        ASSERT_EQ(graph->GetNode(BStr(L"Live:HwVideoEncoder"), encoder.Put()), S_OK);
        ScriptStandin(ControlOf(encoder.Get()).Get(), L"encoder", L"1");
        ScriptStandin(ControlOf(encoder.Get()).Get(), L"enc:0x38383004", L"2 128000 44100");
        ASSERT_EQ(graph->GetNode(BStr(L"Effect:KRVideoGrab"), grab.Put()), S_OK);
        ExtSourceEntry& entry = window->m_preloadedSources[L"obj-moniker-pvr"];
        entry.m_objectId = L"obj-moniker-pvr";
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = graph;
        entry.m_objects[ExtSourceEntry::kGrabEffect] = grab;
        ASSERT_EQ(PrepareHdPvrEncoder(encoder.Get(), entry.m_encoderSettings), 1);
        entry.m_encoderPrepared = true;
        ControlOf(encoder.Get())->ClearJournal();

        window.reset();
        EXPECT_EQ(told, options ? 0 : 1);
        const std::vector<CString> grabbed = JournalOf(ControlOf(grab.Get()).Get());
        EXPECT_NE(std::find(grabbed.begin(), grabbed.end(), CString(L"SetIntParameter(enable, 0)")), grabbed.end());
        const std::vector<CString> writes = Writes(encoder.Get());
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), L"EncoderSet(0x38383004, 36: 2 128000 44100)");
    }
}

// The studio's parameters follow a prepare whatever it answered; a failed
// prepare leaves the entry unprepared, so no settings it never saved are restored.
TEST_F(HdPvrEncoder, TheStudiosParametersFollowEvenAFailedPrepare)
{
    // "refuse": table entries at sub-index 5 only.
    ScriptEncoderGraphs({{L"encoder", L"refuse"}, {L"hr:EncoderGet", L"0x80004005"}});
    ExtSourceEntry entry;
    Start(2, kClassicHdPvr, entry);
    EXPECT_FALSE(entry.m_encoderPrepared);
    const ComPtr<IUnknown> encoder = EncoderOf(entry, ExtSourceEntry::kCaptureGraph);
    ASSERT_TRUE(encoder);
    EXPECT_EQ(Writes(encoder.Get()), (std::vector<CString>{
                                         L"EncoderSet(0x38384001, 28: 1)",  // refused: prepare stops at its first read
                                         L"EncoderSet(0x38382008, 76: 5 35 2 0 0 11000 0 0 0)",
                                         L"EncoderSet(0x38383004, 36: 1 256000 48000)",
                                         L"EncoderSet(0x3838400E, 28: 3)",
                                         L"EncoderSet(0x38384003, 28: 1)",
                                         L"EncoderSet(0x38384002, 28: 35)",
                                     }));
}

// A prepare that saved every setting and then failed a write (the product name;
// for an encoder refusing configuration, which saves no table, a video mode)
// leaves the entry prepared: the device gets its own settings back first, and
// one in configuration leaves it.
TEST_F(HdPvrEncoder, SettingsSavedBeforeAFailedWriteAreGivenBack)
{
    constexpr const wchar_t* kProductName = L"hr:EncoderSet:0x38381001";
    constexpr const wchar_t* kTable = L"hr:EncoderSet:0x38382008";
    const struct {
        const wchar_t* encoder;
        const wchar_t* failedWrite;
        const wchar_t* lastRestoreWrite;  // null: the restore stops at the refused command
    } cases[] = {
        {L"1", kProductName, L"EncoderSet(0x38384001, 28: 0)"},
        {L"refuse", kTable, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.failedWrite));
        const auto failure = [&](const wchar_t* write) { return write == c.failedWrite ? L"0x80004005" : L"0"; };
        ScriptEncoderGraphs({{L"encoder", c.encoder},
                             {L"enc:0x38383004", L"2 128000 44100"},
                             {kProductName, failure(kProductName)},
                             {kTable, failure(kTable)}});
        ExtSourceEntry entry;
        Start(2, kClassicHdPvr, entry);
        EXPECT_TRUE(entry.m_encoderPrepared);
        const ComPtr<IUnknown> encoder = EncoderOf(entry, ExtSourceEntry::kCaptureGraph);
        ASSERT_TRUE(encoder);
        ControlOf(encoder.Get())->ClearJournal();
        EXPECT_EQ(CVideoSource::UpdateHwEncoderPin(entry), c.lastRestoreWrite ? S_OK : E_FAIL);
        const std::vector<CString> writes = Writes(encoder.Get());
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), L"EncoderSet(0x38383004, 36: 2 128000 44100)");
        if (c.lastRestoreWrite) {
            EXPECT_EQ(writes.back(), c.lastRestoreWrite);
        }
    }
}

TEST_F(HdPvrEncoder, PrepareWritesTheIdentityAndTheModesInTableOrder)
{
    const ComPtr<IUnknown> encoder = Encoder(L"1");
    HdPvrSavedSettings saved;
    ASSERT_EQ(PrepareHdPvrEncoder(encoder.Get(), saved), 1);
    const std::vector<CString> writes = Writes(encoder.Get());
    EXPECT_NE(std::find(writes.begin(), writes.end(), CString(L"EncoderSet(0x38381001, 38: \"HD PVR Rocket\")")), writes.end());
    // Mode 15 follows mode 9, at sub-indices 5, 3, 2, 1.
    const auto nine = std::find(writes.begin(), writes.end(), CString(L"EncoderSet(0x38382008, 76: 1 9 9 1280 720 0 0 0 60)"));
    ASSERT_NE(nine, writes.end());
    EXPECT_EQ(*(nine + 1), L"EncoderSet(0x38382008, 76: 5 15 9 1920 1080 0 0 0 50)");
}

TEST_F(HdPvrEncoder, AnEncoderRefusingConfigurationGetsTheModesAtSubIndexFiveOnly)
{
    const ComPtr<IUnknown> encoder = Encoder(L"refuse");
    HdPvrSavedSettings saved;
    ASSERT_EQ(PrepareHdPvrEncoder(encoder.Get(), saved), 1);
    EXPECT_TRUE(saved.legacy);
    int modes = 0;
    for (const CString& write : Writes(encoder.Get())) {
        EXPECT_EQ(write.Find(L"0x38381001"), -1) << write;
        if (StringStartsWith(write, L"EncoderSet(0x38382008, 76: ")) {
            EXPECT_TRUE(StringStartsWith(write, L"EncoderSet(0x38382008, 76: 5 ")) << write;
            ++modes;
        }
    }
    EXPECT_EQ(modes, 20);
}

TEST_F(HdPvrEncoder, EachEntryRestoresItsOwnEncoder)
{
    // Two classic HD PVRs: each entry keeps what its own prepare saved.
    ScriptEncoderGraphs({});
    ExtSourceEntry first, second;
    ASSERT_EQ(Start(2, kClassicHdPvr, first), S_OK);
    const auto firstNode = FindStandin(L"node", -1);
    ASSERT_TRUE(firstNode);
    EXPECT_FALSE(first.m_encoderPrepared);  // the node spoke no encoder commands
    ScriptStandin(firstNode.Get(), L"encoder", L"1");
    ScriptStandin(firstNode.Get(), L"enc:0x38383004", L"2 128000 44100");
    ComPtr<IUnknown> encoderA;
    firstNode->FindObject(BStr(L"self"), encoderA.Put());
    HdPvrSavedSettings savedA, savedB;
    ASSERT_EQ(PrepareHdPvrEncoder(encoderA.Get(), savedA), 1);
    const ComPtr<IUnknown> encoderB = Encoder(L"1", L"3 192000 32000");
    ASSERT_EQ(PrepareHdPvrEncoder(encoderB.Get(), savedB), 1);
    ControlOf(encoderA.Get())->ClearJournal();
    ASSERT_EQ(ConfigureHdPvrRocket(encoderA.Get(), savedA), S_OK);
    const std::vector<CString> writes = Writes(encoderA.Get());
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), L"EncoderSet(0x38383004, 36: 2 128000 44100)");
    EXPECT_EQ(ConfigureHdPvrRocket(nullptr, savedA), E_POINTER);
    // A filter without the vendor's property set: a failure, nothing written.
    ComPtr<IGraphBuilderEngine> graph;
    ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    ScriptStandin(ControlOf(graph.Get()).Get(), L"node:Live:HwVideoEncoder", L"IBaseFilter");
    ComPtr<IUnknown> filter;
    ASSERT_EQ(graph->GetNode(BStr(L"Live:HwVideoEncoder"), filter.Put()), S_OK);
    EXPECT_EQ(ConfigureHdPvrRocket(filter.Get(), savedA), E_FAIL);
    EXPECT_TRUE(Writes(filter.Get()).empty());
}

} // namespace
