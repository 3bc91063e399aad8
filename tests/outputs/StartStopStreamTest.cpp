// Starting and stopping stream outputs on the stand-ins: the graph a writer and
// a render-device output get, a failed start that leaves nothing behind (and
// never repeats the stream key), and outputs that share one encoder.
#include <string>

#include "common/FakeDeviceEnum.h"
#include "common/LogCapture.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "outputs/OutputGraphDocuments.h"
#include "outputs/OutputStartTest.h"
#include "sources/KRMediaEnum.h"

namespace {

using StartStopStream = OutputStartTest;

TEST_F(StartStopStream, WriterOutputGetsItsGraphWriterCallbackAndRunState)
{
    // The writer's inputs: the one before its free input is the mixed audio.
    ScriptNext(L"graph", L"node:FileWriter", L"IFileWriterControl,IBaseFilter");
    ScriptNext(L"node", L"pins", L"video,audio,free");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"rec\" file=\"C:\\out.mp4\" filetype=\"mp4\">"
                              L"<configuration priority=\"2\"><video bitrate=\"0\" renderformat=\"\" /></configuration>"
                              L"<meta title=\"t\" /></channel>"),
              S_OK);
    COutputChannel* output = Find(L"rec");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->type, L"file");
    EXPECT_EQ(output->instanceId, 1);
    EXPECT_EQ(dlg.m_outputs.startedCounter, 2);
    ComPtr<IStandinControl> graph = ControlOf(output->graph.Get());
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\filetype"), L"unk\\mp4");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\file").Left(10), L"C:\\out.mp4");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"videocompressor\\params\\bitrate"), L"400000");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"videostream\\params\\threadpriority"), L"2");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"params\\event\\instdata"), L"1");
    EXPECT_TRUE(Journalled(output->graph.Get(), L"BindNode(Splitter:Source)"));
    EXPECT_TRUE(Journalled(output->graph.Get(), L"SetParameter(state\\state, running)"));
    ComPtr<IUnknown> writer;
    ASSERT_EQ(output->graph->GetNode(BStr(L"FileWriter"), writer.Put()), S_OK);
    EXPECT_TRUE(Journalled(writer.Get(), L"SetCallback(callback)"));
    EXPECT_TRUE(Journalled(writer.Get(), L"SetTrackName(Mixed Audio)"));
    EXPECT_NE(output->writerCallback, nullptr);

    // The same name again: the old output goes first, the new one gets a new id.
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"rec\" file=\"C:\\b.flv\" run=\"2\" />"), S_OK);
    output = Find(L"rec");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->instanceId, 2);
    EXPECT_EQ(StandinDocumentValue(ControlOf(output->graph.Get()).Get(), 0, L"target\\filetype"), L"flash\\flv");
    EXPECT_TRUE(Journalled(output->graph.Get(), L"SetParameter(state\\state, paused)"));

    EXPECT_EQ(dlg.StopStream(L"other"), S_OK);
    EXPECT_EQ(dlg.m_outputs.streams.size(), 1u);
    EXPECT_EQ(dlg.StopStream(nullptr), S_OK);
    EXPECT_TRUE(dlg.m_outputs.streams.empty());
}

TEST_F(StartStopStream, RenderDeviceOutputDelaysBothStreamsAndRuns)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"mon\" filetype=\"renderdev\" file=\"dev1\" />"), S_OK);
    COutputChannel* output = Find(L"mon");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->type, L"renderdev");
    ComPtr<IStandinControl> graph = ControlOf(output->graph.Get());
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\type"), L"renderdev");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\dev"), L"dev1");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"audiostream\\native"), L"0");
    for (LONG index : {0, 1})
        EXPECT_EQ(JournalOf(FindStandin(L"streamdelay", index).Get()),
                  std::vector<CString>{L"SetConfiguration(<configuration enable=\"1\" delay=\"1000000\" />)"});
    EXPECT_TRUE(Journalled(output->graph.Get(), L"BindNode(EffectUnk:KRStreamDelayAudio)"));
    EXPECT_TRUE(Journalled(output->graph.Get(), L"SetParameter(state\\state, running)"));
}

