// Channel commands on running outputs: the look-up, the writer commands and
// their failures, the replay schedule with its hold time and timer, switching
// the picture of an output and of the outputs that share its encoder, and a
// writer output's file and run state.
#include "outputs/OutputStartTest.h"
#include "sources/VideoSource.h"

namespace {

class ChannelCommands : public OutputStartTest {
protected:
    // What the graph's node holds: the object last bound to it.
    static IUnknown* BoundTo(IUnknown* graph, const wchar_t* node)
    {
        ComPtr<IUnknown> object;
        ControlOf(graph)->FindObject(BStr(CString(L"bound:") + node), object.Put());
        return object.Get();  // the graph keeps it
    }
    // A writer "a" and a render-device output "b" of the encoder context "c".
    void StartContextPair(const wchar_t* writerAttributes, const wchar_t* writerConfiguration)
    {
        ASSERT_EQ(dlg.StartStream(FormatString(L"<channel name=\"a\" file=\"C:\\a.flv\" %s>"
                                               L"<configuration ctxshareid=\"c\">%s</configuration></channel>",
                                               writerAttributes, writerConfiguration)),
                  S_OK);
        ASSERT_EQ(dlg.StartStream(L"<channel name=\"b\" filetype=\"renderdev\" file=\"dev\">"
                                  L"<configuration ctxshareid=\"c\" /></channel>"),
                  S_OK);
    }
};

CString Command(const wchar_t* output, const wchar_t* commands, const wchar_t* rootAttributes = L"")
{
    return FormatString(L"<configuration name=\"%s\" %s>%s</configuration>", output, rootAttributes, commands);
}

TEST_F(ChannelCommands, LookUpFailures)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    dlg.m_outputs.streams[L"nograph"].name = L"nograph";
    struct Case {
        const wchar_t* text;
        int vcam;
        HRESULT expected;
    };
    const Case cases[] = {
        {L"<configuration />", 0, E_INVALIDARG},
        {L"<configuration name=\"missing\" />", 0, E_INVALIDARG},
        {L"<configuration name=\"w\" />", 1, E_INVALIDARG},  // not a virtual-camera output
        {L"<configuration name=\"nograph\" />", 0, E_UNEXPECTED},
        {L"<configuration name=\"w\"><cmd name=\"Unknown\" /></configuration>", 0, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.text));
        EXPECT_EQ(dlg.ChangeOutput(c.text, c.vcam), c.expected);
    }
    EXPECT_TRUE(FAILED(dlg.ChangeOutput(L"<configuration", 0)));
}

TEST_F(ChannelCommands, WriterCommandsReachTheWriterAndAFailureStopsTheList)
{
    ScriptNext(L"node", L"recstat", L"1,2,3");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    ComPtr<IUnknown> writer;
    ASSERT_EQ(Find(L"w")->graph->GetNode(BStr(L"FileWriter"), writer.Put()), S_OK);
    ASSERT_EQ(dlg.ChangeOutput(Command(L"w", L"<cmd name=\"RTMP_PublishStream\" channel=\"c1\" />"
                                             L"<cmd name=\"RTMP_SendCmd\" channel=\"c2\"><invoke x=\"1\" /></cmd>"
                                             L"<cmd name=\"get_RecordingStat\" />"
                                             L"<cmd name=\"RTMP_TestBandwidth\" channel=\"c3\" config=\"77\" />"),
                               0),
              S_OK);
    EXPECT_EQ(JournalOf(ControlOf(writer.Get()).Get()),
              (std::vector<CString>{L"Node(FileWriter)", L"SetCallback(callback)", L"PublishStream(c1)",
                                    L"SendCmd(c2, <invoke x=\"1\"/>)", L"TestBandwidth(c3, 77)"}));

    ScriptStandin(ControlOf(writer.Get()).Get(), L"hr:PublishStream", L"0x80004005");
    EXPECT_EQ(dlg.ChangeOutput(Command(L"w", L"<cmd name=\"RTMP_PublishStream\" channel=\"c4\" />"
                                             L"<cmd name=\"EncodeRecoveryFrame\" />"),
                               0),
              E_FAIL);
    EXPECT_FALSE(Journalled(writer.Get(), L"EncodeRecoveryFrame()"));
}

