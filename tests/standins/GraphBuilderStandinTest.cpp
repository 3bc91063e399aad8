#include "common/StandinAccess.h"
#include "common/Test.h"

#include <strmif.h>

#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/GraphNodes.h"
#include "platform/Variant.h"
#include "TestWindow.h"

namespace {

using GraphBuilderStandin = StandinTest;

// The frame of a live audio graph document, as the studio sends it.
const wchar_t* kMetersDocument =
    L"<configure>\n\t<graphcontrol debuggraph=\"1\" log=\"1\" />\n\t<source type=\"live\" audioclsid=\"empty\" />\n"
    L"\t<target type=\"graphsplitter\" />\n\t<params>\n\t\t<event />\n\t</params>\n</configure>";

ComPtr<IGraphBuilderEngine> CreateGraph(const CLSID& clsid = CLSID_GraphBuilderEngine)
{
    ComPtr<IGraphBuilderEngine> graph;
    EXPECT_EQ(graph.CreateInstance(clsid, nullptr, CLSCTX_ALL), S_OK);
    return graph;
}

CString ReadParameter(IGraphBuilderEngine* graph, const wchar_t* path)
{
    BStr value;
    if (FAILED(graph->GetParameter(BStr(path), value.Put()))) return L"<failed>";
    return value.ToString();
}

TEST_F(GraphBuilderStandin, JournalsTheStudioOrderAndKeepsItsDocuments)
{
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"node:Effect:KRAudioGain"),
                                            BStr(L"IGraphNodeParameters,IBaseFilter")),
              S_OK);
    auto graph = CreateGraph();
    ASSERT_TRUE(graph);
    auto control = FindStandin(L"graph");
    ASSERT_TRUE(control);
    EXPECT_EQ(ControlOf(graph.Get()).Get(), control.Get());  // the registry reaches the object the code made

    // Any object serves as the clock here; the stand-in only keeps what it is bound to.
    ComPtr<IUnknown> clock(control.Get());
    EXPECT_EQ(graph->Configure(BStr(kMetersDocument)), S_OK);
    EXPECT_EQ(graph->BindNode(BStr(L"Graph:Clock"), clock.Get()), S_OK);
    EXPECT_EQ(graph->Build(BStr(kMetersDocument)), S_OK);

    ComPtr<IUnknown> node;
    ASSERT_EQ(graph->GetNode(BStr(L"Effect:KRAudioGain"), node.Put()), S_OK);
    ComPtr<IGraphNodeParameters> parameters;
    ASSERT_EQ(node.As(parameters), S_OK);
    EXPECT_EQ(parameters->SetConfiguration(BStr(L"<configuration gain=\"2\" />")), S_OK);
    ComPtr<IKRFilterProp> effectControl;
    EXPECT_EQ(node.As(effectControl), E_NOINTERFACE);  // only what the script lists
    ComPtr<IUnknown> again;
    ASSERT_EQ(graph->GetNode(BStr(L"Effect:KRAudioGain"), again.Put()), S_OK);
    EXPECT_EQ(again.Get(), node.Get());  // one identity per node

    EXPECT_EQ(graph->SetParameter(BStr(L"state\\state"), BStr(L"running")), S_OK);
    EXPECT_EQ(ReadParameter(graph.Get(), L"state\\state"), CString(L"running"));

    const std::vector<CString> expected = {
        L"Configure(doc#0)",        L"BindNode(Graph:Clock)",           L"Build(doc#1)",
        L"GetNode(Effect:KRAudioGain)", L"GetNode(Effect:KRAudioGain)", L"SetParameter(state\\state, running)",
        L"GetParameter(state\\state)"};
    EXPECT_EQ(JournalOf(control.Get()), expected);
    EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"source\\type"), CString(L"live"));
    EXPECT_EQ(StandinDocumentValue(control.Get(), -1, L"graphcontrol\\debuggraph"), CString(L"1"));
    ComPtr<IUnknown> bound;
    EXPECT_EQ(control->FindObject(BStr(L"bound:Graph:Clock"), bound.Put()), S_OK);
    EXPECT_EQ(bound.Get(), clock.Get());

    auto nodeControl = ControlOf(node.Get());
    EXPECT_EQ(JournalOf(nodeControl.Get()), (std::vector<CString>{L"Node(Effect:KRAudioGain)", L"SetConfiguration(doc#0)"}));
    EXPECT_EQ(StandinDocumentValue(nodeControl.Get(), 0, L"gain"), CString(L"2"));

    // What the code sent stays readable after it let the graph go.
    node.Reset(); again.Reset(); parameters.Reset(); graph.Reset(); bound.Reset(); clock.Reset();
    EXPECT_EQ(control->IsAlive(), S_FALSE);
    EXPECT_EQ(JournalOf(control.Get()).size(), expected.size());
}

