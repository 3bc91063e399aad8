#include <windows.h>

#include <functional>

#include "common/AutomationWitness.h"
#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "interfaces/AudioMixer.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "sources/AudioGraphDocuments.h"
#include "sources/KRMediaEnum.h"

namespace {

const wchar_t kMicrophone[] = L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave:{M}";

// A main window on a message-only window, with the sound engine and one
// DirectShow microphone.
class MainDlgAudioGraphs : public StandinTest {
protected:
    MainDlgAudioGraphs() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"audio"))
    {
        dlg.m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // Start-up puts its one sound engine in both holders.
        dlg.m_audioCaptureProxy.CreateInstance(CLSID_SoundEngine, nullptr, CLSCTX_INPROC_SERVER);
        dlg.m_audioRenderProxy = dlg.m_audioCaptureProxy;
        devices.SetDevices(kCategoryAudioInput, {FakeDevice::Named(L"Mic", kMicrophone)});
        dlg.m_audio.graphControl = L"<graphcontrol />";
    }
    ~MainDlgAudioGraphs() override
    {
        dlg.ReleaseAudioGraphs();
        DestroyWindow(std::exchange(dlg.m_hWnd, nullptr));
    }
    // The graph stand-ins in creation order.
    ComPtr<IStandinControl> Graph(LONG index) { return FindStandin(L"graph", index); }
    CString Document(LONG graph, LONG index = -1)
    {
        BStr xml;
        if (auto control = Graph(graph)) control->GetDocument(index, xml.Put());
        return xml.ToString();
    }
    int CountPosts(LPARAM lParam)
    {
        int posts = 0;
        MSG message;
        while (PeekMessageW(&message, dlg.m_hWnd, CCorvixMavrenDlg::kMetersMessage, CCorvixMavrenDlg::kMetersMessage, PM_REMOVE))
            posts += message.lParam == lParam;
        return posts;
    }

    FakeSystemDeviceEnum devices;
    CCorvixMavrenDlg dlg;
};

TEST(AudioGraphDocuments, MetersDocumentPlacesTheEffectChainAndFormat)
{
    AudioGraphSettings settings;
    settings.graphControl = L"<graphcontrol />";
    settings.microphone = L"@device:cm:mic";
    settings.inputCount = 3;
    settings.noiseSuppression = settings.secondDsp = true;
    EXPECT_EQ(MetersGraphDocument(settings),
              L"<configure>\n\t<graphcontrol />\n\t<source type=\"live\" audiodev=\"@device:cm:mic\" />\n"
              L"\t<target type=\"graphsplitter\" />\n\t<videostream native=\"0\">\n\t\t<params />\n\t</videostream>\n"
              L"\t<audiostream native=\"0\" capturelatency=\"100\">\n"
              L"\t\t<effect id=\"KRVolumeMeter\" clsid=\"KRVolumeMeter\" />\n"
              L"\t\t<effect id=\"NoiseSuppression\" clsid=\"{614C7FC4-6177-4F35-BACB-29B666D3E451}\" />\n"
              L"\t\t<effect id=\"KRAudioGain\" clsid=\"{B1367E5A-7B46-44F8-B8DD-AEA973561E75}\" />\n"
              L"\t\t<effect id=\"KRAudioDSPSox\" clsid=\"{A6ED2CE2-935B-4765-B45B-13318AFDFFF8}\" />\n"
              L"\t\t<effect id=\"KRAudioDSP\" clsid=\"{61B5180C-CF9D-40C1-9E86-2FEA84879481}\" />\n"
              L"\t\t<effect id=\"KRFilterLoopbackMix0\" clsid=\"KRFilterLoopbackMix\" />\n"
              L"\t\t<effect id=\"KRFilterLoopbackMix1\" clsid=\"KRFilterLoopbackMix\" />\n"
              L"\t\t<effect id=\"KRFilterLoopbackMix2\" clsid=\"KRFilterLoopbackMix\" />\n"
              L"\t\t<params />\n\t</audiostream>\n\t<params>\n\t\t<event />\n\t</params>\n</configure>");

    settings.microphone.Empty();  // no microphone: the chain follows input 0
    settings.inputCount = 2;
    settings.noiseSuppression = settings.secondDsp = false;
    settings.sampleRate = 48000;
    const CString none = MetersGraphDocument(settings);
    EXPECT_NE(none.Find(L"<source type=\"live\" audioclsid=\"empty\" audioformat=\"48000/0\" />"), -1);
    const int loopback0 = none.Find(L"KRFilterLoopbackMix0"), gain = none.Find(L"KRAudioGain"),
              loopback1 = none.Find(L"KRFilterLoopbackMix1");
    EXPECT_TRUE(loopback0 < gain && gain < loopback1) << none.GetString();
    EXPECT_EQ(none.Find(L"NoiseSuppression"), -1);
    settings.inputCount = 0;
    EXPECT_EQ(MetersGraphDocument(settings).Find(L"KRAudioGain"), -1);  // nothing to process
}

