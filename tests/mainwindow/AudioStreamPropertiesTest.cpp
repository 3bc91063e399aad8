// The audio and stream groups through the control surface: stored values and
// their limits, the effect texts the mix graph's nodes receive, the sound-device
// rebuild, the outputs' sizes, counters and statistics, camera sharing and the
// device lists.
#include <winsock2.h>

#include <utility>

#include "common/FakeAudioEndpoints.h"
#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/StandinGraphs.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "interfaces/ElgatoCapture.h"
#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "mainwindow/PropertyFixture.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/KRMediaEnum.h"
#include "sources/VideoSource.h"

namespace {

class GroupProperties : public MainDlgPropertyFixture {
protected:
    GroupProperties() : MainDlgPropertyFixture(L"groups") {}
    static void ScriptNodes(const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(L"node"), BStr(key), BStr(value));
    }
};

// ---- Audio ----

TEST_F(GroupProperties, AudioValuesAreStoredWithinTheirLimits)
{
    struct Case {
        const wchar_t *name, *value, *readBack;
    };
    const Case cases[] = {
        {L"microphonedevcaplatency", L"0", L"100"},
        {L"microphonedevcaplatency", L"5000", L"1000"},
        {L"microphonedevcaplatency", L"2", L"2"},
        {L"micvolrange", L"50", L"100"},
        // The microphone's volume stays within the slider's range.
        {L"microphonevol", L"-5", L"0"},
        {L"microphonevol", L"250", L"100"},
        {L"micvolrange", L"200", L"200"},
        {L"microphonevol", L"250", L"200"},
        {L"microphonevol", L"150", L"150"},
        {L"spkvolrange", L"250", L"250"},
        {L"microphonedev", L"Mic,48000,2", L"Mic,48000,2"},
        {L"microphonedev", L"USB Mic", L"USB Mic,48000,2"},  // a name alone keeps the numbers
        {L"microphonedev", L"USB Mic,44100,0", L"USB Mic,44100"},
        {L"sounddev:2", L"<audio wasapi=\"b\"/>", L"<audio wasapi=\"b\"/>"},
        {L"sounddev", L"<audio wasapi=\"a\"/>", L"<audio wasapi=\"a\"/>"},  // index 0
        {L"meterswnd", L"4294967297", L"4294967297"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.name, c.value), S_OK) << c.name;
        EXPECT_EQ(Read(c.name), c.readBack) << c.name << " " << c.value;
    }
    EXPECT_EQ(dlg.m_audioOutputs[0], L"<audio wasapi=\"a\"/>");
    EXPECT_EQ(dlg.m_audioOutputs[2], L"<audio wasapi=\"b\"/>");
    CString value;
    EXPECT_EQ(Get(L"sounddev:3", value), E_INVALIDARG);
    EXPECT_EQ(Set(L"sounddev:3", L"x"), E_INVALIDARG);
    EXPECT_EQ(Set(L"sound_other", L"1"), E_NOTIMPL);
}

TEST_F(GroupProperties, EffectTextsReachTheirNodesOfTheMixGraph)
{
    dlg.m_audio.meters = ScriptedGraph({{L"Effect:KRAudioGain", L"IGraphNodeParameters"},
                                        {L"Effect:NoiseSuppression", L"INoiseSuppressionSettings"}});
    struct Case {
        const wchar_t *name, *node, *call;
    };
    const Case cases[] = {
        {L"microphonegain", L"Effect:KRAudioGain", L"SetConfiguration"},
        {L"sound_ns", L"Effect:NoiseSuppression", L"SetSettings"},
    };
    for (const Case& c : cases) {
        const CString text = FormatString(L"<configuration of=\"%s\" />", c.name);
        ASSERT_EQ(Set(c.name, text), S_OK) << c.name;
        EXPECT_EQ(Read(c.name), text);
        const ComPtr<IStandinControl> node = GraphNodeControl(dlg.m_audio.meters.Get(), c.node);
        const std::vector<CString> journal = JournalOf(node.Get());
        ASSERT_FALSE(journal.empty()) << c.node;
        EXPECT_EQ(journal.back().Left(int(wcslen(c.call))), c.call);
        EXPECT_EQ(StandinDocumentValue(node.Get(), -1, L"of"), c.name);
    }
    // A node the graph does not have: the text is kept all the same.
    EXPECT_EQ(Set(L"sounddsp", L"<configuration />"), S_OK);
    dlg.m_audio.meters = nullptr;
    EXPECT_EQ(Set(L"microphonegain", L"<configuration gain=\"2\" />", 10), S_OK);
    EXPECT_EQ(dlg.m_audio.gainConfiguration, L"<configuration gain=\"2\" />");
}

