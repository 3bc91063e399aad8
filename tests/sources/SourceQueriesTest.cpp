#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/PropertyTable.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

const wchar_t kCameraPath[] = L"@device:pnp:\\\\?\\usb#vid_0001&pid_0002#cam";

// A camera source of a main window. Started, it connects as at start-up: its
// connection starts the device graph into the main window's table of shared
// devices and takes that entry's capture graph, whose nodes a test lists
// ("node:<name>" = interfaces). Not started, it has no graph, and 'graph' is a
// stand-in graph of its own.
struct Camera {
    explicit Camera(bool started = true)
    {
        EXPECT_EQ(CreateVideoSource(source), S_OK);
        source->m_type = kSourceDevice;
        source->m_item = kCameraPath;
        source->m_owner = &dlg;
        if (!started) {
            graph.CreateInstance(CLSID_GraphBuilderEngine);
            return;
        }
        EXPECT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        EXPECT_EQ(source->Connect(), S_OK);
        CString id;
        source->MakeObjectId(id);
        dlg.m_preloadedSources[id].m_objects[ExtSourceEntry::kCaptureGraph].As(graph);
        EXPECT_TRUE(graph);
        if (graph) ControlOf(graph)->ClearJournal();
    }
    // The node's record, for its script and journal (the graph makes the node now).
    ComPtr<IStandinControl> Node(const wchar_t* name, const wchar_t* interfaces)
    {
        ScriptStandin(ControlOf(graph), CString(L"node:") + name, interfaces);
        ComPtr<IUnknown> node;
        graph->GetNode(BStr(name), node.Put());
        return ControlOf(node);
    }
    HRESULT Get(const wchar_t* name, CString& value) { return source->PropertyCall(name, value, 1, 20); }
    CString Get(const wchar_t* name)
    {
        CString value;
        EXPECT_EQ(Get(name, value), S_OK) << testing::PrintToString(CString(name));
        return value;
    }
    HRESULT Set(const wchar_t* name, const wchar_t* value) { return source->SetProperty(name, value, 20); }
    CVideoPlaceGlobalCam& Settings() { return *source->GetDeviceSettings(); }

    CCorvixMavrenDlg dlg;
    ComPtr<CVideoSource> source;
    ComPtr<IGraphBuilderEngine> graph;
};

std::vector<CString> Journal(IStandinControl* control)
{
    std::vector<CString> lines = JournalOf(control);
    std::erase_if(lines, [](const CString& line) { return line.Find(L"Node(") == 0; });
    return lines;
}

using SourceQueries = StandinTest;

TEST_F(SourceQueries, RememberedDeviceSettings)
{
    Camera camera(false);
    struct Case {
        const wchar_t* name;
        const wchar_t* set;
        HRESULT setResult;
        const wchar_t* read;
    } cases[] = {
        {L"global:frametime", L"5", S_OK, L"100000"},
        {L"global:frametime", L"333333", S_OK, L"333333"},
        {L"global:width", L" -1280px", S_OK, L"-1280"},
        {L"global:interlaceflags", L"4294967295", S_OK, L"4294967295"},
        {L"global:subtype", L"{30323449-0000-0010-8000-00AA00389B71}", S_OK, L"{30323449-0000-0010-8000-00AA00389B71}"},
        {L"global:xbarroute2", L"1,,0", S_OK, L"1,,0"},
        {L"global:camerror", L"x", E_INVALIDARG, L"unavailable"},  // no preloaded device object
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera.Set(c.name, c.set), c.setResult) << testing::PrintToString(CString(c.name));
        EXPECT_EQ(camera.Get(c.name), c.read) << testing::PrintToString(CString(c.name));
    }
    // A device whose graph would not build: its entry keeps what the start reported.
    ASSERT_EQ(camera.dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"hr:Build"), BStr(L"0x80004005"));
    camera.source->Connect();
    EXPECT_EQ(camera.Get(L"prop:activestate"), L"not_present");
    EXPECT_EQ(camera.Get(L"global:camerror"), L"graphinit:-2147467259");
    EXPECT_EQ(camera.Get(L"global:camerror2"), L"");
    {
        ScopedLock lock(camera.dlg.m_preloadedSourceLock);
        CString id;
        camera.source->MakeObjectId(id);
        camera.dlg.m_preloadedSources[id].m_errorText = L"device lost";
    }
    EXPECT_EQ(camera.Get(L"global:camerror2"), L"device lost");
    EXPECT_TRUE(FAILED(camera.Set(L"global:subtype", L"not a guid")));  // the conversion's code
    EXPECT_EQ(camera.Get(L"global:subtype"), L"{30323449-0000-0010-8000-00AA00389B71}");
    CString value;
    EXPECT_EQ(camera.Get(L"global:nosuch", value), kPropertyNotFound);

    camera.source->m_type = kSourceMediaFile;  // not a device
    EXPECT_EQ(camera.Get(L"global:width", value), E_UNEXPECTED);
}