TEST(AudioGraphDocuments, SplitAndMonitorDocuments)
{
    EXPECT_EQ(SplitGraphDocument(L"<gc />", L"chan", reinterpret_cast<HWND>(INT_PTR(-2))),
              L"<configure>\n\t<gc />\n\t<source type=\"graphsplitter\" />\n"
              L"\t<target type=\"file\" filetype=\"KRSplitProc\" file=\"chan\" />\n"
              L"\t<videostream native=\"0\">\n\t\t<params />\n\t</videostream>\n"
              L"\t<audiostream native=\"0\">\n\t\t<params copysample=\"1\" />\n\t</audiostream>\n"
              L"\t<params>\n\t\t<event enable=\"0\" window=\"-2\" message=\"1046\" />\n\t</params>\n</configure>");
    EXPECT_EQ(MonitorGraphDocument(L"<audio wasapi=\"x\"/>"),
              L"<configure>\n\t<source type=\"graphsplitter\" />\n"
              L"\t<target type=\"render\" video=\"0\" audio=\"1\"><audio wasapi=\"x\"/></target>\n"
              L"\t<params>\n\t\t<event />\n\t</params>\n\t<videostream native=\"0\">\n\t\t<params />\n\t</videostream>\n"
              L"\t<audiostream native=\"1\" capturelatency=\"50\">\n\t\t<params enable=\"0\" />\n\t</audiostream>\n</configure>");
}

TEST_F(MainDlgAudioGraphs, RebuildFillsTheMeterTableAndStartsEveryGraph)
{
    dlg.m_audio.microphone = L"MIC";  // friendly names match in any case
    dlg.m_audio.inputCount = 3;
    dlg.m_audio.monitorTarget = L"<audio wasapi=\"x\"/>";
    dlg.m_settings.m_enableDevOut = 0;  // no device-output graph among the audio graphs
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"answer:state\\state"), BStr(L"running"));
    for (const wchar_t* node : {L"Effect:KRVolumeMeter", L"Effect:KRFilterLoopbackMix0", L"Effect:KRFilterLoopbackMix1",
                                L"Effect:KRFilterLoopbackMix2"})
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(CString(L"node:") + node), BStr(L"IBaseFilter,IKRFilterProp"));
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"node:Effect:KRAudioGain"), BStr(L"IGraphNodeParameters"));
    dlg.m_audio.gainConfiguration = L"<configuration gain=\"2\" />";

    ASSERT_EQ(dlg.FreeAudioResources(), S_OK);
    EXPECT_EQ(JournalOf(FindStandin(L"sound")), std::vector<CString>{L"SetFormat(3, 2, 44100, 352800, 8, 32, 0)"});
    std::vector<int> indices;
    for (const auto& [filter, entry] : dlg.m_audio.meterTable) indices.push_back(entry.second);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int>{-1, 0, 1, 2}));
    EXPECT_EQ(StandinDocumentValue(Graph(0), -1, L"source\\audiodev"), kMicrophone);
    const std::vector<CString> meters = JournalOf(Graph(0));
    EXPECT_EQ(meters[0], L"Configure(doc#0)");
    EXPECT_EQ(meters[1], L"BindNode(Graph:Clock, null)");  // no render engine yet
    EXPECT_EQ(meters[2], L"Build(doc#1)");
    EXPECT_NE(std::find(meters.begin(), meters.end(), L"SetParameter(state\\state, running)"), meters.end());
    ComPtr<IUnknown> gain;
    Graph(0)->FindObject(BStr(L"node:Effect:KRAudioGain"), gain.Put());
    EXPECT_NE(JournalOf(ControlOf(gain.Get())).back().Find(L"SetConfiguration"), -1);
    EXPECT_EQ(Document(1), SplitGraphDocument(L"<graphcontrol />", dlg.m_channelName, dlg.m_hWnd));
    EXPECT_EQ(Document(2), MonitorGraphDocument(dlg.m_audio.monitorTarget));
    EXPECT_EQ(CountPosts(LPARAM(E_FAIL)), 0);

    // Rebuilding lets the old graphs go.
    ComPtr<IStandinControl> first = Graph(0);
    dlg.m_audio.monitorTarget.Empty();
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    EXPECT_EQ(first->IsAlive(), S_FALSE);
    EXPECT_FALSE(dlg.m_audio.monitor);
    EXPECT_EQ(dlg.BuildAudioRenderGraph(), S_OK);
}