TEST_F(ChannelCommands, WriterCommandWithoutWriterIsNoInterfaceAndSkipsTheRest)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"mon\" filetype=\"renderdev\" file=\"dev\" />"), S_OK);
    StandinRegistry()->Reset();  // the graph's writer node goes: GetNode fails from now on
    COutputChannel* output = Find(L"mon");
    ScriptStandin(ControlOf(output->graph.Get()).Get(), L"hr:GetNode", L"0x80004005");
    output->streamSchedule = 0;
    EXPECT_EQ(dlg.ChangeOutput(Command(L"mon", L"<cmd name=\"RTMP_PublishStream\" />"
                                               L"<cmd name=\"StreamSchedule\" enable=\"1\" />"),
                               0),
              E_NOINTERFACE);
    EXPECT_EQ(output->streamSchedule, 0);
}

// A replay output "r" with a hold time of 5 s, started at 1000 ms with its
// schedule on, and its picture shown by an item of the first scene. The PCM
// audio compressor is the machine's own, found as a user's replay finds it.
class ReplaySchedule : public ChannelCommands {
protected:
    void SetUp() override
    {
        ChannelCommands::SetUp();
        ScriptNext(L"graph", L"node:EffectUnk:CorvixStreamScheduleVideo", L"IGraphNodeParameters");
        dlg.m_timers.clock.Set(1000);
        ASSERT_EQ(dlg.StartStream(L"<channel name=\"r\" filetype=\"replay\" replaytime=\"50000000\" />"), S_OK);
        output = Find(L"r");
        ASSERT_NE(output, nullptr);

        ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
        CVideoPlaceConfig& scene = *dlg.m_scenes.m_scenes.front();
        ASSERT_EQ(CreateVideoItem(item), S_OK);
        scene.m_items.push_back(item);
        item->BindOwnerFromSource(&scene);
        item->m_holdsSourceUse = 1;
        item->m_source->m_type = kSourceOutputVideo;
        item->m_source->m_item = L"r";
    }
    void TearDown() override
    {
        dlg.m_scenes.m_scenes.front()->m_items.clear();
        ChannelCommands::TearDown();
    }
    bool ItemDrawn() const
    {
        return !output->replayObjectId.IsEmpty() && item->m_objectXml.Find(output->replayObjectId) >= 0;
    }

    COutputChannel* output = nullptr;
    ComPtr<CVideoItem> item;
};

TEST_F(ReplaySchedule, HoldsForItsTimeThenTheTimerReenablesIt)
{
    const CString disable = Command(L"r", L"<cmd name=\"StreamSchedule\" enable=\"0\" />");

    dlg.m_timers.clock.Set(1010);  // 10 ms later, within the 5 s hold
    EXPECT_EQ(dlg.ChangeOutput(disable, 0), S_OK);
    EXPECT_EQ(output->streamSchedule, 1);
    EXPECT_EQ(output->startTick, 1000u);

    dlg.m_timers.clock.Set(6000);
    EXPECT_EQ(dlg.ChangeOutput(disable, 0), S_OK);
    EXPECT_EQ(output->streamSchedule, 0);
    ComPtr<IUnknown> effect;
    ASSERT_EQ(output->graph->GetNode(BStr(L"EffectUnk:CorvixStreamScheduleVideo"), effect.Put()), S_OK);
    EXPECT_EQ(StandinDocumentValue(ControlOf(effect.Get()).Get(), 0, L"enable"), L"0");

    dlg.m_timers.clock.Set(10999);
    dlg.OnTimer(107);
    EXPECT_EQ(output->streamSchedule, 0);
    dlg.m_timers.clock.Set(11000);
    dlg.OnTimer(107);
    EXPECT_EQ(output->streamSchedule, 1);
    EXPECT_EQ(StandinDocumentValue(ControlOf(effect.Get()).Get(), 1, L"enable"), L"1");
}

// The hold time compares as an unsigned number: a negative one never passes, so
// a disable is always held and the timer never turns a schedule on by itself.
TEST_F(ReplaySchedule, ANegativeHoldTimeNeverPasses)
{
    output->scheduledDuration = -10000000;
    dlg.m_timers.clock.Set(100000);
    EXPECT_EQ(dlg.ChangeOutput(Command(L"r", L"<cmd name=\"StreamSchedule\" enable=\"0\" />"), 0), S_OK);
    EXPECT_EQ(output->streamSchedule, 1);
    output->streamSchedule = 0;
    dlg.OnTimer(107);
    EXPECT_EQ(output->streamSchedule, 0);
}

