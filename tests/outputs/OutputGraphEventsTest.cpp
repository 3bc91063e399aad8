// The events output graphs post to the main window (codec errors, restarts) and
// the device output's client count, with an automation client watching.
#include "outputs/OutputStartTest.h"

namespace {

constexpr UINT kOutputGraphMessage = WM_USER + 23, kDeviceOutputMessage = WM_USER + 20, kEncoderMessage = WM_USER + 19;
constexpr UINT kReplayObjectMessage = WM_USER + 28;
constexpr UINT kDevOutCommand = 32783;

class OutputGraphEvents : public OutputAutomationTest {
protected:
    void TearDown() override
    {
        dlg.m_outputs.vcamGraph.Reset();
        OutputAutomationTest::TearDown();
    }
    // The graph raises an event (code, first parameter, second parameter).
    static void Raise(IUnknown* graph, LONG code, LONG first, const wchar_t* second)
    {
        Variant arguments[3];
        arguments[0].vt = VT_I4;
        arguments[0].lVal = code;
        arguments[1].vt = VT_I4;
        arguments[1].lVal = first;
        arguments[2] = Variant(second);
        ControlOf(graph)->Fire(BStr(L"event"), 3, arguments, nullptr);
    }
    // The run states the graph was given, in order.
    static std::vector<CString> States(IUnknown* graph)
    {
        std::vector<CString> states;
        for (const CString& line : JournalOf(ControlOf(graph).Get()))
            if (line.Left(26) == L"SetParameter(state\\state, ") states.push_back(line.Mid(26, line.GetLength() - 27));
        return states;
    }
    // What the sink was told directly (not through the queue): the event ids and texts.
    std::vector<CString> DirectCalls()
    {
        std::vector<CString> calls;
        for (const CRecordingSink::Call& call : sink->calls) {
            CString text = FormatString(L"%d", int(call.dispid));
            for (size_t index = call.arguments.size(); index-- > 0;)
                text += L"|" + call.arguments[index].ToString();
            calls.push_back(text);
        }
        sink->calls.clear();
        return calls;
    }
};

TEST_F(OutputGraphEvents, CodecErrorThenRestartWithTheNewFileBetweenStopAndRun)
{
    struct Case {
        const wchar_t* channel;
        LONG code, reason;
        std::vector<CString> direct;
    };
    const CString onEvent = FormatString(L"%d|streaming:restart|w|", int(CProxy_ICorvixMavrenEvents::kOnEvent));
    const CString onNewFile = FormatString(L"%d|C:\\w.flv|", int(CProxy_ICorvixMavrenEvents::kOnNewFile));
    const Case cases[] = {
        {L"<channel name=\"w\" file=\"C:\\w.flv\" />", 6, LONG(0x8004022B), {onEvent, onNewFile + L"131073|0|w"}},
        {L"<channel name=\"w\" file=\"C:\\w.flv\" />", 3, LONG(0x80072775), {onEvent, onNewFile + L"1|0|w"}},
        {L"<channel name=\"w\" rtmpUrl=\"rtmp://h/app\" streamName=\"k\" />", 3, LONG(0x80072775), {onEvent}},  // no file: no OnNewFile
    };
    for (const Case& test : cases) {
        ASSERT_EQ(dlg.StartStream(test.channel), S_OK);
        IGraphBuilderEngine* graph = Find(L"w")->graph.Get();
        ControlOf(graph)->ClearJournal();
        page.Clear();
        sink->calls.clear();
        CString stateAtNewFile;
        sink->onInvoke = [&] {
            if (sink->calls.back().dispid != CProxy_ICorvixMavrenEvents::kOnNewFile) return;
            BStr state;
            graph->GetParameter(BStr(L"state\\state"), state.Put());
            stateAtNewFile = state.ToString();
        };
        Raise(graph, 6, LONG(0x8004025D), L"0");
        Raise(graph, test.code, test.reason, L"0");
        dlg.SendMessage(kOutputGraphMessage, WPARAM(Find(L"w")->instanceId), 0);

        EXPECT_EQ(page.Scripts(), std::vector<CString>{L"AppOnEvent('streaming:unsupported_video_codec', 'w', '');"});
        EXPECT_EQ(DirectCalls(), test.direct);
        EXPECT_EQ(stateAtNewFile, test.direct.size() > 1 ? L"stopped" : L"");
        EXPECT_EQ(States(graph), (std::vector<CString>{L"stopped", L"running"}));
        // Another instance id: nothing.
        Raise(graph, 6, LONG(0x8004022B), L"0");
        dlg.SendMessage(kOutputGraphMessage, WPARAM(Find(L"w")->instanceId + 100), 0);
        EXPECT_TRUE(sink->calls.empty());
        sink->onInvoke = nullptr;
        ASSERT_EQ(dlg.StopStream(L"w"), S_OK);
    }
}

// A sink that stops the output from its handler: the record it freed is not
// used again, and the stopped graph is not run.
TEST_F(OutputGraphEvents, SinkStoppingTheOutputLeavesItStopped)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"w\" file=\"C:\\w.flv\" />"), S_OK);
    ComPtr<IGraphBuilderEngine> graph = Find(L"w")->graph;
    ControlOf(graph.Get())->ClearJournal();
    sink->onInvoke = [&] {
        if (Find(L"w")) {
            EXPECT_EQ(dlg.Call(L"stopstream", L"w", 255), S_OK);
        }
    };
    Raise(graph.Get(), 6, LONG(0x8004022B), L"0");
    dlg.SendMessage(kOutputGraphMessage, WPARAM(Find(L"w")->instanceId), 0);
    EXPECT_EQ(Find(L"w"), nullptr);
    const std::vector<CString> states = States(graph.Get());
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), L"stopped");
    sink->onInvoke = nullptr;
}