TEST_F(MainDlgAudioGraphs, MetersThatDoNotRunAreStoppedAndReportedYetSplitIsBuilt)
{
    dlg.m_audio.microphone = L"empty";
    dlg.m_audio.sampleRate = 48000;
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"answer:state\\state"), BStr(L"paused"));
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    EXPECT_EQ(JournalOf(FindStandin(L"sound")), std::vector<CString>{L"SetFormat(3, 2, 48000, 384000, 8, 32, 0)"});
    EXPECT_EQ(StandinDocumentValue(Graph(0), -1, L"source\\audioclsid"), L"empty");
    EXPECT_EQ(StandinDocumentValue(Graph(0), -1, L"source\\audioformat"), L"48000/0");
    const std::vector<CString> meters = JournalOf(Graph(0));
    EXPECT_NE(std::find(meters.begin(), meters.end(), L"SetParameter(state\\state, stopped)"), meters.end());
    EXPECT_EQ(CountPosts(LPARAM(E_FAIL)), 1);
    EXPECT_TRUE(dlg.m_audio.split);
    dlg.m_audio.meters = nullptr;
    EXPECT_EQ(dlg.BuildAudioRenderGraph(), S_FALSE);
}

TEST_F(MainDlgAudioGraphs, HeldMeterEventIsRelayedUntilReset)
{
    dlg.m_audio.microphone = L"empty";
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    CountPosts(LPARAM(E_FAIL));
    ComPtr<IStandinControl> meters = Graph(0);
    meters->Fire(BStr(L"event"), 0, nullptr, nullptr);
    int posts = 0;
    EXPECT_TRUE(WaitUntil([&] { return (posts += CountPosts(0)) >= 3; }));
    meters->Fire(BStr(L"reset"), 0, nullptr, nullptr);
    EXPECT_TRUE(WaitForQuiet([&] { return CountPosts(0); }, 300));
}

// "stopsound" frees the audio resources: the meters' relay stops and no meter
// graph is left.
TEST_F(MainDlgAudioGraphs, StopSoundEndsTheRelayAndLeavesNoMeterGraph)
{
    dlg.m_audio.microphone = L"empty";
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"node:Effect:KRVolumeMeter"), BStr(L"IBaseFilter,IKRFilterProp"));
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    ASSERT_FALSE(dlg.m_audio.meterTable.empty());
    const ComPtr<IStandinControl> meters = Graph(0), split = Graph(1);
    meters->Fire(BStr(L"event"), 0, nullptr, nullptr);  // held: the relay posts until it stops

    EXPECT_EQ(dlg.Call(L"stopsound", nullptr, 254), E_ACCESSDENIED);
    ASSERT_EQ(dlg.Call(L"stopsound", nullptr, 255), S_OK);
    EXPECT_FALSE(dlg.m_audio.meters);
    EXPECT_FALSE(dlg.m_audio.split);
    EXPECT_TRUE(dlg.m_audio.meterTable.empty());
    EXPECT_EQ(meters->IsAlive(), S_FALSE);
    EXPECT_EQ(split->IsAlive(), S_FALSE);
    EXPECT_TRUE(WaitForQuiet([&] { return CountPosts(0); }, 300));
}