// Every failing step of a start: its HRESULT, nothing stored, the counter back,
// and the stream key in no log line.
TEST_F(StartStopStream, FailedStartLeavesNothingAndNeverLogsTheKey)
{
    struct Case {
        const wchar_t* kind;
        const wchar_t* key;
        const wchar_t* extra;  // channel attributes besides name and the RTMP target
        const wchar_t* configuration;
    };
    const Case cases[] = {
        {L"graph", L"hr:BindNode", L"", L""},
        {L"graph", L"hr:Build", L"", L""},
        {L"graph", L"hr:GetNode", L"", L""},
        {L"graph", L"hr:SetParameter", L"", L""},
        {L"streamdelay", L"hr:SetConfiguration", L"filetype=\"renderdev\" file=\"dev\"", L""},
        {L"graph", L"hr:SetParameter", L"filetype=\"renderdev\" file=\"dev\"", L""},
        {L"framerateconv", L"hr:SetFlags", L"", L"<video frametime=\"400000\" />"},
        {L"encoderctx", L"hr:SetOptions", L"", L""},
    };
    constexpr HRESULT kFailure = HRESULT(0x80004005);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.kind) << " " << CString(c.key) << " " << CString(c.extra));
        StandinRegistry()->Reset();
        ScriptWriterNodes();
        ScriptNext(c.kind, c.key, L"0x80004005");
        LogCapture log;
        const CString text = FormatString(
            L"<channel name=\"live\" rtmpUrl=\"rtmp://u:pw9x@h/app\" streamName=\"sk-SECRET\" %s>"
            L"<configuration ctxshareid=\"%s\">%s</configuration></channel>",
            c.extra, wcscmp(c.kind, L"encoderctx") == 0 ? L"c" : L"", c.configuration);
        // Through the command, as pages and automation clients start outputs.
        const HRESULT hr = dlg.Call(L"startstream", text, CCorvixMavrenDlg::kFullAccess);
        EXPECT_EQ(hr, kFailure);
        EXPECT_TRUE(dlg.m_outputs.streams.empty());
        EXPECT_EQ(dlg.m_outputs.startedCounter, 1);
        EXPECT_TRUE(dlg.m_outputs.noiseRegistry.empty());
        EXPECT_EQ(dlg.Call(L"stopstream", L"live", CCorvixMavrenDlg::kFullAccess), S_OK);
        EXPECT_EQ(log.Text().find(L"pw9x"), std::wstring::npos);
        EXPECT_EQ(log.Text().find(L"SECRET"), std::wstring::npos);
    }
}

TEST_F(StartStopStream, OutputsOfOneContextShareTheEncoder)
{
    // The codec text's "&" parts become context options unless marked "ex:".
    const outputdocs::EncoderOptions options =
        outputdocs::MakeEncoderOptions(L"libx264ext&ex:fps:10000000/400000&preset:fast", 400000, 4);
    EXPECT_EQ(options.codec, L"libx264ext");
    EXPECT_EQ(options.options, L"ctx:b:400000&ctx:g:4&fps:10000000/400000&ctx:preset:fast");
    EXPECT_EQ(outputdocs::MakeEncoderOptions(L"x", 0, 0).options, L"ctx:b:400000&ctx:g:4");

    ASSERT_EQ(dlg.StartStream(L"<channel name=\"a\" file=\"C:\\a.flv\"><configuration ctxshareid=\"c\">"
                              L"<video codec=\"h264&amp;preset:fast\" bitrate=\"900\" /></configuration></channel>"),
              S_OK);
    EXPECT_EQ(JournalOf(FindStandin(L"encoderctx").Get()),
              (std::vector<CString>{L"SetCodec(h264)", L"SetOptions(ctx:b:900&ctx:g:4&ctx:preset:fast)"}));
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"b\" filetype=\"renderdev\" file=\"dev\">"
                              L"<configuration ctxshareid=\"c\" /></channel>"),
              S_OK);
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"u\" file=\"C:\\u.flv\" />"), S_OK);
    COutputChannel* first = Find(L"a");
    COutputChannel* second = Find(L"b");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->encoderEventId, first->instanceId);
    EXPECT_EQ(second->outputView.Get(), first->outputView.Get());
    EXPECT_EQ(second->encoderGraph.Get(), first->encoderGraph.Get());
    EXPECT_EQ(second->sourceObject.Get(), first->encoderGraph.Get());
    EXPECT_EQ(Find(L"u")->encoderGraph, nullptr);
    EXPECT_EQ(StandinDocumentValue(ControlOf(second->graph.Get()).Get(), 0, L"videostream\\native"), L"1");
    EXPECT_EQ(StandinDocumentValue(ControlOf(second->graph.Get()).Get(), 0, L"videostream\\params\\nonblocking"),
              L"0");

    // Stopping the only writer of the context keeps the encoder running for the
    // render-device output.
    ComPtr<IGraphBuilderEngine> encoder = first->encoderGraph;
    const size_t before = JournalOf(ControlOf(encoder.Get()).Get()).size();
    ASSERT_EQ(dlg.StopStream(L"a"), S_OK);
    const std::vector<CString> journal = JournalOf(ControlOf(encoder.Get()).Get());
    ASSERT_GT(journal.size(), before);
    EXPECT_EQ(journal.back(), L"SetParameter(state\\state, running)");
    EXPECT_EQ(dlg.m_outputs.streams.size(), 2u);
}