TEST_F(GroupProperties, MixDeviceEntriesFollowTheAudioButton)
{
    ASSERT_EQ(Set(L"microphonedev2", L"<devices><dev id=\"default\" level=\"0.5\" enable=\"1\"/>"
                                     L"<dev id=\"custom\" level=\"1\" enable=\"1\"/></devices>"),
              S_OK);
    const CString devices = Read(L"microphonedev2");
    EXPECT_EQ(devices.Left(8), L"<devices");
    // Below full access only the values of the same entries change.
    EXPECT_EQ(Set(L"microphonedev2", L"<devices><dev id=\"default\"/></devices>", 10), E_INVALIDARG);
    EXPECT_EQ(Read(L"microphonedev2"), devices);

    ASSERT_EQ(Set(L"showaudbtn", L"1"), S_OK);
    ASSERT_EQ(Set(L"capturespk", L"0"), S_OK);
    const std::vector<CKRAudioInputMixDev>& inputs = dlg.m_audio.inputs.m_devices;
    EXPECT_EQ(inputs[0].m_enable, 0);
    EXPECT_EQ(inputs[1].m_enable, 1);
    ASSERT_EQ(Set(L"audbtnspkdup", L"1"), S_OK);
    EXPECT_EQ(inputs[1].m_enable, 0);
    EXPECT_EQ(inputs[1].m_level, 0.5);
    EXPECT_EQ(Read(L"audbtnspkdup"), L"1");
}

// A window with one view showing a scene whose item's source is connected.
class SoundDevices : public GroupProperties {
protected:
    void SetUp() override
    {
        dlg.m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        dlg.m_scenes.EnsureSceneCount(1);
        CVideoPlaceConfig* scene = dlg.m_scenes.m_scenes.begin()->Get();
        CreateVideoItem(item);
        CreateVideoSource(source);
        source->m_owner = &dlg;
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        item->AttachSource(source.Get());
        ASSERT_EQ(dlg.LoadScene(0, 0, 0, 1), S_OK);
        ASSERT_EQ(source->m_useCount, 1);
    }
    void TearDown() override
    {
        item->AttachSource(nullptr);
        DestroyWindow(std::exchange(dlg.m_hWnd, nullptr));
        GroupProperties::TearDown();
    }
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
};

TEST_F(SoundDevices, OnlyANewTextRebuildsTheSourcesAndTheOptionUpdatesThemInPlace)
{
    dlg.m_audioOutputs[1] = L"<audio wasapi=\"a\"/>";
    // A release empties the source's page settings.
    source->SetPageSetting(L"mark", L"1");
    const auto released = [&] {
        CString mark;
        return !source->GetPageSetting(L"mark", mark);
    };
    EXPECT_EQ(Set(L"sounddev:1", L"<audio wasapi=\"a\"/>"), S_OK);
    EXPECT_FALSE(released());

    dlg.m_soundUpdate = 1;
    EXPECT_EQ(Set(L"sounddev:1", L"<audio wasapi=\"b\"/>"), S_OK);
    EXPECT_FALSE(released());
    EXPECT_EQ(dlg.m_audioOutputs[1], L"<audio wasapi=\"b\"/>");

    dlg.m_soundUpdate = 0;
    EXPECT_EQ(Set(L"sounddev:1", L"<audio wasapi=\"c\"/>"), S_OK);
    EXPECT_TRUE(released());
    EXPECT_EQ(source->m_useCount, 1);  // the view loaded its scene again
    EXPECT_EQ(dlg.m_views[0]->m_currentScene.Get(), dlg.m_scenes.m_scenes.begin()->Get());
}