// Automation clients let go of the audio devices while the graphs are rebuilt:
// each road tells them at once, before its call returns, "audio:freeresources"
// while the old graphs still live and "audio:ready" once the new ones exist. The
// pages hear nothing of it and nothing waits in the queue.
class AudioRebuildClients : public MainDlgAudioGraphs {
protected:
    struct Heard {
        CString text;
        bool oldGraphLives;  // the meters graph the road found
        bool newGraph;       // another meters graph in its place
        bool operator==(const Heard&) const = default;
    };
    void SetUp() override
    {
        ASSERT_EQ(AdviseRecordingSink(automation, sink), S_OK);
        dlg.m_appEvents.SetConsumer(&automation);
        dlg.m_automationOwner = static_cast<ICorvixMavren*>(&automation);
        dlg.m_audio.microphone = L"empty";
    }
    void TearDown() override
    {
        dlg.m_appEvents.SetConsumer(nullptr);
        dlg.m_automationOwner = nullptr;
    }
    // What the clients hear while 'road' runs on graphs built before it.
    std::vector<Heard> HeardDuring(const std::function<HRESULT()>& road)
    {
        EXPECT_EQ(dlg.InitAudioMeters(), S_OK);
        const ComPtr<IStandinControl> oldGraph = ControlOf(dlg.m_audio.meters.Get());
        std::vector<Heard> heard;
        sink->onInvoke = [&] {
            const CRecordingSink::Call& call = sink->calls.back();
            if (call.dispid == CProxy_ICorvixMavrenEvents::kOnShowSettings && !call.arguments.empty())
                heard.push_back({call.arguments[0].ToString(), oldGraph && oldGraph->IsAlive() == S_OK,
                                 dlg.m_audio.meters && ControlOf(dlg.m_audio.meters.Get()).Get() != oldGraph.Get()});
        };
        EXPECT_EQ(road(), S_OK);
        sink->onInvoke = nullptr;
        sink->calls.clear();  // heard at once; what the queue holds comes next
        for (const CRecordingSink::Call& call : DrainAutomationEvents(dlg, *sink)) {
            EXPECT_NE(call.dispid, CProxy_ICorvixMavrenEvents::kOnShowSettings) << "queued as well";
        }
        return heard;
    }

    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    CPageListener page{dlg.m_appEventHandlers};
};

TEST_F(AudioRebuildClients, EveryRebuildRoadTellsTheClientsAroundTheRebuildAndThePagesNothing)
{
    const auto set = [this](const wchar_t* name, const wchar_t* value) {
        return [this, name, value] { return dlg.SetProperty(name, value, CCorvixMavrenDlg::kFullAccess); };
    };
    const struct {
        const wchar_t* road;
        std::function<HRESULT()> run;
    } roads[] = {
        {L"start-up and the other callers", [this] { return dlg.FreeAudioResources(); }},
        {L"microphonedev", set(L"microphonedev", L"empty,48000,2")},
        {L"microphonedevcaplatency", set(L"microphonedevcaplatency", L"250")},
        {L"sound_dspsoxenable", set(L"sound_dspsoxenable", L"1")},
        {L"sound_nsenable", set(L"sound_nsenable", L"1")},
        {L"experimental:multitrackrec", set(L"experimental:multitrackrec", L"1")},
        {L"microphonedev2 with one input more",
         set(L"microphonedev2", L"<devices><dev id=\"a\" enable=\"1\"/><dev id=\"b\" enable=\"1\"/>"
                                L"<dev id=\"c\" enable=\"1\"/></devices>")},
    };
    const std::vector<Heard> rebuilt = {{L"audio:freeresources", true, false}, {L"audio:ready", false, true}};
    for (const auto& road : roads) EXPECT_EQ(HeardDuring(road.run), rebuilt) << road.road;

    // "stopsound" only lets go: the clients hear it while the graphs still live.
    EXPECT_EQ(HeardDuring([this] { return dlg.Call(L"stopsound", nullptr, CCorvixMavrenDlg::kFullAccess); }),
              (std::vector<Heard>{{L"audio:freeresources", true, false}}));
    EXPECT_FALSE(dlg.m_audio.meters);
    EXPECT_TRUE(page.Scripts(L"AppOnShowSettings").empty());
}

