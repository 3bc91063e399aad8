// Virtual-camera outputs on the stand-ins: started by name, by the pipe
// server's client events, switched on and off, stopped; and the main window's
// single virtual-camera graph with the watermark filter.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "outputs/OutputStartTest.h"
#include "scenes/TestSubscriber.h"

namespace {

constexpr wchar_t kGraphText[] =
    L"<configure>\n\t<source type=\"graphsplitter\" />\n\t<target type=\"file\" filetype=\"KRSplitProc\" />\n"
    L"\t<videostream native=\"1\">\n\t\t<params copysample=\"0\" />\n\t</videostream>\n"
    L"\t<audiostream native=\"1\">\n\t\t<params copysample=\"1\" />\n\t</audiostream>\n"
    L"\t<params>\n\t\t<event />\n\t</params>\n</configure>";

// The graph text with its parameters, as the graph builder receives it.
CString ExpectedGraph(std::initializer_list<std::pair<const wchar_t*, CString>> values)
{
    CKRXMLParser2 document;
    EXPECT_EQ(document.LoadXml(kGraphText), S_OK);
    for (const auto& [path, value] : values) EXPECT_EQ(document.SetAttribute(path, value), S_OK);
    CString text;
    EXPECT_EQ(document.GetXml(text), S_OK);
    return text;
}

CString Document(IUnknown* object, LONG index)
{
    BStr text;
    if (auto control = ControlOf(object)) control->GetDocument(index, text.Put());
    return text.ToString();
}

class VCamOutput : public OutputStartTest {
protected:
    void TearDown() override
    {
        dlg.StopStreamVCam(nullptr);
        OutputStartTest::TearDown();
    }
    COutputChannel* FindVCam(const wchar_t* name)
    {
        const auto found = dlg.m_outputs.vcams.find(CString(name));
        return found == dlg.m_outputs.vcams.end() ? nullptr : &found->second;
    }
    HRESULT Deliver(int kind, const wchar_t* client, int flag = 0, int processId = 0, int width = 640)
    {
        ComPtr<CCorvixMavrenDlgUIEvent> event;
        EXPECT_EQ(CCorvixMavrenDlgUIEvent::CreateInstance(event), S_OK);
        event->m_kind = kind;
        event->m_text = client;
        event->m_secondText = FormatString(L"inst-%s", client);
        event->m_flag = flag;
        event->m_number = processId;
        event->m_settings.name = L"workspace_wm-0";
        event->m_settings.mipmap = 1;
        event->m_settings.width = width;
        event->m_settings.height = 480;
        event->m_settings.aspectMode = L"letterbox";
        return dlg.OnDlgUIEvent(event.Get());
    }
};

TEST_F(VCamOutput, StartDocumentGivesTheOutputItsViewAndGraph)
{
    dlg.m_settings.m_renderWidth = 1280;
    dlg.m_settings.m_renderHeight = 720;
    ASSERT_EQ(dlg.Call(L"startstreamvcam", L"<vcam name=\"cam\" vcam=\"inst-c_VIDEO\" view=\"1\" />", 255), S_OK);
    COutputChannel* output = FindVCam(L"cam");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->instanceId, 1);
    EXPECT_EQ(dlg.m_outputs.startedCounter, 2);
    ASSERT_TRUE(output->outputView);
    EXPECT_EQ(output->outputView->name, L"workspace_wm-1");
    EXPECT_EQ(output->outputView->width, 1280);
    EXPECT_EQ(output->outputView->height, 720);
    EXPECT_EQ(output->outputView->aspectMode, L"letterbox");
    EXPECT_EQ(output->outputView->premul, 1);
    EXPECT_EQ(Document(output->graph.Get(), 0), ExpectedGraph({{L"params\\event\\window", L"0"},
                                                               {L"params\\event\\message", L"1047"},
                                                               {L"params\\event\\instdata", L"1"},
                                                               {L"target\\file", L"inst-c_VIDEO"}}));
    EXPECT_TRUE(Journalled(output->graph.Get(), L"BindNode(Splitter:Source)"));
    EXPECT_TRUE(Journalled(output->graph.Get(), L"SetParameter(state\\state, running)"));