TEST_F(GraphBuilderStandin, AnswersWhatTheTestScripts)
{
    auto graph = CreateGraph(CLSID_GraphBuilderEngineFallback2);
    ASSERT_TRUE(graph);
    auto control = ControlOf(graph.Get());

    // A graph that does not reach "running".
    ScriptStandin(control.Get(), L"answer:state\\state", L"stopped");
    EXPECT_EQ(graph->SetParameter(BStr(L"state\\state"), BStr(L"running")), S_OK);
    EXPECT_EQ(ReadParameter(graph.Get(), L"state\\state"), CString(L"stopped"));
    // Decoder lists and other texts; a path nobody set cannot be read.
    ScriptStandin(control.Get(), L"answer:videostream\\decoders", L"a,b");
    EXPECT_EQ(ReadParameter(graph.Get(), L"videostream\\decoders"), CString(L"a,b"));
    EXPECT_EQ(ReadParameter(graph.Get(), L"source\\hwdump"), CString(L"<failed>"));

    // Injected failures, per operation.
    ScriptStandin(control.Get(), L"hr:Configure", L"0x80004005");
    EXPECT_EQ(graph->Configure(BStr(kMetersDocument)), E_FAIL);
    ComPtr<IUnknown> node;
    EXPECT_EQ(graph->GetNode(BStr(L"Live:VideoSource"), node.Put()), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    // Stream count and the subtype of a stream's pin.
    ScriptStandin(control.Get(), L"streams", L"1");
    ScriptStandin(control.Get(), L"pin:0", L"{34363248-0000-0010-8000-00AA00389B71}");
    LONG streams = 0;
    EXPECT_EQ(graph->GetSourceStreamCount(&streams), S_OK);
    EXPECT_EQ(streams, 1);
    ComPtr<IPin> pin;
    ASSERT_EQ(graph->GetSourceStreamPin(0, pin.Put()), S_OK);
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(pin->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.subtype, corvix_uuid::Parse("34363248-0000-0010-8000-00AA00389B71"));
    EXPECT_EQ(graph->GetSourceStreamPin(1, pin.Put()), E_INVALIDARG);

    // Integer parameters and the event handle.
    EXPECT_EQ(graph->SetIntParameter(BStr(L"target\\audio\\volume"), 0), S_OK);
    LONG volume = -1;
    EXPECT_EQ(graph->GetIntParameter(BStr(L"target\\audio\\volume"), &volume), S_OK);
    EXPECT_EQ(volume, 0);
    HANDLE event = nullptr;
    EXPECT_EQ(graph->GetHandleParameter(BStr(L"params\\event\\handle"), &event), S_OK);
    EXPECT_NE(event, nullptr);
}

TEST_F(GraphBuilderStandin, PostsTheDocumentsEventMessageUnlessSilenced)
{
    HiddenTestWindow window;
    auto graph = CreateGraph();
    ASSERT_TRUE(graph);
    auto control = ControlOf(graph.Get());
    HANDLE event = nullptr;
    ASSERT_EQ(graph->GetHandleParameter(BStr(L"params\\event\\handle"), &event), S_OK);

    CString document;
    document.Format(L"<configure><params><event window=\"%I64d\" message=\"1045\" instdata=\"7\" /></params></configure>",
                    reinterpret_cast<long long>(window.Get()));
    ASSERT_EQ(graph->Build(BStr(document)), S_OK);
    Variant lParam(int32_t(3));
    EXPECT_EQ(control->Fire(BStr(L"event"), 1, &lParam, nullptr), S_OK);
    const auto posted = window.Take(1045);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->wParam, WPARAM(7));
    EXPECT_EQ(posted->lParam, LPARAM(3));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);

    document.Replace(L"instdata=\"7\"", L"instdata=\"7\" enable=\"0\"");
    ASSERT_EQ(graph->Rebuild(BStr(document)), S_OK);
    EXPECT_EQ(control->Fire(BStr(L"event"), 1, &lParam, nullptr), S_FALSE);
    EXPECT_FALSE(window.Take(1045).has_value());
}

// A graph built around a splitter source holds its picture and audio-graph
// inputs only: another splitter name is refused when bound after the build,
// and a build fails over one bound before it.
TEST_F(GraphBuilderStandin, RefusesASplitterNodeItsGraphDoesNotHold)
{
    const BStr document(L"<configure><source type=\"graphsplitter\" /><target type=\"file\" /></configure>");
    auto graph = CreateGraph(), picture = CreateGraph();
    ASSERT_TRUE(graph && picture);
    EXPECT_EQ(graph->BindNode(BStr(L"Splitter:Source"), picture.Get()), S_OK);
    ASSERT_EQ(graph->Build(document), S_OK);
    const HRESULT noSuchNode = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    EXPECT_EQ(graph->BindNode(BStr(L"Splitter:SourceVideoGraph"), picture.Get()), noSuchNode);
    EXPECT_EQ(graph->BindNode(BStr(L"Splitter:SourceAudioGraph"), picture.Get()), S_OK);
    EXPECT_EQ(graph->BindNode(BStr(L"Splitter:Source"), nullptr), S_OK);

    auto early = CreateGraph();
    ASSERT_TRUE(early);
    EXPECT_EQ(early->BindNode(BStr(L"Splitter:SourceVideoGraph"), picture.Get()), S_OK);
    EXPECT_EQ(early->Build(document), noSuchNode);
    // Another kind of source holds splitter nodes of its own.
    EXPECT_EQ(early->Build(BStr(kMetersDocument)), S_OK);
}

} // namespace