TEST_F(MainDlgAudioGraphs, InputListUpdatesByAccessLevel)
{
    // The fallback input takes the microphone's settings, not the speaker's.
    dlg.m_settings.m_speakerVolume = 75;
    dlg.m_settings.m_micVolume = 30;
    dlg.m_settings.m_captureSpeaker = 1;
    dlg.m_settings.m_captureMic = 0;
    struct Case {
        const wchar_t* xml;
        bool full;
        HRESULT result;
        size_t devices;
        double level0;
        int32_t inputCount;
    };
    const Case cases[] = {
        {L"", true, S_OK, 1, 0.30, 1},  // the one "default" input
        {L"<devices><dev id=\"default\" level=\"0.5\"/></devices>", false, S_OK, 1, 0.5, 1},
        {L"<devices><dev id=\"default\"/><dev id=\"x\"/></devices>", false, E_INVALIDARG, 1, 0.5, 1},
        {L"<devices><dev id=\"other\"/></devices>", false, E_INVALIDARG, 1, 0.5, 1},
        {L"not xml", false, E_INVALIDARG, 1, 0.5, 1},
        {L"<devices><dev id=\"default\"/><dev id=\"x\"/></devices>", true, S_OK, 2, 1.0, 2},  // rebuilt for two
        {L"<devices />", true, S_OK, 0, 0, 2},  // fewer inputs: re-bound
    };
    dlg.m_audio.microphone = L"empty";
    for (const Case& c : cases) {
        const LONG graphsBefore = [] { LONG n = 0; StandinRegistry()->GetCount(BStr(L"graph"), &n); return n; }();
        EXPECT_EQ(dlg.UpdateAudioInputMixDevices(c.xml, c.full), c.result) << c.xml;
        ASSERT_EQ(dlg.m_audio.inputs.m_devices.size(), c.devices) << c.xml;
        if (c.devices) {
            EXPECT_DOUBLE_EQ(dlg.m_audio.inputs.m_devices[0].m_level, c.level0) << c.xml;
            if (!*c.xml) {
                EXPECT_EQ(dlg.m_audio.inputs.m_devices[0].m_enable, 0);  // "CaptureMic"
            }
        }
        EXPECT_EQ(dlg.m_audio.inputCount, c.inputCount) << c.xml;
        LONG graphsAfter = 0;
        StandinRegistry()->GetCount(BStr(L"graph"), &graphsAfter);
        const bool rebuilt = graphsAfter > graphsBefore;
        EXPECT_EQ(rebuilt, c.result == S_OK && (c.devices > 1 || graphsBefore == 0)) << c.xml;
    }
}

// ---- Input mixing ----

const wchar_t kMixFaces[] = L"IBaseFilter,IFileSourceFilter,ILoopbackMixFilter,IAMAudioInputMixer,ISimpleAudioVolume";

// Audio graphs whose loopback-mix effects offer every mixing face.
class AudioMixing : public MainDlgAudioGraphs {
protected:
    AudioMixing()
    {
        dlg.m_audio.microphone = L"empty";
        for (int index = 0; index < 6; ++index) ScriptNode(FormatString(L"Effect:KRFilterLoopbackMix%d", index), kMixFaces);
        ScriptNode(L"Effect:KRFilterLoopbackMix", kMixFaces);
    }
    static void ScriptNode(const CString& name, const wchar_t* faces)
    {
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"node:" + name), BStr(faces));
    }
    void SetInputs(std::initializer_list<const wchar_t*> ids)
    {
        dlg.m_audio.inputs.m_devices.clear();
        for (const wchar_t* id : ids) {
            CKRAudioInputMixDev input;
            input.m_id = id;
            dlg.m_audio.inputs.m_devices.push_back(input);
        }
    }
    ComPtr<IUnknown> Node(LONG graph, const wchar_t* name)
    {
        ComPtr<IUnknown> node;
        if (auto control = Graph(graph)) control->FindObject(BStr(CString(L"node:") + name), node.Put());
        return node;
    }
    std::vector<CString> NodeJournal(LONG graph, const wchar_t* name) { return JournalOf(ControlOf(Node(graph, name).Get())); }
    static bool Has(const std::vector<CString>& journal, const wchar_t* line)
    {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }
    static int Count(const std::vector<CString>& journal, const wchar_t* part)
    {
        return int(std::count_if(journal.begin(), journal.end(), [part](const CString& line) { return line.Find(part) >= 0; }));
    }
    // View 0 counts as made, so that its volume controls follow.
    CCorvixMavrenView& OpenView()
    {
        CCorvixMavrenView& view = *dlg.m_views[0];
        view.m_created = 1;
        view.m_micVolume.SetMeterRange(0, 127, 2, FALSE);
        view.m_speakerVolume.SetMeterRange(0, 127, 2, FALSE);
        return view;
    }
    ~AudioMixing() override { dlg.m_views[0]->m_created = 0; }
};

