#include "interfaces/AudioMixer.h"
#include "sources/SourceAudio.h"
#include "sources/SourceWorld.h"

namespace {

class SourceAudio : public StandinTest, protected SourceWorld {
protected:
    // A stand-in graph as the source's graph, with nodes offering the listed interfaces.
    ComPtr<IStandinControl> GiveGraph(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> nodes = {})
    {
        source->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
        ComPtr<IStandinControl> graph = ControlOf(source->m_sourceGraph.Get());
        for (const auto& [name, interfaces] : nodes) ScriptStandin(graph, CString(L"node:") + name, interfaces);
        return graph;
    }
    static std::vector<CString> NodeJournal(IStandinControl* graph, const wchar_t* name)
    {
        ComPtr<IUnknown> node;
        graph->FindObject(BStr(CString(L"node:") + name), node.Put());
        std::vector<CString> lines = JournalOf(ControlOf(node.Get()));
        if (!lines.empty()) lines.erase(lines.begin());  // "Node(...)"
        return lines;
    }
};

TEST(VolumeLevel, CurveIsCubicAndSymmetricAroundFullVolume)
{
    const std::pair<uint32_t, LONG> cases[] = {{100, 0},   {0, -10000}, {50, -1250}, {10, -7290}, {90, -9},
                                               {99, 0},    {101, 0},    {150, -1250}, {200, -10000}, {300, -10000}};
    for (const auto& [percent, level] : cases) EXPECT_EQ(VolumeLevel(percent), level) << percent;
}

TEST_F(SourceAudio, VolumeFollowsMuteVisibilityAndThePlaylistEntry)
{
    ComPtr<IStandinControl> graph = GiveGraph();
    EXPECT_EQ(source->ApplyVolume(), S_OK);
    source->m_mute = 1;
    source->ApplyVolume();
    source->m_mute = 0;
    item->m_visible = 0;
    source->ApplyVolume();
    source->m_keepAudio = 1;
    source->m_volume = 50;
    source->ApplyVolume();
    EXPECT_EQ(JournalOf(graph), (std::vector<CString>{
                                    L"SetIntParameter(target\\audio\\volume, 0)",
                                    L"SetIntParameter(target\\audio\\volume, -10000)",
                                    L"SetIntParameter(target\\audio\\volume, -10000)",
                                    L"SetIntParameter(target\\audio\\volume, -1250)",
                                }));
    source->m_fileList.resize(1);
    source->m_fileList[0].path = source->m_item = L"C:\\clip.mp4";
    source->m_fileList[0].volume = 50;
    EXPECT_EQ(source->GetEffectiveVolume(true), 25u);
    source->m_sourceGraph = nullptr;
    EXPECT_EQ(source->ApplyVolume(), S_FALSE);
}

TEST_F(SourceAudio, HiddenDeviceStaysAudibleWhileAnotherVisibleItemShowsTheSameDevice)
{
    const ComPtr<IGraphBuilderEngine> capture = ConnectDevice(L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam");
    ASSERT_TRUE(capture);
    ComPtr<IStandinControl> graph = ControlOf(capture.Get());
    graph->ClearJournal();
    item->m_visible = 0;
    source->ApplyVolume();

    ComPtr<CVideoSource> other;
    CreateVideoSource(other);
    other->m_type = kSourceDevice;
    other->m_item = L"@DEVICE:PNP:\\\\?\\USB#VID_046D&PID_0825#CAM";
    ComPtr<CVideoItem> otherItem;
    CreateVideoItem(otherItem);
    scene->m_items.push_back(otherItem);
    otherItem->BindOwnerFromSource(scene.Get());
    otherItem->AttachSource(other.Get());
    source->ApplyVolume();
    source->m_type = kSourceMediaFile;  // not a shared device: no help from the other item
    source->ApplyVolume();
    EXPECT_EQ(JournalOf(graph), (std::vector<CString>{L"SetIntParameter(target\\audio\\volume, -10000)",
                                                      L"SetIntParameter(target\\audio\\volume, 0)",
                                                      L"SetIntParameter(target\\audio\\volume, -10000)"}));
    otherItem->AttachSource(nullptr);
}

TEST_F(SourceAudio, ItemInsideAGroupIsShownWhileTheGroupIsVisibleInAUserOrKeyedPrimaryScene)
{
    // The world's source is the group: its item shows its nested scene in the primary scene.
    source->m_type = kSourceNestedScene;
    ComPtr<CVideoSource> member;
    CreateVideoSource(member);
    member->m_owner = &dlg;
    member->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
    ComPtr<IStandinControl> graph = ControlOf(member->m_sourceGraph.Get());
    AddNestedItem({0, 0, 1, 1})->AttachSource(member.Get());

    source->ApplyVolume();  // the group's volume reaches its members
    item->m_visible = 0;
    source->ApplyVolume();
    EXPECT_FALSE(member->IsShownInPrimaryView());
    EXPECT_EQ(JournalOf(graph), (std::vector<CString>{L"SetIntParameter(target\\audio\\volume, 0)",
                                                      L"SetIntParameter(target\\audio\\volume, -10000)"}));

    // A keyed scene in the primary view counts as much as a user scene.
    item->m_visible = 1;
    dlg.m_scenes.m_keyedScenes[L"studio"] = scene;
    dlg.FirstViewScene() = SceneKey::FromId(L"studio");
    EXPECT_TRUE(member->IsShownInPrimaryView());
    dlg.FirstViewScene() = SceneKey::FromId(L"elsewhere");
    EXPECT_FALSE(member->IsShownInPrimaryView());
}

TEST_F(SourceAudio, DelayAndGainEffectsTakeTheSettings)
{
    EXPECT_EQ(source->ApplyAudioDelay(), S_FALSE);  // no graph
    ComPtr<IStandinControl> graph =
        GiveGraph({{L"Effect:KRAudioDelay", L"IGraphNodeParameters"}, {L"Effect:KRAudioGain", L"IBaseFilter"}});
    source->m_audioDelay = -5;
    EXPECT_EQ(source->ApplyAudioDelay(), S_OK);
    source->m_audioDelay = 20000000;
    EXPECT_EQ(source->ApplyAudioDelay(), S_OK);
    EXPECT_EQ(NodeJournal(graph, L"Effect:KRAudioDelay"),
              (std::vector<CString>{L"SetInt64Parameter(delay, 0)", L"SetIntParameter(enable, 0)",
                                    L"SetInt64Parameter(delay, 20000000)", L"SetIntParameter(enable, 1)"}));
    EXPECT_EQ(source->ApplyAudioGain(), E_NOINTERFACE);
    graph = GiveGraph({{L"Effect:KRAudioGain", L"IGraphNodeParameters"}});
    source->m_audioGainEnable = 1;
    source->m_audioGain = 7;
    EXPECT_EQ(source->ApplyAudioGain(), S_OK);
    EXPECT_EQ(NodeJournal(graph, L"Effect:KRAudioGain"),
              (std::vector<CString>{L"SetIntParameter(enable, 1)", L"SetIntParameter(gain, 7)",
                                    L"SetIntParameter(latency, 1000)"}));
}

TEST_F(SourceAudio, RenderTargetFallsBackToTheFirstOutputAndTheObjectTakesOnlyWasapi)
{
    ComPtr<IStandinControl> graph = GiveGraph();
    source->m_engineObject.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER);
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object type=\"color\"/>"), nullptr, object.Put()), S_OK);
    source->m_engineObject = object;
    dlg.m_audioOutputs[0] = L"<audio wasapi=\"spk\" />";
    dlg.m_audioOutputs[1] = L"<audio wasapi=\"w1\" DirectSound=\"{D}\" WaveOut=\"3\" />";
    source->m_soundDev = 2;  // empty third text
    EXPECT_EQ(source->ApplyAudioRenderTarget(), S_OK);
    source->m_soundDev = 1;
    source->ApplyAudioRenderTarget();
    dlg.m_audioOutputs[1] = L"<audio";
    source->ApplyAudioRenderTarget();  // does not parse: nothing set
    EXPECT_EQ(JournalOf(graph), (std::vector<CString>{L"SetParameter(target\\audio\\wasapi, spk)",
                                                      L"SetParameter(target\\audio\\wasapi, w1)",
                                                      L"SetParameter(target\\audio\\DirectSound, {D})",
                                                      L"SetParameter(target\\audio\\WaveOut, 3)"}));
    const std::vector<CString> objectJournal = JournalOf(ControlOf(object.Get()));
    EXPECT_EQ(std::count_if(objectJournal.begin(), objectJournal.end(),
                            [](const CString& line) { return line.Find(L"audio\\wasapi") >= 0; }),
              2);
}