TEST_F(SourceQueries, ItemListAndMixerSize)
{
    Camera camera(false);
    camera.dlg.m_settings.m_renderWidth = 1920, camera.dlg.m_settings.m_renderHeight = 1080;
    ComPtr<CVideoItem> first, second;
    CreateVideoItem(first);
    CreateVideoItem(second);
    first->m_id = GUID{0x11, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    second->m_id = GUID{0x22, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    first->AttachSource(camera.source);
    second->AttachSource(camera.source);
    EXPECT_EQ(camera.Get(L"itemlist"), L"{00000011-0000-0000-0000-000000000001},{00000022-0000-0000-0000-000000000002}");
    EXPECT_EQ(camera.Get(L"mixerresolution"), L"1920,1080");
    EXPECT_EQ(camera.Set(L"itemlist", L""), E_INVALIDARG);
}

TEST_F(SourceQueries, ContentAndDeviceProbes)
{
    Camera camera(false);
    EXPECT_EQ(camera.Get(L"checkrealsenseavailable"), L"0");
    StandinRegistry()->ScriptNext(BStr(L"realsense"), BStr(CString(L"load:") + kCameraPath), BStr(L"1"));
    EXPECT_EQ(camera.Get(L"checkrealsenseavailable"), L"1");  // the depth camera's filter takes the device
    StandinRegistry()->ScriptNext(BStr(L"devhelper"), BStr(L"answer"), BStr(L"app.exe"));
    EXPECT_EQ(camera.Get(L"utils:detectcamactiveprocess"), L"app.exe");
    EXPECT_EQ(Journal(FindStandin(L"devhelper")), std::vector<CString>{CString(L"FindAudioDevice(") + kCameraPath + L")"});
    CString value;
    EXPECT_EQ(camera.Set(L"utils:detectcamactiveprocess", L""), E_NOTIMPL);
    EXPECT_EQ(camera.Get(L"FileInfo", value), E_NOTIMPL);  // devices are no files
    EXPECT_EQ(camera.Get(L"BrowserRenderPID"), L"0");      // no page
    EXPECT_EQ(camera.Set(L"BrowserRenderPID", L"1"), E_INVALIDARG);

    camera.source->m_type = kSourceMediaFile;
    camera.source->m_item = L"c:\\clips\\a.mp4";
    EXPECT_EQ(camera.Get(L"checkrealsenseavailable"), L"0");
    EXPECT_EQ(camera.Get(L"utils:detectassocaud", value), E_UNEXPECTED);  // probes ask live devices only
    StandinRegistry()->ScriptNext(BStr(L"fileinfo"), BStr(L"answer"), BStr(L"duration:10"));
    EXPECT_EQ(camera.Get(L"FileInfo"), L"duration:10");
    EXPECT_EQ(Journal(FindStandin(L"fileinfo")), std::vector<CString>{L"GetFileInformation(c:\\clips\\a.mp4)"});
    StandinRegistry()->ScriptNext(BStr(L"fileinfo"), BStr(L"hr:GetFileInformation"), BStr(L"0x80070002"));
    EXPECT_EQ(camera.Get(L"FileInfo", value), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<IRenderEngineObject> page;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"p\" type=\"cef\" />"), nullptr, page.Put()), S_OK);
    ASSERT_EQ(page.As(camera.source->m_pageBrowser), S_OK);
    ScriptStandin(ControlOf(camera.source->m_pageBrowser.Get()), L"renderpid", L"4242");
    EXPECT_EQ(camera.Get(L"BrowserRenderPID"), L"4242");
}

TEST_F(SourceQueries, FrameStatisticsOfTheEngineObject)
{
    Camera camera(false);
    CString value;
    EXPECT_EQ(camera.Get(L"stats:frames", value), E_UNEXPECTED);  // no engine object
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(engine->CreateObject(BStr(L"<object type=\"video\" id=\"cam\"/>"), nullptr, camera.source->m_engineObject.Put()),
              S_OK);
    ScriptStandin(ControlOf(camera.source->m_engineObject), L"answer:stats\\frames", L"8589934592");
    EXPECT_EQ(camera.Get(L"stats:frames"), L"8589934592");
    EXPECT_EQ(camera.Set(L"stats:frames", L"1"), E_INVALIDARG);
    EXPECT_EQ(camera.Get(L"stats:other", value), kPropertyNotFound);
}