// In place, the sources of the views' own items render to the new text too.
TEST_F(SoundDevices, InPlaceTheViewsOwnItemsTakeTheNewTarget)
{
    ComPtr<CVideoItem> overlay;
    ComPtr<CVideoSource> page;
    CreateVideoItem(overlay);
    CreateVideoSource(page);
    page->m_owner = &dlg;
    ASSERT_EQ(page->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    overlay->AttachSource(page.Get());
    CCorvixMavrenView& view = *dlg.m_views[0];
    view.m_overlayItem = overlay;
    const bool created = std::exchange(view.m_created, true);

    dlg.m_soundUpdate = 1;
    EXPECT_EQ(Set(L"sounddev", L"<audio wasapi=\"{speakers}\"/>"), S_OK);
    EXPECT_EQ(ReadGraphText(page->m_sourceGraph.Get(), L"target\\audio\\wasapi"), L"{speakers}");

    view.m_created = created;
    view.m_overlayItem.Reset();
    overlay->AttachSource(nullptr);
}

// ---- Streams ----

// An output view of that size, placement, kind and pad rectangle.
void Described(COutputChannel& output, int width, int height, const wchar_t* mode, int kind = 0, RECT pad = {})
{
    ComPtr<CCorvixStreamingOutput> view;
    ASSERT_EQ(CCorvixStreamingOutput::CreateInstance(view), S_OK);
    view->width = width;
    view->height = height;
    view->aspectMode = mode;
    view->kind = kind;
    view->pad = pad;
    output.outputView.Attach(view.Get());
}

TEST_F(GroupProperties, TheLargestOutputSizeOfARatio)
{
    CString value;
    EXPECT_EQ(Get(L"streamsmaxres:16,9", value), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(value, L"0,0");
    EXPECT_EQ(Get(L"streamsmaxres:16,0", value), E_INVALIDARG);

    Described(dlg.m_outputs.streams[L"a"], 1280, 720, L"LetterBox");
    Described(dlg.m_outputs.vcams[L"b"], 1000, 1000, L"crop");
    Described(dlg.m_outputs.streams[L"d"], 4000, 4000, L"crop", 1);  // another kind
    dlg.m_outputs.streams[L"e"];                                    // no view
    EXPECT_EQ(Get(L"streamsmaxres:16,9", value), S_OK);
    EXPECT_EQ(value, L"1778,1000");

    // Margins narrow the area when they leave one.
    Described(dlg.m_outputs.vcams[L"b"], 1000, 1000, L"pad", 3, {100, 0, 100, 0});
    EXPECT_EQ(Get(L"streamsmaxres:16,9", value), S_OK);
    EXPECT_EQ(value, L"1280,720");
    dlg.m_outputs.streams.clear();
    Described(dlg.m_outputs.vcams[L"b"], 1000, 1000, L"pad", 3, {600, 0, 600, 0});
    EXPECT_EQ(Get(L"streamsmaxres:1,1", value), S_OK);
    EXPECT_EQ(value, L"1000,1000");
}

TEST_F(GroupProperties, DroppedFramesAndStreamTimeOfAnOutputNamedInItsCase)
{
    ScriptNodes(L"dropped", L"3,97");
    dlg.m_outputs.streams[L"MyOutput"].graph = ScriptedGraph({{L"Effect:KRStreamCorrInfo", L"IAMDroppedFrames"}});
    ScriptNodes(L"written", L"123456789012");
    dlg.m_outputs.streams[L"Writer"].graph = ScriptedGraph({{L"FileWriter", L"IFileWriterInfo"}});
    dlg.m_outputs.streams[L"Timed"].graph = ScriptedGraph({});
    ScriptStandin(ControlOf(dlg.m_outputs.streams[L"Timed"].graph.Get()).Get(), L"answer:stats\\time2", L"5000000");

    struct Case {
        const wchar_t *name, *value;
    };
    const Case cases[] = {
        {L"tr:x|streamdrops:MyOutput", L"3,97"},
        {L"streamdrops:Writer", L"0,123456789012"},
        {L"streamdrops:myoutput", L""},  // names keep their case
        {L"streamdrops:Timed", L""},     // neither counter
        {L"streamtime:Timed", L"5000000"},
        {L"streamtime:MyOutput", L""},
        {L"streamtime:Nobody", L""},
    };
    for (const Case& c : cases) {
        CString value(L"old");
        EXPECT_EQ(Get(c.name, value, 10), S_OK) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    CString value;
    EXPECT_EQ(Get(L"streamdrops:MyOutput", value, 9), E_ACCESSDENIED);
}

TEST_F(GroupProperties, RecordingStatisticsOfEveryOutputWithAGraph)
{
    ScriptNodes(L"recstat", L"1,2,3");
    ScriptNodes(L"streamstat", L"<rtmp/>");
    ScriptNodes(L"dropped", L"4,5");
    COutputChannel& output = dlg.m_outputs.streams[L"Rec"];
    output.name = L"Rec";
    output.extraXml = L"<extra/>";
    output.graph = ScriptedGraph({{L"FileWriter", L"IFileWriterControl,IAMDroppedFrames"}});
    dlg.m_outputs.streams[L"Idle"].name = L"Idle";  // no graph
    EXPECT_EQ(Read(L"recstat"), L"<stat><channel name=\"Rec\">\r\n\t<stat video=\"1\" audio=\"2\" output=\"3\" "
                                L"frmdropped=\"4\" frmcoded=\"5\"/>\r\n\t<rtmp/>\r\n\t<extra/>\r\n</channel>\r\n</stat>");
}

TEST_F(GroupProperties, CameraSharingTakesTheFirstFreePortFrom2000)
{
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // Ports 2000 and 2001 taken; 2002 free as far as this test can tell.
    const auto bound = [](uint16_t port) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(s, 1);
        return s;
    };
    const SOCKET taken[] = {bound(2000), bound(2001)};
    const SOCKET probe = bound(2002);
    sockaddr_in probed{};
    int length = sizeof probed;
    const bool free2002 = getsockname(probe, reinterpret_cast<sockaddr*>(&probed), &length) == 0 && probed.sin_port;
    closesocket(probe);

    EXPECT_EQ(Read(L"camshare"), L"0");
    ASSERT_EQ(Set(L"camshare", L"1"), S_OK);
    ASSERT_TRUE(dlg.m_outputs.cameraShare);
    if (free2002) {
        EXPECT_EQ(dlg.m_outputs.cameraShare->Port(), 2002);
    }
    const CCamerasShare* server = dlg.m_outputs.cameraShare.get();
    EXPECT_EQ(Set(L"camshare", L"5"), S_OK);  // still on: the same server
    EXPECT_EQ(dlg.m_outputs.cameraShare.get(), server);
    EXPECT_EQ(Read(L"camshare"), L"1");
    EXPECT_EQ(Set(L"camshare", L"0"), S_OK);
    EXPECT_FALSE(dlg.m_outputs.cameraShare);
    for (SOCKET s : taken) closesocket(s);
    WSACleanup();
}

TEST_F(GroupProperties, DeviceListsOfACategoryAndOfTheAudioEndpoints)
{
    FakeSystemDeviceEnum devices;
    ASSERT_EQ(devices.Registration(), S_OK);
    devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"Zeta Cam", L"@device:pnp:zeta"),
                                             FakeDevice::Named(L"Alpha Cam", L"@device:pnp:alpha")});
    devices.SetDevices(kCategoryAudioInput, {FakeDevice::Named(L"Mic", L"@device:cm:mic")});

    const CString video = Read(L"dshowenum:VSRC");
    EXPECT_EQ(video, Read(L"dshowenum:vsrc"));
    EXPECT_EQ(video, Read(L"dshowenum:{860BB310-5D01-11D0-BD3B-00A0C911CE86}"));
    const int alpha = video.Find(L"@device:pnp:alpha"), capture = video.Find(L"clsid:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}"),
              zeta = video.Find(L"@device:pnp:zeta");
    EXPECT_TRUE(alpha >= 0 && alpha < capture && capture < zeta) << video.GetString();  // sorted by name
    EXPECT_EQ(video.Left(5), L"<list");
    const CString audio = Read(L"dshowenum:asrc");
    EXPECT_NE(audio.Find(L"@device:cm:mic"), -1);
    EXPECT_EQ(audio.Find(L"clsid:"), -1);
    CString value;
    EXPECT_TRUE(FAILED(Get(L"dshowenum:nothing", value)));

    // The play-out class lists its own devices, named by word or by class id.
    for (const wchar_t* name : {L"dshowenum:decklinkplayout", L"dshowenum:{DA5E1647-5D84-43EB-9075-8E52FC2A486C}"}) {
        StandinRegistry()->ScriptNext(BStr(L"decklink"), BStr(L"playout"), BStr(L"Out 1|@device:pnp:out1"));
        const CString playout = Read(name);
        EXPECT_NE(playout.Find(L"@device:pnp:out1"), -1) << name << L": " << playout.GetString();
        EXPECT_EQ(playout.Find(L"@device:pnp:alpha"), -1) << name;
    }

    FakeAudioEndpoints endpoints{SystemWaveFunctions()};
    ASSERT_EQ(endpoints.Registration(), S_OK);
    endpoints.SetEndpoints({{L"{0.0.1.00000000}.{endpoint}", eCapture, DEVICE_STATE_ACTIVE, L"Line In"}});
    const CString list = Read(L"wasapienum");
    EXPECT_EQ(list.Left(5), L"<list");
    EXPECT_NE(list.Find(L"{0.0.1.00000000}.{endpoint}"), -1);
    // Every endpoint says its default roles and its hardware, also when it is no default and has none.
    for (const wchar_t* attribute : {L"DefaultConsole=\"0\"", L"DefaultMultimedia=\"0\"",
                                     L"DefaultCommunication=\"0\"", L"InstanceId=\"\""})
        EXPECT_NE(list.Find(attribute), -1) << ToUtf8(attribute) << " in " << ToUtf8(list);
    endpoints.FailEnumeration(E_OUTOFMEMORY);
    EXPECT_EQ(Get(L"wasapienum", value), E_OUTOFMEMORY);
}

} // namespace