TEST_F(SourceAudio, ClockChoiceLetsLaterCandidatesWin)
{
    struct Case {
        const wchar_t* path;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> nodes;
        const wchar_t* chosen;  // a node name, "engine" for the composition clock, null for none
    };
    const wchar_t* audioClockDevice = L"clsid:{39f50f4c-99e1-464a-b6f9-d605b4fb5918}";
    const wchar_t* masterClockDevice = L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{44A8B5C7-13B6-4211-BD40-35B629D9E6DF}";
    const Case cases[] = {
        {audioClockDevice, {{L"Render:AudioRenderer", L"IReferenceClock"}}, L"Render:AudioRenderer"},
        {audioClockDevice, {{L"Render:AudioRenderer", L"IReferenceClock"}, {L"Effect:KRClockSync", L"IReferenceClock"}},
         L"Effect:KRClockSync"},
        {masterClockDevice, {{L"Render:AudioRenderer", L"IReferenceClock"}}, L"engine"},
        {L"C:\\clip.mp4", {{L"Render:AudioRenderer", L"IReferenceClock"}, {L"Render:VideoRenderer", L"IBaseFilter"}}, nullptr},
        {L"C:\\clip.mp4", {{L"Effect:KRClockSync", L"IReferenceClock"}, {L"Render:VideoRenderer", L"IReferenceClock"}},
         L"Render:VideoRenderer"},
    };
    dlg.m_renderEngine = engine;
    for (const Case& c : cases) {
        source->m_item = c.path;
        ComPtr<IGraphBuilderEngine> graph;
        graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
        for (const auto& [name, interfaces] : c.nodes) ScriptStandin(ControlOf(graph.Get()), CString(L"node:") + name, interfaces);
        ComPtr<IReferenceClock> clock;
        ASSERT_EQ(SetupSourceGraphRenderers(&dlg, *source, graph, clock.Put()), S_OK);
        ComPtr<IUnknown> expected;
        if (c.chosen && CString(c.chosen) == L"engine") engine.As(expected);
        else if (c.chosen) graph->GetNode(BStr(c.chosen), expected.Put());
        ComPtr<IUnknown> got, want;
        if (clock) clock.As(got);
        if (expected) expected.As(want);
        EXPECT_EQ(got.Get(), want.Get()) << c.path << " " << (c.chosen ? c.chosen : L"none");
    }
    ComPtr<IReferenceClock> clock;
    EXPECT_EQ(SetupSourceGraphRenderers(&dlg, *source, nullptr, clock.Put()), E_POINTER);
}