TEST_F(SourceQueries, SyncListNamesTheOtherGroupsOfTheScenesOfTheSource)
{
    ComPtr<CVideoPlaceConfig> scene;
    CVideoPlaceConfig::CreateInstance(scene);
    ComPtr<CVideoSync> own(new CVideoSync), other(new CVideoSync), silent(new CVideoSync);
    own->m_id = GUID{0xA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    other->m_id = GUID{0xB, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    silent->m_id = GUID{0xC, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
    struct Shown {
        CVideoSync* group;
        bool syncable;
        const wchar_t* name;
    } shown[] = {{own, true, L"this"}, {other, true, L"clip B"}, {own, true, L"same group"}, {silent, false, L"not syncable"}};
    std::vector<ComPtr<CVideoItem>> items;
    for (const Shown& s : shown) {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        item->GetSource()->m_syncGroup.Join(s.group);
        item->GetSource()->m_positionTracking = s.syncable;
        item->GetSource()->CVideoSourcePlace::m_name = s.name;
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        items.push_back(item);
    }
    CVideoSource& source = *items[0]->GetSource();
    CString xml;
    ASSERT_EQ(source.PropertyCall(L"sync:list", xml, 1, 20), S_OK);
    EXPECT_NE(xml.Find(L"<objects>"), -1) << testing::PrintToString(xml);
    EXPECT_NE(xml.Find(L"<sync id=\"{0000000B-0000-0000-0000-000000000002}\" owner=\"clip B\""), -1);
    EXPECT_EQ(xml.Find(L"{0000000A"), -1);  // its own group, though another source shares it
    EXPECT_EQ(xml.Find(L"{0000000C"), -1);  // a source that cannot sync
    CString count;
    EXPECT_EQ(source.PropertyCall(L"sync:count", count, 1, 20), S_OK);
    EXPECT_EQ(count, L"2");
    EXPECT_EQ(items[3]->GetSource()->PropertyCall(L"sync:syncable", count, 1, 20), S_OK);
    EXPECT_EQ(count, L"0");
    items.clear();  // the sources leave their groups as they go
    EXPECT_TRUE(scene->m_items.size() == 4 && other->GetCount() == 1);
    scene->m_items.clear();
    EXPECT_EQ(other->GetCount(), 0u);
}

TEST_F(SourceQueries, SyncStateFollowsTheGraphs)
{
    Camera camera(false);
    EXPECT_EQ(camera.Get(L"sync:state"), L"stopped");  // its own group, which it has not entered
    // A graph of its own, as a media file plays in its group.
    camera.source->SetSourceGraph(camera.graph.Get());
    ComPtr<CVideoSync> group(new CVideoSync);
    camera.source->m_syncGroup.Join(group);
    ScriptStandin(ControlOf(camera.graph), L"answer:state\\state", L"running");
    EXPECT_EQ(camera.Get(L"sync:state"), L"running");
    EXPECT_EQ(camera.Set(L"sync:state", L"running"), S_FALSE);
    EXPECT_EQ(camera.Set(L"sync:state", L"paused"), E_INVALIDARG);
    EXPECT_EQ(camera.Set(L"sync:duration", L"5"), E_INVALIDARG);
    EXPECT_EQ(camera.Set(L"sync:state", L"stopped"), S_OK);
    EXPECT_EQ(Journal(ControlOf(camera.graph)).back(), L"SetParameter(state\\state, paused)");
}

TEST_F(SourceQueries, CrossbarRoutesReachTheDeviceSettings)
{
    Camera camera;
    auto crossbar = camera.Node(L"Live:VideoCrossbar1", L"IAMCrossbar");
    ScriptStandin(crossbar, L"crossbar", L"3,4");

    EXPECT_EQ(camera.Set(L"IAMCrossbar_1:route:2", L"0"), S_OK);
    EXPECT_EQ(camera.Settings().m_xbarRoute1, L",,0");
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:route:0:3"), L"hr=0");
    EXPECT_EQ(camera.Get(L"global:xbarroute1"), L"3,,0");
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:route:0:9"), L"hr=2147942487");  // the device's refusal is in the text
    EXPECT_EQ(Journal(crossbar), (std::vector<CString>{L"Route(2, 0)", L"Route(0, 3)", L"Route(0, 9)"}));

    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:pincounts"), L"output=3,input=4");
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:routedto:2"), L"hr=0,input=0");
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:pininfo_input:1"), L"hr=0,related=1,type=2");
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:pininfo_output:1"), L"hr=0,related=1,type=4096");
    CString value;
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:canroute:1", value), E_INVALIDARG);
    EXPECT_EQ(camera.Set(L"IAMCrossbar_1:pincounts", L""), E_INVALIDARG);
    EXPECT_EQ(camera.Get(L"IAMCrossbar_1:unknown", value), kPropertyNotFound);
    EXPECT_EQ(camera.Get(L"IAMCrossbar_2:pincounts", value), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));  // no such node
}

TEST_F(SourceQueries, ANameWithAFreeTailArrivesEscapedInTheChangeEvent)
{
    Camera camera;
    ScriptStandin(camera.Node(L"Live:VideoCrossbar1", L"IAMCrossbar"), L"crossbar", L"2,2");
    ComPtr<CVideoItem> item;
    CreateVideoItem(item);
    item->m_id = GUID{0x33, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
    item->AttachSource(camera.source);
    ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    item->AddEventHandler(page, BStr(L"f"), L"");

    // The pin number is read up to the quote; the rest of the name is the caller's.
    EXPECT_EQ(item->PropertySet(L"IAMCrossbar_1:route:1');alert('x", L"0", 255), S_OK);
    std::vector<CString> runs;
    for (const CString& line : JournalOf(ControlOf(page->m_page)))
        if (line.Find(L"ExecuteScriptInFrame(") == 0) runs.push_back(line);
    EXPECT_EQ(runs, std::vector<CString>{L"ExecuteScriptInFrame(OnEvent('itempropchange', "
                                         L"'{00000033-0000-0000-0000-000000000003}', "
                                         L"'IAMCrossbar_1:route:1\\');alert(\\'x', '', '');, f)"});
    EXPECT_EQ(camera.Settings().m_xbarRoute1, L",0");
}

TEST_F(SourceQueries, CameraControlAndPictureValues)
{
    Camera camera;
    auto node = camera.Node(L"Live:VideoSource", L"IAMCameraControl,IAMVideoProcAmp");
    ScriptStandin(node, L"camera-range:3", L"-10,10,1,0,3");
    ScriptStandin(node, L"procamp:0", L"128,2");

    EXPECT_EQ(camera.Get(L"IAMCameraControl:range:3"), L"hr=0,min=-10,max=10,delta=1,default=0,caps=3");
    EXPECT_EQ(camera.Get(L"IAMCameraControl:range:4"), L"hr=2147943568,min=0,max=0,delta=0,default=0,caps=0");
    EXPECT_EQ(camera.Set(L"IAMCameraControl:range:3", L"1"), E_INVALIDARG);
    EXPECT_EQ(camera.Set(L"IAMCameraControl:value:3", L"5,2"), S_OK);
    EXPECT_EQ(camera.Set(L"IAMCameraControl:value:4", L"-7"), S_OK);
    EXPECT_EQ(camera.Set(L"IAMCameraControl:value:4", L""), E_INVALIDARG);
    EXPECT_EQ(camera.Get(L"IAMCameraControl:value:3"), L"5,2");
    EXPECT_EQ(camera.Get(L"IAMVideoProcAmp:value:0"), L"128,2");
    EXPECT_EQ(Journal(node), (std::vector<CString>{L"CameraControl.Set(3, 5, 2)", L"CameraControl.Set(4, -7, 0)"}));

    CString value;
    camera.source->Disconnect();
    EXPECT_EQ(camera.Get(L"IAMVideoProcAmp:value:0", value), E_INVALIDARG);  // no graph
}

TEST_F(SourceQueries, ExtensionUnitsAnswerThroughTheFirstUnitThatKnowsTheSet)
{
    Camera camera;
    auto node = camera.Node(L"Live:VideoSource", L"IKsControl,IKsTopologyInfo");
    ScriptStandin(node, L"ksnodes", L"other,unit,unit");
    const wchar_t* name = L"LiveSrcExt:{6DB4DA8D-7A6A-4F1A-9E0B-1D5C5B0E0A11}:5";
    EXPECT_EQ(camera.Set(name, L"42"), S_OK);
    EXPECT_EQ(camera.Get(name), L"42");
    EXPECT_EQ(Journal(node), (std::vector<CString>{
                                 L"KsProperty(support, {6DB4DA8D-7A6A-4F1A-9E0B-1D5C5B0E0A11}, 0, 1)",
                                 L"KsProperty(set, {6DB4DA8D-7A6A-4F1A-9E0B-1D5C5B0E0A11}, 5, 1, 42)",
                                 L"KsProperty(support, {6DB4DA8D-7A6A-4F1A-9E0B-1D5C5B0E0A11}, 0, 1)",
                                 L"KsProperty(get, {6DB4DA8D-7A6A-4F1A-9E0B-1D5C5B0E0A11}, 5, 1)"}));
    CString value;
    EXPECT_EQ(camera.Get(L"LiveSrcExt:{6DB4DA8D-7A6A-4F1A-9E0B-1D5C5B0E0A11}", value), E_INVALIDARG);
    EXPECT_TRUE(FAILED(camera.Get(L"LiveSrcExt:bad:5", value)));
    ScriptStandin(node, L"ksnodes", L"unit,other");
    EXPECT_EQ(camera.Get(L"LiveSrcExt:{00000000-0000-0000-0000-000000000001}:1", value), S_OK);  // the unit answers
    ScriptStandin(node, L"ksnodes", L"other");
    EXPECT_EQ(camera.Get(name, value), E_FAIL);
}

TEST_F(SourceQueries, StreamFormatsListTheVideoCapabilities)
{
    Camera camera;
    auto pin = camera.Node(L"Live:VideoCapturePin", L"IAMStreamConfig");
    ScriptStandin(pin, L"caps",
                  L"video:640,480,333333,{32595559-0000-0010-8000-00AA00389B71};audio;"
                  L"video2:1920,1080,166666,{3231564E-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(camera.Get(L"LiveSrcFormats"),
              L"width:640,height:480,frametime:333333,subtype:{32595559-0000-0010-8000-00AA00389B71}|"
              L"width:1920,height:1080,frametime:166666,subtype:{3231564E-0000-0010-8000-00AA00389B71}");
    ScriptStandin(pin, L"caps", L"audio;audio");
    EXPECT_EQ(camera.Get(L"LiveSrcFormats"), L"");
    EXPECT_EQ(camera.Set(L"LiveSrcFormats", L""), E_NOTIMPL);
    camera.source->m_type = kSourceMediaFile;
    CString value;
    EXPECT_EQ(camera.Get(L"LiveSrcFormats", value), E_UNEXPECTED);
}

TEST_F(SourceQueries, CaptureCardBlocks)
{
    Camera camera;
    auto node = camera.Node(L"Live:VideoSource", L"ICaptureCardHandle,ICaptureCardInfo");
    ScriptStandin(node, L"device", L"7");
    ScriptStandin(node, L"devinfo", L"Card One|3|1|4318|1|2|3|1|0");
    EXPECT_EQ(camera.Get(L"elgato:devname"), L"Card One");
    EXPECT_EQ(camera.Get(L"elgato:devcaps"), L"type:3,bustype:pci,vid:4318,pid:1,subvid:2,subpid:3,raw:1,compressed:0");
    ScriptStandin(node, L"devinfo", L"Card Two|1|0|10|11|0|0|0|1");
    EXPECT_EQ(camera.Get(L"elgato:devcaps"), L"type:1,bustype:usb2,vid:10,pid:11,raw:0,compressed:1");
    EXPECT_EQ(Journal(node), (std::vector<CString>(3, L"GetDeviceInfo(7)")));
    CString value;
    EXPECT_EQ(camera.Get(L"elgatoactualdelay", value), E_NOINTERFACE);
    EXPECT_EQ(camera.Get(L"elgato:other", value), kPropertyNotFound);
}

TEST_F(SourceQueries, DeviceDialogsFallBackToTheGraphsOwnPages)
{
    Camera camera;
    EXPECT_EQ(camera.Get(L"dlgsupported:Live:VideoSource"), L"0");
    ScriptStandin(ControlOf(camera.graph), L"hr:PropertyCall", L"0x80004001");
    EXPECT_EQ(camera.Get(L"dlgsupported:Live:VideoSource"), L"2147500033");
    EXPECT_EQ(Journal(ControlOf(camera.graph)),
              (std::vector<CString>{L"GetNode(video_isolation_graph)", L"PropertyCall(Live:VideoSource, null, 0)",
                                    L"GetNode(video_isolation_graph)", L"PropertyCall(Live:VideoSource, null, 0)"}));
    // Disconnected, the camera asks the graph the main window keeps for the device.
    camera.source->Disconnect();
    EXPECT_EQ(camera.Get(L"dlgsupported:Live:VideoSource"), L"2147500033");
    Camera unstarted(false);
    CString value;
    EXPECT_EQ(unstarted.Get(L"dlgsupported:Live:VideoSource", value), E_UNEXPECTED);
}

} // namespace