TEST_F(ReplaySchedule, ItsPictureIsDrawnOnlyWhileTheScheduleIsOff)
{
    // Connected while the schedule runs: the output's picture is hidden.
    ASSERT_EQ(output->streamSchedule, 1);
    ASSERT_EQ(item->m_source->Connect(), S_OK);
    item->UpdateRenderObject();
    EXPECT_FALSE(ItemDrawn());

    dlg.m_timers.clock.Set(6000);
    ASSERT_EQ(dlg.ChangeOutput(Command(L"r", L"<cmd name=\"StreamSchedule\" enable=\"0\" />"), 0), S_OK);
    EXPECT_TRUE(ItemDrawn());
    dlg.m_timers.clock.Set(11000);
    dlg.OnTimer(107);
    ASSERT_EQ(output->streamSchedule, 1);
    EXPECT_FALSE(ItemDrawn());
    EXPECT_TRUE(Journalled(output->graph.Get(), L"BindNode(EffectUnk:PCMForCorvixStreamScheduleAudio)"));

    // Stopped, the output is gone and its picture with it.
    const CString shownObject = output->replayObjectId;
    EXPECT_EQ(dlg.Call(L"stopstream", L"r", 255), S_OK);
    EXPECT_EQ(Find(L"r"), nullptr);
    output = nullptr;
    item->UpdateRenderObject();
    EXPECT_EQ(item->m_objectXml.Find(shownObject), -1);
}

TEST_F(ChannelCommands, SwitchSourceMovesTheOutputsOfItsContextOnly)
{
    StartContextPair(L"view=\"1\"", L"");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"u\" file=\"C:\\u.flv\" view=\"1\" />"), S_OK);
    CCorvixStreamingOutput* unrelated = Find(L"u")->outputView.Get();

    EXPECT_EQ(dlg.ChangeOutput(Command(L"a", L"<cmd name=\"SwitchSource\" sourcetype=\"view\" sourceid=\"-1\" />"), 0),
              E_INVALIDARG);
    EXPECT_EQ(Find(L"a")->outputView->name, L"workspace_wm-1");
    // A scene is named whole: "0abc" is no scene 0.
    EXPECT_EQ(dlg.ChangeOutput(Command(L"a", L"<cmd name=\"SwitchSource\" sourcetype=\"scene\" sourceid=\"0abc\" />"),
                               0),
              E_INVALIDARG);
    EXPECT_EQ(dlg.m_refusal.Find(L"\"0abc\" names no scene"), 0) << ToUtf8(dlg.m_refusal);
    EXPECT_EQ(Find(L"a")->outputView->name, L"workspace_wm-1");
    ASSERT_EQ(dlg.ChangeOutput(Command(L"a", L"<cmd name=\"SwitchSource\" sourcetype=\"foo\" sourceid=\"3\" />"), 0),
              S_OK);
    CCorvixStreamingOutput* view = Find(L"a")->outputView.Get();
    EXPECT_EQ(view->name, L"workspace_wm-0");
    EXPECT_EQ(view->aspectMode, L"smart");
    EXPECT_EQ(Find(L"b")->outputView.Get(), view);
    EXPECT_EQ(Find(L"u")->outputView.Get(), unrelated);
    EXPECT_EQ(BoundTo(Find(L"a")->encoderGraph.Get(), L"Splitter:Source"), view->m_sceneObject.Get());
}

// Without an encoder the output graph's picture node takes the new view; a
// switch whose bind fails leaves the output as it was, and the command says so.
TEST_F(ChannelCommands, SwitchSourceRebindsThePictureTheGraphIsBuiltAround)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" view=\"1\" />"), S_OK);
    IGraphBuilderEngine* graph = Find(L"w")->graph.Get();
    const CString toView2 = Command(L"w", L"<cmd name=\"SwitchSource\" sourcetype=\"view\" sourceid=\"2\" />");
    ASSERT_EQ(dlg.Call(L"changestream", toView2, 255), S_OK);
    CCorvixStreamingOutput* view = Find(L"w")->outputView.Get();
    EXPECT_EQ(view->name, L"workspace_wm-2");
    EXPECT_EQ(BoundTo(graph, L"Splitter:Source"), view->m_sceneObject.Get());
    EXPECT_EQ(Find(L"w")->sourceObject.Get(), view->m_sceneObject.Get());

    ScriptStandin(ControlOf(graph).Get(), L"hr:BindNode:Splitter:Source", L"0x80004005");
    EXPECT_EQ(dlg.Call(L"changestream", Command(L"w", L"<cmd name=\"SwitchSource\" sourcetype=\"view\" sourceid=\"3\" />"),
                       255),
              E_FAIL);
    EXPECT_EQ(Find(L"w")->outputView.Get(), view);
    EXPECT_EQ(BoundTo(graph, L"Splitter:Source"), view->m_sceneObject.Get());
    // Other failures still answer S_OK.
    EXPECT_EQ(dlg.Call(L"changestream", Command(L"nosuch", L""), 255), S_OK);
}