TEST_F(SourceAudio, WasapiRendererIsBoundToTheSoundEnginesDevice)
{
    ComPtr<IStandinControl> graph = GiveGraph();
    EXPECT_EQ(SetWasapiRenderDevice(&dlg, nullptr), E_POINTER);
    EXPECT_EQ(SetWasapiRenderDevice(&dlg, source->m_sourceGraph), S_OK);  // no sound engine: bound to none
    ASSERT_EQ(dlg.m_audioRenderProxy.CreateInstance(CLSID_SoundEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    EXPECT_EQ(SetWasapiRenderDevice(&dlg, source->m_sourceGraph), S_OK);
    ComPtr<IUnknown> bound, device;
    graph->FindObject(BStr(L"bound:Render:WASAPIDev"), bound.Put());
    FindStandin(L"renderdev")->FindObject(BStr(L"self"), device.Put());
    EXPECT_TRUE(bound && bound.Get() == device.Get());
    ScriptStandin(FindStandin(L"sound"), L"renderdev", L"none");
    SetWasapiRenderDevice(&dlg, source->m_sourceGraph);
    EXPECT_EQ(JournalOf(graph),
              (std::vector<CString>{L"BindNode(Render:WASAPIDev, null)", L"BindNode(Render:WASAPIDev)",
                                    L"BindNode(Render:WASAPIDev, null)"}));
}

TEST_F(SourceAudio, JoiningTheOwnGroupKeepsTheSourceAndTheGroupAlive)
{
    ASSERT_EQ(source->JoinSyncGroup(nullptr), S_OK);
    CVideoSync* first = source->m_syncGroup.Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetCount(), 1u);
    ASSERT_EQ(source->JoinSyncGroup(first), S_OK);  // held by the source alone
    EXPECT_EQ(source->m_syncGroup.Get(), first);
    EXPECT_EQ(first->GetCount(), 1u);

    ComPtr<CVideoSync> watched(first);
    ASSERT_EQ(source->JoinSyncGroup(nullptr), S_OK);
    EXPECT_NE(source->m_syncGroup.Get(), first);
    EXPECT_EQ(watched->GetCount(), 0u);
    EXPECT_EQ(watched->NonDelegatingRelease(), 0u) ;  // only the test held it
    watched.Detach();
}

} // namespace
