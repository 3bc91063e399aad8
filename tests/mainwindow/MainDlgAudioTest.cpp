#include <windows.h>

#include "common/FakeDeviceEnum.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/AudioMixer.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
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
        dlg.m_audioObject.CreateInstance(CLSID_SoundEngine, nullptr, CLSCTX_INPROC_SERVER);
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
    const DWORD until = GetTickCount() + 2000;  // bounded wait for the first relayed posts
    meters->Fire(BStr(L"event"), 0, nullptr, nullptr);
    int posts = 0;
    while (posts < 3 && GetTickCount() < until) {
        Sleep(20);
        posts += CountPosts(0);
    }
    EXPECT_GE(posts, 3);
    meters->Fire(BStr(L"reset"), 0, nullptr, nullptr);
    Sleep(120);
    CountPosts(0);
    Sleep(200);
    EXPECT_EQ(CountPosts(0), 0);
}

TEST_F(MainDlgAudioGraphs, InputListUpdatesByAccessLevel)
{
    dlg.m_settings.m_micVolume = 75;
    struct Case {
        const wchar_t* xml;
        bool full;
        HRESULT result;
        size_t devices;
        double level0;
        int32_t inputCount;
    };
    const Case cases[] = {
        {L"", true, S_OK, 1, 0.75, 1},  // the one "default" input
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
        if (c.devices) EXPECT_DOUBLE_EQ(dlg.m_audio.inputs.m_devices[0].m_level, c.level0) << c.xml;
        EXPECT_EQ(dlg.m_audio.inputCount, c.inputCount) << c.xml;
        LONG graphsAfter = 0;
        StandinRegistry()->GetCount(BStr(L"graph"), &graphsAfter);
        const bool rebuilt = graphsAfter > graphsBefore;
        EXPECT_EQ(rebuilt, c.result == S_OK && (c.devices > 1 || graphsBefore == 0)) << c.xml;
    }
}

} // namespace