TEST_F(AudioMixing, EveryInputGraphIsNamedAndTheCustomInputTakesTheProxyObject)
{
    dlg.m_audio.multiTrack = true;
    SetInputs({L"default:1", L"default:1x", L"default", L"custom", L"{0.0.0.00000000}.{unknown}"});
    dlg.m_audio.inputCount = 5;
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    const wchar_t* const names[] = {L"Audio Input #0", L"Audio Input #1", L"Audio Playback #0", L"Stream Only Audio",
                                    L"Unknown device"};
    for (LONG input = 0; input < 5; ++input)
        EXPECT_TRUE(Has(JournalOf(Graph(input + 1)), FormatString(L"SetParameter(custom\\name, %s)", names[input])))
            << names[input];
    const std::vector<CString> custom = NodeJournal(4, L"Effect:KRFilterLoopbackMix");
    EXPECT_TRUE(Has(custom, L"SetCaptureObject(capturedev)"));
    EXPECT_EQ(Count(custom, L"Load("), 0);
    const std::vector<CString> first = NodeJournal(0, L"Effect:KRFilterLoopbackMix0");
    EXPECT_TRUE(Has(first, L"SetCaptureObject(null)"));
    EXPECT_TRUE(Has(first, L"Load(default:1)"));
}

TEST_F(AudioMixing, AnInputWithoutAnEntryIsMutedAndTheDeviceVolumeIsSetOnce)
{
    SetInputs({L"default:1", L"default"});
    dlg.m_audio.inputs.m_devices[0].m_level = 0.5;
    dlg.m_audio.inputs.m_devices[0].m_enable = 1;
    dlg.m_audio.inputs.m_devices[0].m_hwLevel = 0.5f;
    dlg.m_audio.inputs.m_devices[0].m_hwEnable = 0;
    dlg.m_audio.inputs.m_devices[0].m_delay = 40;
    dlg.m_audio.inputs.m_devices[0].m_mix = 2;
    dlg.m_audio.inputCount = 3;
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    ASSERT_EQ(dlg.BuildAudioMixDevices(), S_OK);  // again: the device keeps what it was given

    const std::vector<CString> first = NodeJournal(0, L"Effect:KRFilterLoopbackMix0");
    EXPECT_EQ(Count(first, L"SetMasterVolume(0.50)"), 1);
    EXPECT_EQ(Count(first, L"SetMute(1)"), 1);
    EXPECT_TRUE(Has(first, L"put_Enable(1)"));
    EXPECT_TRUE(Has(first, L"put_MixLevel(0.50)"));
    EXPECT_TRUE(Has(first, L"SetDelay(40)"));
    EXPECT_TRUE(Has(first, L"SetMixMode(2)"));
    EXPECT_FLOAT_EQ(dlg.m_audio.inputs.m_devices[0].m_hwLevel, -1.0f);
    EXPECT_EQ(dlg.m_audio.inputs.m_devices[0].m_hwEnable, 255);
    const std::vector<CString> third = NodeJournal(0, L"Effect:KRFilterLoopbackMix2");
    EXPECT_TRUE(Has(third, L"Load(default)"));
    EXPECT_TRUE(Has(third, L"put_Enable(0)"));
    EXPECT_TRUE(Has(third, L"put_MixLevel(0.00)"));
    EXPECT_EQ(Count(third, L"SetMasterVolume"), 0);

    dlg.m_audio.meters = nullptr;
    EXPECT_EQ(dlg.BuildAudioMixDevices(), E_UNEXPECTED);
    EXPECT_EQ(dlg.SetAudioInputMute(), S_FALSE);
}