    // The same name again: the old graph goes first, the new output a new id.
    const ComPtr<IStandinControl> oldGraph = ControlOf(output->graph.Get());
    ASSERT_EQ(dlg.StartStreamVCam(L"<vcam name=\"cam\" vcam=\"t\"><configuration>"
                                  L"<video width=\"320\" height=\"200\" aspectmode=\"crop\" OutArgb=\"1\" /></configuration></vcam>"),
              S_OK);
    EXPECT_EQ(oldGraph->IsAlive(), S_FALSE);
    output = FindVCam(L"cam");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->instanceId, 2);
    EXPECT_EQ(output->outputView->name, L"workspace_wm-0");
    EXPECT_EQ(output->outputView->width, 320);
    EXPECT_EQ(output->outputView->aspectMode, L"crop");
    EXPECT_EQ(output->outputView->argb, 1);
}

TEST_F(VCamOutput, FailedStartsStoreNothingAndGiveTheCounterBack)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* failingStep;  // scripted on the next graph
        HRESULT expected;
    } cases[] = {
        {L"<vcam vcam=\"t\" />", nullptr, E_INVALIDARG},
        {L"<vcam name=\"n\" />", nullptr, E_INVALIDARG},
        {L"<vcam name=\"n\" vcam=\"t\" view=\"-1\" />", nullptr, E_INVALIDARG},
        {L"<vcam name=\"n\" vcam=\"t\"><configuration><video width=\"20000\" height=\"100\" /></configuration></vcam>", nullptr,
         E_INVALIDARG},
        {L"<vcam name=\"n\" vcam=\"t\" />", L"hr:Configure", E_FAIL},
        {L"<vcam name=\"n\" vcam=\"t\" />", L"hr:BindNode", E_FAIL},
    };
    for (const Case& c : cases) {
        if (c.failingStep) ScriptNext(L"graph", c.failingStep, L"0x80004005");
        EXPECT_EQ(dlg.StartStreamVCam(c.text), c.expected) << c.text;
        EXPECT_TRUE(dlg.m_outputs.vcams.empty()) << c.text;
        EXPECT_EQ(dlg.m_outputs.startedCounter, 1) << c.text;
        StandinRegistry()->Reset();
        ScriptWriterNodes();
    }
    EXPECT_EQ(dlg.Call(L"startstreamvcam", nullptr, 255), E_POINTER);
    EXPECT_TRUE(FAILED(dlg.StartStreamVCam(L"<vcam")));
}