TEST_F(ChannelCommands, SwitchSourceWithTheHardwareEncoderPointsItsObjectAtTheNewView)
{
    StartContextPair(L"", L"<video hwcodec=\"nvenc\" />");
    ComPtr<IUnknown> encode = Find(L"a")->encode;
    ASSERT_NE(encode, nullptr);
    ASSERT_EQ(dlg.ChangeOutput(Command(L"a", L"<cmd name=\"SwitchSource\" sourcetype=\"view\" sourceid=\"2\" />"), 0),
              S_OK);
    CCorvixStreamingOutput* view = Find(L"a")->outputView.Get();
    EXPECT_EQ(view->name, L"workspace_wm-2");
    EXPECT_EQ(JournalOf(ControlOf(encode.Get()).Get()).back(),
              CString(L"SetParameter(data\\value, ") + view->m_sceneObjectId + L")");
    EXPECT_EQ(Find(L"b")->outputView.Get(), view);
    EXPECT_EQ(Find(L"b")->sourceObject.Get(), encode.Get());
    for (const wchar_t* name : {L"a", L"b"})
        EXPECT_EQ(BoundTo(Find(name)->graph.Get(), L"Splitter:Source"), encode.Get()) << name;
}

TEST_F(ChannelCommands, FileOutputRestartsOnTheSameFileAndFollowsRun)
{
    ScriptNext(L"graph", L"answer:state\\state", L"running");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    COutputChannel* output = Find(L"w");
    const size_t before = JournalOf(ControlOf(output->graph.Get()).Get()).size();

    // The run state it has and no file: nothing changes.
    ASSERT_EQ(dlg.ChangeOutput(Command(L"w", L"", L"run=\"1\""), 0), S_OK);
    std::vector<CString> journal = JournalOf(ControlOf(output->graph.Get()).Get());
    EXPECT_EQ(std::vector<CString>(journal.begin() + ptrdiff_t(before), journal.end()),
              std::vector<CString>{L"GetParameter(state\\state)"});

    ASSERT_EQ(dlg.ChangeOutput(Command(L"w", L"", L"file=\"C:\\w.flv\""), 0), S_OK);
    journal = JournalOf(ControlOf(output->graph.Get()).Get());
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal[journal.size() - 4], L"GetParameter(state\\state)");
    EXPECT_EQ(journal[journal.size() - 3], L"SetParameter(state\\state, stopped)");
    EXPECT_EQ(journal[journal.size() - 2].Left(34), L"SetParameter(target\\file, C:\\w.flv");
    EXPECT_EQ(journal.back(), L"SetParameter(state\\state, running)");
    EXPECT_EQ(output->currentFile, L"C:\\w.flv");
}

TEST_F(ChannelCommands, FileStepWhoseStateCannotBeReadFailsAndChangesNothing)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    COutputChannel* output = Find(L"w");
    const CString file = output->currentFile;
    const ComPtr<IStandinControl> graph = ControlOf(output->graph.Get());
    ASSERT_EQ(ScriptStandin(graph.Get(), L"hr:GetParameter", L"0x80004005"), S_OK);
    const size_t before = JournalOf(graph.Get()).size();

    EXPECT_EQ(dlg.ChangeOutput(Command(L"w", L"", L"file=\"C:\\x.flv\" run=\"2\""), 0), E_FAIL);
    const std::vector<CString> journal = JournalOf(graph.Get());
    EXPECT_EQ(std::vector<CString>(journal.begin() + ptrdiff_t(before), journal.end()),
              std::vector<CString>{L"GetParameter(state\\state)"});
    EXPECT_EQ(output->currentFile, file);
}

TEST_F(ChannelCommands, EncoderReconfigureGoesToTheSharedContextWithTheStartRates)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"a\" file=\"C:\\a.flv\"><configuration ctxshareid=\"c\">"
                              L"<video bitrate=\"900\" keyfrrate=\"0\" /></configuration></channel>"),
              S_OK);
    ASSERT_EQ(dlg.ChangeOutput(Command(L"a", L"<cmd name=\"EncodeVideoReconfigure\" config=\"crf:20\" />"), 0), S_OK);
    EXPECT_EQ(JournalOf(FindStandin(L"encoderctx").Get()).back(), L"Reconfigure(ctx:b:900&ctx:g:4&crf:20)");
}

} // namespace