TEST_F(AudioMixing, ButtonIndexOneShowsTheMicrophoneSettingsAndLevelsEnabledPinsOnly)
{
    CCorvixMavrenView& view = OpenView();
    dlg.m_audio.buttonMode = 1;
    dlg.m_settings.m_captureMic = 1;
    dlg.m_settings.m_micVolume = 75;
    SetInputs({L"default"});
    dlg.m_audio.inputs.m_devices[0].m_level = 0.756;
    dlg.m_audio.inputs.m_devices[0].m_enable = 1;
    ScriptNode(L"Live:AudioSource", L"IBaseFilter,IAMAudioInputMixer");
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    EXPECT_EQ(view.m_micButton.GetState(), 1);
    EXPECT_EQ(view.m_micVolume.GetPos(), 75);
    EXPECT_EQ(dlg.m_settings.m_speakerVolume, 75);
    EXPECT_EQ(view.m_speakerVolume.GetPos(), 75);
    EXPECT_EQ(view.m_speakerButton.GetState(), 1);

    // Enabled input pins take the level; with none enabled the filter itself does.
    const ComPtr<IStandinControl> source = ControlOf(Node(0, L"Live:AudioSource").Get());
    for (const auto& [pins, pinLevels, ownLevels] :
         {std::tuple{L"mixon,mixoff,mixon", 2, 0}, std::tuple{L"mixoff", 0, 1}}) {
        ScriptStandin(source.Get(), L"pins", pins);
        source->ClearJournal();
        ASSERT_EQ(dlg.SetAudioInputMute(), S_OK);
        const std::vector<CString> journal = JournalOf(source.Get());
        EXPECT_EQ(Count(journal, L"Pin.put_MixLevel(0.75)"), pinLevels) << pins;
        EXPECT_EQ(int(std::count(journal.begin(), journal.end(), CString(L"put_MixLevel(0.75)"))), ownLevels) << pins;
    }
    EXPECT_TRUE(Has(JournalOf(Graph(0)), L"SetIntParameter(source\\mute, 0)"));
}

TEST_F(AudioMixing, TheForegroundProcessOfAShownSourceIsCaptured)
{
    dlg.m_audio.multiTrack = dlg.m_audio.applicationTrack = true;
    ASSERT_EQ(dlg.BuildLoopbackMixGraph(), S_OK);
    const LONG graph = [] { LONG n = 0; StandinRegistry()->GetCount(BStr(L"graph"), &n); return n - 1; }();
    EXPECT_TRUE(Has(JournalOf(Graph(graph)), L"SetParameter(custom\\name, Application Audio)"));
    EXPECT_TRUE(Has(NodeJournal(graph, L"Effect:KRFilterLoopbackMix"), L"Load(default)"));

    // A window of a process whose audio an item of the first view's scene captures.
    ComPtr<CVideoPlaceConfig> scene;
    ASSERT_EQ(dlg.m_scenes.CreateScene(scene), S_OK);
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    ASSERT_EQ(CreateVideoSource(source), S_OK);
    source->m_processId = GetCurrentProcessId();
    scene->m_items.push_back(item);
    item->AttachSource(source.Get());
    dlg.m_views[0]->m_currentScene = scene;
    dlg.m_foregroundWindow = dlg.m_hWnd;
    ControlOf(Node(graph, L"Effect:KRFilterLoopbackMix").Get())->ClearJournal();
    dlg.SyncApplicationAudioProcess();
    const std::vector<CString> journal = NodeJournal(graph, L"Effect:KRFilterLoopbackMix");
    EXPECT_TRUE(Has(journal, FormatString(L"Load(pid:%u)", unsigned(GetCurrentProcessId()))));
    EXPECT_TRUE(Has(journal, L"put_Enable(1)"));
    EXPECT_TRUE(Has(journal, L"put_MixLevel(1.00)"));

    // A preset that shows an item whose source waits starts it and tells the window so.
    GUID preset{};
    ASSERT_EQ(scene->AddPreset(&preset), S_OK);
    item->BindOwnerFromSource(scene.Get());
    item->m_prepared = 1;
    source->m_useCount = item->m_holdsSourceUse = 1;  // loaded: the source keeps its process
    ControlOf(Node(graph, L"Effect:KRFilterLoopbackMix").Get())->ClearJournal();
    ASSERT_EQ(scene->ApplyPreset(preset), S_OK);
    EXPECT_EQ(item->m_prepared, 0);
    EXPECT_TRUE(Has(NodeJournal(graph, L"Effect:KRFilterLoopbackMix"),
                    FormatString(L"Load(pid:%u)", unsigned(GetCurrentProcessId()))));
    source->m_useCount = item->m_holdsSourceUse = 0;
    item->AttachSource(nullptr);
    dlg.m_views[0]->m_currentScene = nullptr;
}