TEST_F(StartStopStream, HardwareCodecIgnoresFrameFormatAndFrameTime)
{
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"hw\" file=\"C:\\h.flv\"><configuration><video hwcodec=\"nvenc\" "
                              L"frametime=\"400000\" biCompression=\"5\" /></configuration></channel>"),
              S_OK);
    COutputChannel* output = Find(L"hw");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(FindStandin(L"framerateconv"), nullptr);
    EXPECT_EQ(output->outputView->biCompression, 0);
    ASSERT_NE(output->encode, nullptr);
    EXPECT_EQ(output->sourceObject.Get(), output->encode.Get());
    EXPECT_EQ(StandinDocumentValue(ControlOf(output->graph.Get()).Get(), 0, L"videostream\\native"), L"1");
}

TEST_F(StartStopStream, ReplayRendersIntoAnEngineObjectThroughTheScheduleEffects)
{
    FakeSystemDeviceEnum devices;
    FakeDevice pcm = FakeDevice::Named(L"PCM", L"@device:acm:pcm");
    pcm.properties.emplace_back(L"AcmId", Variant(uint32_t(1)));
    devices.SetDevices(kCategoryAudioCompressor, {FakeDevice::Named(L"MP3", L"@device:acm:mp3"), pcm});
    dlg.m_outputs.graphControlStream = L"<graphcontrol stream=\"1\" />";  // replaced by the replay's
    dlg.m_outputs.graphControlReplay = L"<graphcontrol replay=\"1\" />";
    dlg.m_audioOutputs[0] = L"<audio dev=\"first\" />";  // the third setting is empty: the first serves
    const wchar_t* kReplay = L"<channel name=\"r\" filetype=\"replay\" replaytime=\"50000000\">"
                             L"<configuration><audio sounddev=\"2\" enable=\"0\" /></configuration></channel>";
    ASSERT_EQ(dlg.StartStream(kReplay), S_OK);
    COutputChannel* output = Find(L"r");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->type, L"replay");
    EXPECT_EQ(output->streamSchedule, 1);
    EXPECT_EQ(output->scheduledDuration, 50000000);
    EXPECT_EQ(output->replayObjectId.Left(4), L"obj-");
    ComPtr<IStandinControl> graph = ControlOf(output->graph.Get());
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\type"), L"render");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"graphcontrol\\replay"), L"1");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"graphcontrol\\stream"), L"<missing>");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\video\\rendprior"), L"DX11S");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"target\\audio\\dev"), L"first");
    EXPECT_EQ(StandinDocumentValue(graph.Get(), 0, L"videostream\\dx11rcaps"), L"1");
    EXPECT_TRUE(Journalled(output->graph.Get(), L"BindNode(Render:VMR9Allocator)"));
    EXPECT_TRUE(Journalled(output->graph.Get(), L"BindNode(EffectUnk:PCMForCorvixStreamScheduleAudio)"));
    EXPECT_TRUE(Journalled(output->graph.Get(), L"SetIntParameter(target\\audio\\volume, 0)"));
    EXPECT_FALSE(Journalled(output->graph.Get(), L"BindNode(Splitter:SourceAudioGraph)"));
    for (LONG index : {0, 1}) {
        EXPECT_EQ(JournalOf(FindStandin(L"streamschedule", index).Get()),
                  std::vector<CString>{L"SetConfiguration(<configuration enable=\"1\" />)"});
        EXPECT_EQ(JournalOf(FindStandin(L"streamdelay", index).Get()),
                  std::vector<CString>{L"SetConfiguration(<configuration enable=\"1\" delay=\"50000000\" />)"});
    }

    // Without a PCM compressor a replay cannot start.
    devices.SetDevices(kCategoryAudioCompressor, {FakeDevice::Named(L"MP3", L"@device:acm:mp3")});
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"r2\" filetype=\"replay\" />"), E_UNEXPECTED);
    EXPECT_EQ(Find(L"r2"), nullptr);
    EXPECT_EQ(dlg.m_outputs.startedCounter, 2);
}