TEST_F(VCamOutput, ClientEventsStartSwitchAndStopOutputs)
{
    ScriptNext(L"graph", L"node:Live:VideoSource", L"IBaseFilter");
    ScriptNext(L"node", L"pins", L"flags");
    CPageListener page{dlg.m_appEventHandlers};

    // Two clients asking for the same picture: one view, two graphs.
    ASSERT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamStart, L"{A}", 0, 111), S_OK);
    ASSERT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamStart, L"{B}", 0, 222), S_OK);
    ASSERT_NE(FindVCam(L"{A}"), nullptr);
    ASSERT_NE(FindVCam(L"{B}"), nullptr);
    EXPECT_EQ(FindVCam(L"{A}")->outputView.Get(), FindVCam(L"{B}")->outputView.Get());
    EXPECT_NE(FindVCam(L"{A}")->graph.Get(), FindVCam(L"{B}")->graph.Get());
    EXPECT_EQ(StandinDocumentValue(ControlOf(FindVCam(L"{B}")->graph.Get()).Get(), 0, L"target\\file"), L"inst-{B}");
    EXPECT_EQ(dlg.m_outputs.vcamClients.size(), 2u);

    // Activity: the page hears of it, the source pin's picture bit follows.
    ComPtr<IUnknown> source;
    ASSERT_EQ(FindVCam(L"{A}")->graph->GetNode(BStr(L"Live:VideoSource"), source.Put()), S_OK);
    EXPECT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamActivity, L"{A}", 0, 111), S_OK);
    EXPECT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamActivity, L"{A}", 1, 111), S_OK);
    EXPECT_EQ(page.Scripts(), (std::vector<CString>{L"OnVCamActivate('{A}', 0, 111);", L"OnVCamActivate('{A}', 1, 111);"}));
    const std::vector<CString> journal = JournalOf(ControlOf(source.Get()).Get());
    EXPECT_EQ(std::vector<CString>(journal.end() - 2, journal.end()),
              (std::vector<CString>{L"PinSetFlagBits(0x20000000000)", L"PinClearFlagBits(0x20000000000)"}));
    BStr connected;
    ASSERT_EQ(dlg.GetProperty(L"streamvcamconn", connected.Put(), 255), S_OK);
    EXPECT_EQ(connected.ToString(), L"111");

    // Activity of a client without output: its entry, and E_INVALIDARG.
    EXPECT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamActivity, L"{C}", 1, 333), E_INVALIDARG);
    EXPECT_EQ(dlg.m_outputs.vcamClients.count(CString(L"{C}")), 1u);
    EXPECT_EQ(Deliver(7, L"{A}"), E_INVALIDARG);

    // A client gone: its entry and output go; the other stays.
    EXPECT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamStop, L"{A}"), S_OK);
    EXPECT_EQ(FindVCam(L"{A}"), nullptr);
    EXPECT_EQ(dlg.m_outputs.vcamClients.count(CString(L"{A}")), 0u);
    ASSERT_NE(FindVCam(L"{B}"), nullptr);
    EXPECT_EQ(dlg.Call(L"stopstreamvcam", L"{other}", 255), S_OK);
    EXPECT_NE(FindVCam(L"{B}"), nullptr);
    EXPECT_EQ(Deliver(CCorvixMavrenDlgUIEvent::kVCamStart, L"{D}", 0, 444, 320), S_OK);
    EXPECT_EQ(dlg.Call(L"stopstreamvcam", nullptr, 255), S_OK);
    EXPECT_TRUE(dlg.m_outputs.vcams.empty());
}

TEST_F(VCamOutput, WatermarkGraphBindsTheFilterAndSetsItsEnable)
{
    dlg.m_channelName = L"studio-cam";
    for (int enabled : {0, 1}) {
        dlg.m_options.outputWatermark = enabled;
        ASSERT_EQ(dlg.BuildVCamWatermarkGraph(), S_OK);
        IUnknown* graph = dlg.m_outputs.vcamGraph.Get();
        EXPECT_EQ(StandinDocumentValue(ControlOf(graph).Get(), 0, L"target\\file"), L"studio-cam");
        EXPECT_EQ(StandinDocumentValue(ControlOf(graph).Get(), 0, L"params\\event\\message"), L"1044");
        EXPECT_EQ(StandinDocumentValue(ControlOf(graph).Get(), 0, L"videostream\\params\\copysample"), L"0");
        EXPECT_TRUE(Journalled(graph, L"BindNode(Splitter:Source, null)"));
        EXPECT_TRUE(Journalled(graph, L"BindNode(EffectUnk:CorvixMavrenWatermark)"));
        EXPECT_TRUE(Journalled(graph, L"SetParameter(state\\state, running)"));
        EXPECT_TRUE(Journalled(graph, FormatString(L"SetIntParameter(effect\\CorvixMavrenWatermark\\enable, %d)", enabled)));
    }
    ScriptNext(L"graph", L"hr:BindNode", L"0x80004005");
    EXPECT_EQ(dlg.BuildVCamWatermarkGraph(), E_FAIL);
}

} // namespace