// Message 1045: levels to the sliders and pages, aborts to the pages.
TEST_F(AudioMixing, MeterEventsReachSlidersAndPagesAndAbortsAreReported)
{
    CCorvixMavrenView& view = OpenView();
    dlg.m_audio.buttonMode = 2;
    SetInputs({L"default:1"});
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    const ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(page.Get(), BStr(L"top"), L",meters-update,meters-update2"), S_OK);
    ComPtr<IBaseFilter> meter;
    ASSERT_EQ(Node(0, L"Effect:KRFilterLoopbackMix0").As(meter), S_OK);
    const CString key = FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(meter.Get())));
    const CString gone = L"it's gone";
    const CString goneText = FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(gone.GetString())));
    struct Case {
        LONG code, first;
        const wchar_t* second;
        LPARAM lParam;
        std::vector<int> sliders;
        std::vector<CString> scripts;
    };
    const Case cases[] = {
        {0x8001, 0x20004000, key, 0, {64, 32},
         {L"OnMetersUpdate(0, 8256, 2);", L"OnMetersUpdate2(0, '0.500015,0.250008', 2);"}},
        {0x8001, LONG(0xFFFF3000), key, 0, {48, 48},
         {L"OnMetersUpdate(0, 65328, 2);", L"OnMetersUpdate2(0, '0.375011,-1.000000', 2);"}},
        {0x8001, LONG(0x80001000), key, 0, {0, 0}, {}},  // not stored
        {0x45, 5, goneText, 0, {0, 0}, {L"AppOnSoundInputAbort(5, 'it\\'s gone');"}},
        {0, 0, nullptr, LPARAM(E_FAIL), {0, 0}, {L"AppOnSoundInputAbort(2147500037, '');"}},
    };
    // The window's own procedure takes the messages.
    const HWND window = std::exchange(dlg.m_hWnd, nullptr);
    ASSERT_TRUE(dlg.SubclassWindow(window));
    for (const Case& c : cases) {
        view.m_micVolume.SetMeterLevels(nullptr);
        ControlOf(page->m_page)->ClearJournal();
        Graph(0)->ClearJournal();
        if (c.second) {
            Variant arguments[3];
            arguments[0].vt = arguments[1].vt = VT_I4;
            arguments[0].lVal = c.code;
            arguments[1].lVal = c.first;
            arguments[2] = Variant(c.second);
            Graph(0)->Fire(BStr(L"event"), 3, arguments, nullptr);
        }
        dlg.SendMessage(CCorvixMavrenDlg::kMetersMessage, 0, c.lParam);
        EXPECT_EQ(view.m_micVolume.GetMeterLevels(), c.sliders) << c.code << ' ' << c.first;
        std::vector<CString> scripts;
        for (const CString& line : Deliveries(page.Get()))
            scripts.push_back(line.Mid(21, line.GetLength() - 21 - 6));  // ExecuteScriptInFrame(..., top)
        EXPECT_EQ(scripts, c.scripts) << c.code << ' ' << c.first;
        EXPECT_EQ(Has(JournalOf(Graph(0)), L"SetParameter(state\\state, stopped)"), c.code == 0x45) << c.code;
    }
    // Its destruction ends the subclass; the rest runs on a new message-only window.
    ::DestroyWindow(window);
    ASSERT_EQ(dlg.m_hWnd, nullptr);
    dlg.m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    dlg.m_appEventHandlers.RemoveEventHandler(page.Get(), BStr(L"top"), L",meters-update,meters-update2");

    // A rebuild starts the displays from their floors and tells the pages.
    const int levels[2] = {64, 32};
    view.m_micVolume.SetMeterLevels(levels);
    view.m_speakerVolume.SetMeterLevels(levels);
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(page.Get(), BStr(L"top"), L""), S_OK);
    ControlOf(page->m_page)->ClearJournal();
    ASSERT_EQ(dlg.InitAudioMeters(), S_OK);
    EXPECT_EQ(view.m_micVolume.GetMeterLevels(), (std::vector<int>{0, 0}));
    EXPECT_EQ(view.m_speakerVolume.GetMeterLevels(), (std::vector<int>{0, 0}));
    const std::vector<CString> told = Deliveries(page.Get());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), L"ExecuteScriptInFrame(OnMetersInit();, top)");
    dlg.m_appEventHandlers.RemoveEventHandler(page.Get(), BStr(L"top"), L"");
}

} // namespace