TEST_F(StartStopStream, NoiseViewLeavesTheRegistryWithItsLastUser)
{
    const wchar_t* kNoise = L"<channel name=\"n\" file=\"C:\\n.flv\"><configuration><video noise=\"1\" />"
                            L"</configuration></channel>";
    ASSERT_EQ(dlg.StartStream(kNoise), S_OK);
    ASSERT_EQ(dlg.m_outputs.noiseRegistry.size(), 1u);
    // A virtual-camera output shows the same view; stopping every stream leaves it.
    dlg.m_outputs.vcams[L"cam"].outputView = Find(L"n")->outputView;
    EXPECT_EQ(dlg.StopStream(nullptr), S_OK);
    EXPECT_TRUE(dlg.m_outputs.streams.empty());
    EXPECT_EQ(dlg.m_outputs.vcams.size(), 1u);
    EXPECT_EQ(dlg.m_outputs.noiseRegistry.size(), 1u);

    dlg.m_outputs.vcams.clear();
    ASSERT_EQ(dlg.StartStream(kNoise), S_OK);
    const CString id = Find(L"n")->outputView->m_sceneObjectId;
    EXPECT_EQ(dlg.m_outputs.noiseRegistry.count(id), 1u);
    EXPECT_EQ(dlg.StopStream(L"n"), S_OK);
    EXPECT_EQ(dlg.m_outputs.noiseRegistry.count(id), 0u);
}

} // namespace

namespace {

// The graph documents a start builds, against golden texts in data/.
TEST(OutputGraphTexts, DocumentsMatchTheirGoldenTexts)
{
    CKRXMLParser2 channel;
    ASSERT_EQ(channel.LoadXml(L"<channel name=\"rec\"><configuration priority=\"high\">"
                              L"<video bitrate=\"900\" keyfrrate=\"2\"><renderformat videosubtype=\"NV12\" "
                              L"videocx=\"640\" /></video><audio bitrate=\"0\" format=\"aac\" /></configuration>"
                              L"</channel>"),
              S_OK);
    CChannelDescription description;
    ASSERT_EQ(description.Read(channel, L"", SIZE{320, 240}), S_OK);
    outputdocs::OutputGraphInput input;
    input.head = L"<graphcontrol log=\"1\" />";
    input.frameRateConverter = true;
    input.window = 4660;
    input.instanceId = 3;
    CKRXMLParser2 output;
    ASSERT_EQ(outputdocs::OutputGraph(description, channel, input, output), S_OK);
    CString outputText;
    ASSERT_EQ(output.GetXml(outputText), S_OK);

    const std::pair<const wchar_t*, CString> cases[] = {
        {L"encoder-graph.xml", outputdocs::EncoderGraph(L"<graphcontrol log=\"1\" />", true, 4660, 3)},
        {L"output-graph-common.xml", outputText},
        {L"extra-track-graph.xml", outputdocs::ExtraTrackGraph(L"<graphcontrol log=\"1\" />", 0, L"aac")},
    };
    for (const auto& [golden, text] : cases) {
        const CString path = CString(L"data\\") + golden;
        const std::string expected = ReadFileBytes(path);
        if (expected.empty()) WriteFileBytes(CString(path + L".new"), ToUtf8(text));
        EXPECT_EQ(ToUtf8(text), expected) << CString(golden);
    }
}

} // namespace