// An encoder error: a hardware encoder's object reports it with the output's
// encoder id, a software encoder's graph once for each failure it holds; each
// posts its message as its document asks.
TEST_F(OutputGraphEvents, EncoderErrorsNameTheOutputAndItsSharedContext)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"hw\" file=\"C:\\hw.flv\"><configuration ctxshareid=\"ctx1\">"
                              L"<video hwcodec=\"nvenc\" /></configuration></channel>"),
              S_OK);
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"sw\" file=\"C:\\sw.flv\"><configuration ctxshareid=\"ctx2\" />"
                              L"</channel>"),
              S_OK);
    const ComPtr<IUnknown> encode = Find(L"hw")->encode;
    const ComPtr<IGraphBuilderEngine> encoder = Find(L"sw")->encoderGraph;
    ASSERT_TRUE(encode && encoder);
    page.Clear();
    Raise(encoder.Get(), 3, 0, L"0");
    Raise(encoder.Get(), 1, 0, L"0");
    Raise(encoder.Get(), 3, 0, L"0");
    Variant news(int32_t(0));
    ASSERT_EQ(ControlOf(encode.Get())->Fire(BStr(L"event"), 1, &news, nullptr), S_OK);
    MSG message;
    while (PeekMessageW(&message, dlg.m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(page.Scripts(), (std::vector<CString>{L"AppOnEvent('streaming:sysmem_video_codec_error', 'sw', 'ctx2');",
                                                    L"AppOnEvent('streaming:sysmem_video_codec_error', 'sw', 'ctx2');",
                                                    L"AppOnEvent('streaming:hardware_video_codec_error', 'hw', 'ctx1');"}));
    // Another id: nothing.
    page.Clear();
    dlg.SendMessage(kEncoderMessage, WPARAM(Find(L"hw")->encoderEventId + 100), 0);
    EXPECT_TRUE(page.Scripts().empty());
}

TEST_F(OutputGraphEvents, DeviceOutputCountsClientsAndFollowsItsSetting)
{
    ScriptNext(L"graph", L"node:Live:VideoSource", L"IBaseFilter");
    ScriptNext(L"node", L"pins", L"flags");
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, kDevOutCommand, L"device");
    ASSERT_TRUE(SetMenu(dlg.m_hWnd, menu));
    const auto checked = [&] { return (GetMenuState(menu, kDevOutCommand, MF_BYCOMMAND) & MF_CHECKED) != 0; };

    // Built: the check mark follows the setting on this path too.
    dlg.m_settings.m_enableDevOut = 1;
    EXPECT_EQ(dlg.UpdateVCamState(), S_OK);
    EXPECT_TRUE(checked());
    IGraphBuilderEngine* graph = dlg.m_outputs.vcamGraph.Get();
    ASSERT_NE(graph, nullptr);
    ComPtr<IUnknown> source;
    ASSERT_EQ(graph->GetNode(BStr(L"Live:VideoSource"), source.Put()), S_OK);
    page.Clear();

    Raise(graph, 0x8001, 2, L"node:FileWriter");
    Raise(graph, 0x8001, 5, L"node:Live:VideoSource");  // not the writer: ignored
    dlg.SendMessage(kDeviceOutputMessage, 0, 0);
    Raise(graph, 0x8001, 0, L"node:FileWriter");
    dlg.SendMessage(kDeviceOutputMessage, 0, 0);
    EXPECT_EQ(page.Scripts(), (std::vector<CString>{L"AppOnEvent('propupdate', 'vcamconn', '2');",
                                                    L"AppOnEvent('propupdate', 'vcamconn', '0');"}));
    EXPECT_EQ(dlg.m_outputs.vcamState, 0);
    const std::vector<CString> journal = JournalOf(ControlOf(source.Get()).Get());
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(std::vector<CString>(journal.end() - 2, journal.end()),
              (std::vector<CString>{L"PinClearFlagBits(0x20000000000)", L"PinSetFlagBits(0x20000000000)"}));

    // A build that fails turns the setting off and takes the check mark away.
    ScriptNext(L"graph", L"hr:Configure", L"0x80004005");
    EXPECT_EQ(dlg.UpdateVCamState(), E_FAIL);
    EXPECT_EQ(dlg.m_settings.m_enableDevOut, 0);
    EXPECT_FALSE(checked());
    EXPECT_EQ(dlg.m_outputs.vcamGraph.Get(), nullptr);
    SetMenu(dlg.m_hWnd, nullptr);
    DestroyMenu(menu);
}

// A size change of the replay's picture updates the replay's graph; another event,
// another instance id, or an output whose kind is not exactly "replay" changes nothing.
TEST_F(OutputGraphEvents, ReplaySizeChangeReachesOnlyAReplaysGraph)
{
    const struct {
        const wchar_t* type;
        WPARAM instance;
        LPARAM what;
        bool updated;
    } cases[] = {{L"replay", 77, 3, true}, {L"replay", 77, 2, false}, {L"replay", 78, 3, false}, {L"Replay", 77, 3, false}};
    for (const auto& test : cases) {
        COutputChannel output;
        output.name = L"rp";
        output.type = test.type;
        output.instanceId = 77;
        ASSERT_EQ(output.graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ASSERT_EQ(dlg.m_renderEngine->CreateObject(BStr(L"<object id=\"rp\" type=\"video\"/>"), nullptr,
                                                   output.replayObject.Put()),
                  S_OK);
        const ComPtr<IGraphBuilderEngine> graph = output.graph;
        dlg.m_outputs.streams[L"rp"] = output;
        dlg.SendMessage(kReplayObjectMessage, test.instance, test.what);
        EXPECT_EQ(Journalled(graph.Get(), L"SetIntParameter(target\\video\\update, 1)"), test.updated)
            << test.type << " " << test.instance << " " << test.what;
        dlg.m_outputs.streams.erase(L"rp");
    }
}

} // namespace
