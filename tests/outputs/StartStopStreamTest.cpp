// Starting and stopping stream outputs on the stand-ins: the graph a writer and
// a render-device output get, a failed start that leaves nothing behind (and
// never repeats the stream key), and outputs that share one encoder.
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>

#include "common/FakeDeviceEnum.h"
#include "common/LogCapture.h"
#include "common/StandinGraphs.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "outputs/OutputGraphDocuments.h"
#include "outputs/OutputStartTest.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/KRMediaEnum.h"
#include "sources/VideoSource.h"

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

// A recording that names no picture size takes the studio's resolution, as it
// stands when the recording starts; one that names its size keeps it.
TEST_F(StartStopStream, RecordingWithoutASizeTakesTheStudioResolution)
{
    ASSERT_EQ(dlg.ApplyResolution(1280, 720), S_OK);
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"rec\" file=\"C:\\out.mp4\" />"), S_OK);
    ASSERT_NE(Find(L"rec"), nullptr);
    EXPECT_EQ(Find(L"rec")->outputView->width, 1280);
    EXPECT_EQ(Find(L"rec")->outputView->height, 720);

    ASSERT_EQ(dlg.StartStream(L"<channel name=\"sized\" file=\"C:\\b.mp4\"><configuration><video width=\"640\" "
                              L"height=\"360\" /></configuration></channel>"),
              S_OK);
    ASSERT_NE(Find(L"sized"), nullptr);
    EXPECT_EQ(Find(L"sized")->outputView->width, 640);
    EXPECT_EQ(Find(L"sized")->outputView->height, 360);
    EXPECT_EQ(dlg.StopStream(nullptr), S_OK);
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

// Every failing creation, binding, build, writer fetch and run state of a start:
// its HRESULT, the map as it was, the counter back, every object the start made
// released, and the stream key in no log line.
TEST_F(StartStopStream, FailedStartReleasesWhatItMadeAndNeverLogsTheKey)
{
    FakeSystemDeviceEnum devices;  // a replay's PCM compressor
    FakeDevice pcm = FakeDevice::Named(L"PCM", L"@device:acm:pcm");
    pcm.properties.emplace_back(L"AcmId", Variant(uint32_t(1)));
    devices.SetDevices(kCategoryAudioCompressor, {pcm});
    constexpr HRESULT kFailure = HRESULT(0x80004005);
    enum Start { kWriter, kRenderDevice, kReplay, kShared };
    struct Case {
        Start start;
        const wchar_t* kind;  // "render": the window's render engine
        const wchar_t* key;   // "uncreatable": the object cannot be made
        const wchar_t* configuration;
    };
    const Case cases[] = {
        {kWriter, L"render", L"hr:CreateObject", L""},
        {kWriter, L"graph", L"uncreatable", L""},
        {kWriter, L"graph", L"hr:BindNode", L""},
        {kWriter, L"graph", L"hr:Build", L""},
        {kWriter, L"graph", L"hr:GetNode", L""},
        {kWriter, L"node", L"hr:SetCallback", L""},
        {kWriter, L"graph", L"hr:SetParameter", L""},
        {kWriter, L"framerateconv", L"uncreatable", L"<video frametime=\"400000\" />"},
        {kWriter, L"framerateconv", L"hr:SetFlags", L"<video frametime=\"400000\" />"},
        {kWriter, L"encoderctx", L"uncreatable", L""},
        {kWriter, L"encoderctx", L"hr:SetOptions", L""},
        {kRenderDevice, L"streamdelay", L"uncreatable", L""},
        {kRenderDevice, L"streamdelay", L"hr:SetConfiguration", L""},
        {kRenderDevice, L"graph", L"hr:SetParameter", L""},
        {kReplay, L"render", L"hr:CreateObject", L""},
        {kReplay, L"streamschedule", L"uncreatable", L""},
        {kReplay, L"streamschedule", L"hr:SetConfiguration", L""},
        {kReplay, L"graph", L"hr:Build", L""},
        {kReplay, L"graph", L"hr:SetParameter", L""},
        {kShared, L"graph", L"hr:BindNode", L""},
        {kShared, L"graph", L"hr:GetNode", L""},
        {kShared, L"graph", L"hr:SetParameter", L""},
    };
    const wchar_t* kTargets[] = {L"", L"filetype=\"renderdev\" file=\"dev\"", L"filetype=\"replay\"", L""};
    ComPtr<IStandinControl> engine = ControlOf(dlg.m_renderEngine.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.start) << " " << CString(c.kind) << " " << CString(c.key));
        dlg.StopStream(nullptr);
        StandinRegistry()->Reset();
        ScriptWriterNodes();
        // The sharing output that stays: its objects are not the failed start's.
        if (c.start == kShared) {
            ASSERT_EQ(dlg.StartStream(L"<channel name=\"keep\" filetype=\"renderdev\" file=\"dev\">"
                                      L"<configuration ctxshareid=\"c\" /></channel>"),
                      S_OK);
        }
        // An output showing the same view: the replay's own object is the one that fails.
        if (wcscmp(c.kind, L"render") == 0 && c.start == kReplay) {
            ASSERT_EQ(dlg.StartStream(L"<channel name=\"view\" file=\"C:\\v.flv\" />"), S_OK);
        }
        const size_t outputs = dlg.m_outputs.streams.size();
        const int32_t counter = dlg.m_outputs.startedCounter;
        LONG before = 0;
        StandinRegistry()->GetCount(BStr(L""), &before);
        const bool creation = wcscmp(c.key, L"uncreatable") == 0;
        const HRESULT expected = creation ? REGDB_E_CLASSNOTREG : kFailure;
        if (wcscmp(c.kind, L"render") == 0)
            ScriptStandin(engine.Get(), c.key, L"0x80004005");
        else
            ScriptNext(c.kind, c.key, creation ? L"1" : L"0x80004005");
        const bool sharedContext = c.start == kShared || wcscmp(c.kind, L"encoderctx") == 0;
        LogCapture log;
        const CString text = FormatString(
            L"<channel name=\"live\" rtmpUrl=\"rtmp://u:pw9x@h/app\" streamName=\"sk-SECRET\" %s>"
            L"<configuration ctxshareid=\"%s\">%s</configuration></channel>",
            kTargets[c.start], sharedContext ? L"c" : L"", c.configuration);
        // Through the command, as pages and automation clients start outputs.
        const HRESULT hr = dlg.Call(L"startstream", text, CCorvixMavrenDlg::kFullAccess);
        ScriptStandin(engine.Get(), L"hr:CreateObject", L"0");
        EXPECT_EQ(hr, expected);
        EXPECT_EQ(Find(L"live"), nullptr);
        EXPECT_EQ(dlg.m_outputs.streams.size(), outputs);
        EXPECT_EQ(dlg.m_outputs.startedCounter, counter);
        EXPECT_TRUE(dlg.m_outputs.noiseRegistry.empty());
        LONG after = 0;
        StandinRegistry()->GetCount(BStr(L""), &after);
        for (LONG index = before; index < after; ++index) {
            ComPtr<IStandinControl> made;
            StandinRegistry()->GetControl(BStr(L""), index, made.Put());
            BStr kind;
            made->GetKind(kind.Put());
            EXPECT_EQ(made->IsAlive(), S_FALSE) << kind.ToString() << " " << index;
        }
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

    // Stopping one of two writers of the context leaves the encoder alone;
    // stopping the last keeps it running for the render-device output.
    ComPtr<IGraphBuilderEngine> encoder = first->encoderGraph;
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"a2\" file=\"C:\\a2.flv\"><configuration ctxshareid=\"c\" />"
                              L"</channel>"),
              S_OK);
    const size_t before = JournalOf(ControlOf(encoder.Get()).Get()).size();
    ASSERT_EQ(dlg.StopStream(L"a2"), S_OK);
    EXPECT_EQ(JournalOf(ControlOf(encoder.Get()).Get()).size(), before);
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

TEST_F(StartStopStream, MultitrackRecordsOneTrackPerInputAndTheDuplicateLast)
{
    ScriptNext(L"graph", L"node:FileWriter", L"IFileWriterControl,IBaseFilter");
    ScriptNext(L"node", L"pins", L"video,audio,free");
    const auto named = [](const wchar_t* name) {
        ComPtr<IGraphBuilderEngine> graph = ScriptedGraph({});
        ScriptStandin(ControlOf(graph.Get()).Get(), L"answer:custom\\name", name);
        return graph;
    };
    dlg.m_audio.multiTrack = true;
    dlg.m_audio.inputGraphs = {named(L"Mic"), nullptr, named(L"Line")};
    dlg.m_audio.applicationTrack = true;
    dlg.m_audio.applicationTrackGraph = named(L"Game");
    dlg.m_audio.meters = named(L"");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"m\" filetype=\"mp4\" file=\"C:\\m.mp4\"><configuration>"
                              L"<audio multitrack=\"2\" /></configuration></channel>"),
              S_OK);
    COutputChannel* output = Find(L"m");
    ASSERT_NE(output, nullptr);
    const std::vector<ComPtr<IGraphBuilderEngine>> sources = {dlg.m_audio.inputGraphs[0], nullptr,
                                                              dlg.m_audio.inputGraphs[2],
                                                              dlg.m_audio.applicationTrackGraph, dlg.m_audio.meters};
    ASSERT_EQ(output->extraAudioTracks.size(), sources.size());
    ComPtr<IUnknown> writer;
    ASSERT_EQ(output->graph->GetNode(BStr(L"FileWriter"), writer.Put()), S_OK);
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(bool(output->extraAudioTracks[i]), bool(sources[i]));
        if (!sources[i]) continue;
        ComPtr<IStandinControl> track = ControlOf(output->extraAudioTracks[i].Get());
        const auto bound = [&](const wchar_t* node) {
            ComPtr<IUnknown> object;
            track->FindObject(BStr(CString(L"bound:") + node), object.Put());
            return object;
        };
        EXPECT_EQ(bound(L"Render:CustomA").Get(), writer.Get());
        EXPECT_NE(bound(L"Graph"), nullptr);
        EXPECT_EQ(bound(L"Splitter:SourceAudioGraph").Get(), static_cast<IUnknown*>(sources[i].Get()));
        EXPECT_EQ(StandinDocumentValue(track.Get(), 0, L"target\\type"), L"custom");
    }
    std::vector<CString> names;
    for (const CString& line : JournalOf(ControlOf(writer.Get()).Get()))
        if (line.Left(12) == L"SetTrackName") names.push_back(line);
    EXPECT_EQ(names, (std::vector<CString>{L"SetTrackName(Mixed Audio)", L"SetTrackName(Mic)", L"SetTrackName(Line)",
                                           L"SetTrackName(Game)",
                                           L"SetTrackName(Mixed Audio (Duplicate Fix for WMP))"}));

    // Without another extra track there is no duplicate of the mixed track either:
    // inputs and an application track that have no graph are no tracks.
    const struct {
        std::vector<ComPtr<IGraphBuilderEngine>> inputs;
        bool applicationTrack;
        size_t slots;
    } alone[] = {{{}, false, 0}, {{nullptr}, false, 1}, {{}, true, 1}, {{nullptr, nullptr}, true, 3}};
    dlg.m_audio.applicationTrackGraph = nullptr;
    for (const auto& c : alone) {
        SCOPED_TRACE(c.slots);
        dlg.m_audio.inputGraphs = c.inputs;
        dlg.m_audio.applicationTrack = c.applicationTrack;
        ASSERT_EQ(dlg.StartStream(L"<channel name=\"m\" filetype=\"mp4\" file=\"C:\\m.mp4\"><configuration>"
                                  L"<audio multitrack=\"2\" /></configuration></channel>"),
                  S_OK);
        const std::vector<ComPtr<IGraphBuilderEngine>>& tracks = Find(L"m")->extraAudioTracks;
        EXPECT_EQ(tracks.size(), c.slots);
        EXPECT_TRUE(std::none_of(tracks.begin(), tracks.end(), [](const auto& track) { return bool(track); }));
    }
}

// A main window on a message-only window, so that the audio options rebuild its
// audio graphs.
class WindowedStartStopStream : public OutputStartTest {
protected:
    WindowedStartStopStream()
    {
        dlg.m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~WindowedStartStopStream() override
    {
        dlg.StopStream(nullptr);
        dlg.ReleaseAudioGraphs();
        dlg.m_audio.applicationTrackGraph = nullptr;
        DestroyWindow(std::exchange(dlg.m_hWnd, nullptr));
    }
    HRESULT Set(const wchar_t* name, const wchar_t* value)
    {
        CString written(value);
        return dlg.AccessProperty(name, written, 0, 255);
    }
    static ComPtr<IUnknown> Bound(IUnknown* graph, const wchar_t* node)
    {
        ComPtr<IUnknown> object;
        ControlOf(graph)->FindObject(BStr(CString(L"bound:") + node), object.Put());
        return object;
    }

    FakeSystemDeviceEnum devices;  // no capture device: the meters graph records nothing
};

// The option properties build the graphs a multitrack recording records: a track
// per input, then the application track, then the duplicate. The mixed audio and
// the duplicate come from the main audio graph, which carries the mix even when
// the split graph's source is muted (no device output, no output audio).
TEST_F(WindowedStartStopStream, MultitrackOptionGivesARecordingATrackPerInputAndTheApplicationTrack)
{
    dlg.m_audio.inputCount = 2;
    dlg.m_settings.m_enableDevOut = 0;
    dlg.m_options.outputAudio = 0;
    ASSERT_EQ(Set(L"sound_activeapptrack", L"1"), S_OK);
    EXPECT_FALSE(dlg.m_audio.applicationTrackGraph);  // alone it builds no graph
    ASSERT_EQ(Set(L"experimental:multitrackrec", L"1"), S_OK);
    ASSERT_EQ(dlg.m_audio.inputGraphs.size(), 2u);
    ASSERT_TRUE(dlg.m_audio.applicationTrackGraph);
    ASSERT_TRUE(dlg.m_audio.meters);
    EXPECT_TRUE(Journalled(dlg.m_audio.split.Get(), L"SetIntParameter(source\\mute, 1)"));

    ScriptNext(L"graph", L"node:FileWriter", L"IFileWriterControl,IBaseFilter");
    ScriptNext(L"node", L"pins", L"video,audio,free");
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"m\" filetype=\"mp4\" file=\"C:\\m.mp4\"><configuration>"
                              L"<audio multitrack=\"2\" /></configuration></channel>"),
              S_OK);
    COutputChannel* output = Find(L"m");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(Bound(output->graph.Get(), L"Splitter:SourceAudioGraph").Get(),
              static_cast<IUnknown*>(dlg.m_audio.meters.Get()));
    const std::vector<IUnknown*> sources = {dlg.m_audio.inputGraphs[0].Get(), dlg.m_audio.inputGraphs[1].Get(),
                                            dlg.m_audio.applicationTrackGraph.Get(), dlg.m_audio.meters.Get()};
    ASSERT_EQ(output->extraAudioTracks.size(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(Bound(output->extraAudioTracks[i].Get(), L"Splitter:SourceAudioGraph").Get(), sources[i]) << i;
    ComPtr<IUnknown> writer;
    ASSERT_EQ(output->graph->GetNode(BStr(L"FileWriter"), writer.Put()), S_OK);
    std::vector<CString> names;
    for (const CString& line : JournalOf(ControlOf(writer.Get()).Get()))
        if (line.Left(12) == L"SetTrackName") names.push_back(line);
    EXPECT_EQ(names, (std::vector<CString>{L"SetTrackName(Mixed Audio)", L"SetTrackName(Audio Playback #0)",
                                           L"SetTrackName(Audio Playback #1)", L"SetTrackName(Application Audio)",
                                           L"SetTrackName(Mixed Audio (Duplicate Fix for WMP))"}));

    // The option off again: the rebuilt audio has no per-input graph and a
    // multitrack recording gets the mixed audio only.
    ASSERT_EQ(Set(L"experimental:multitrackrec", L"0"), S_OK);
    EXPECT_TRUE(dlg.m_audio.inputGraphs.empty());
    EXPECT_FALSE(dlg.m_audio.applicationTrackGraph);
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"m\" filetype=\"mp4\" file=\"C:\\m.mp4\"><configuration>"
                              L"<audio multitrack=\"2\" /></configuration></channel>"),
              S_OK);
    EXPECT_TRUE(Find(L"m")->extraAudioTracks.empty());
}

TEST_F(StartStopStream, ReplaySourcesReloadOnceAcrossTheScenesThatShowThem)
{
    FakeSystemDeviceEnum devices;
    FakeDevice pcm = FakeDevice::Named(L"PCM", L"@device:acm:pcm");
    pcm.properties.emplace_back(L"AcmId", Variant(uint32_t(1)));
    devices.SetDevices(kCategoryAudioCompressor, {pcm});
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(3), S_OK);
    std::vector<CVideoPlaceConfig*> scenes;
    for (const auto& scene : dlg.m_scenes.m_scenes) scenes.push_back(scene.Get());
    // The replay's source in the first two scenes (twice in the first), another
    // output's source in the third.
    ComPtr<CVideoSource> replay, other;
    ASSERT_EQ(CreateVideoSource(replay), S_OK);
    ASSERT_EQ(CreateVideoSource(other), S_OK);
    replay->m_type = other->m_type = kSourceOutputVideo;
    replay->m_item = L"r";
    other->m_item = L"s";
    const std::pair<CVideoPlaceConfig*, CVideoSource*> places[] = {
        {scenes[0], replay.Get()}, {scenes[1], replay.Get()}, {scenes[0], replay.Get()}, {scenes[2], other.Get()}};
    for (const auto& [scene, source] : places) {
        ComPtr<CVideoItem> item;
        ASSERT_EQ(CreateVideoItem(item), S_OK);
        item->m_scene = scene;
        item->m_source = source;
        source->m_itemList.push_back(item.Get());
        scene->m_items.push_back(item);
    }
    ASSERT_EQ(dlg.StartStream(L"<channel name=\"r\" filetype=\"replay\" />"), S_OK);
    std::map<CVideoPlaceConfig*, int> notified;
    struct Counter : ISceneEvents {
        explicit Counter(std::map<CVideoPlaceConfig*, int>& counts) : counts(counts) {}
        HRESULT OnSceneChanged(CVideoPlaceConfig* scene) override
        {
            ++counts[scene];
            return S_OK;
        }
        std::map<CVideoPlaceConfig*, int>& counts;
    } counter(notified);
    for (CVideoPlaceConfig* scene : scenes) scene->AddListener(&counter);
    EXPECT_EQ(dlg.StopStream(L"r"), S_OK);
    for (CVideoPlaceConfig* scene : scenes) scene->RemoveListener(&counter);
    EXPECT_EQ(notified, (std::map<CVideoPlaceConfig*, int>{{scenes[0], 1}, {scenes[1], 1}}));
    for (CVideoPlaceConfig* scene : scenes) scene->m_items.clear();
    replay->m_itemList.clear();
    other->m_itemList.clear();
}

} // namespace

namespace {

// A text against its golden file in data/; a missing golden file is written
// beside it as ".new" for review.
void ExpectGolden(const wchar_t* golden, const CString& text)
{
    const CString path = CString(L"data\\") + golden;
    const std::string expected = ReadFileBytes(path);
    if (expected.empty()) WriteFileBytes(CString(path + L".new"), ToUtf8(text));
    EXPECT_EQ(ToUtf8(text), expected) << CString(golden);
}

// Fresh engine object ids ("obj-{GUID}-7") with the GUID and number masked.
CString MaskObjectIds(const CString& text)
{
    static const std::wregex kId(L"\\{[0-9A-Fa-f-]{36}\\}-[0-9]+");
    return CString(std::regex_replace(std::wstring(text.GetString()), kId, L"{GUID}-N").c_str());
}

CString DocumentOf(IStandinControl* control, LONG index)
{
    BStr text;
    if (!control || FAILED(control->GetDocument(index, text.Put()))) return L"<none>";
    return text.ToString();
}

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
    for (const auto& [golden, text] : cases) ExpectGolden(golden, text);
}

// What a start of each target type gives the graph builder and the render
// engine, against golden texts in data/.
TEST_F(StartStopStream, EachTargetTypeBuildsItsGoldenDocuments)
{
    FakeSystemDeviceEnum devices;
    FakeDevice pcm = FakeDevice::Named(L"PCM", L"@device:acm:pcm");
    pcm.properties.emplace_back(L"AcmId", Variant(uint32_t(1)));
    devices.SetDevices(kCategoryAudioCompressor, {pcm});
    dlg.m_outputs.graphControlStream = L"<graphcontrol stream=\"1\" />";
    dlg.m_outputs.graphControlReplay = L"<graphcontrol replay=\"1\" />";
    dlg.m_audioOutputs[0] = L"<audio dev=\"first\" />";
    dlg.m_audioOutputs[1] = L"<audio dev=\"second\" />";
    enum Document { kOutputGraph, kEngineObject };
    struct Case {
        const wchar_t* golden;
        const wchar_t* channel;
        bool dx11r;
        Document document;
    };
    const Case cases[] = {
        {L"output-graph-flv.xml", L"<channel name=\"o\" file=\"C:\\o.flv\" />", false, kOutputGraph},
        {L"output-graph-rtmp.xml",
         L"<channel name=\"o\" rtmpUrl=\"rtmp://h/app\" streamName=\"key\"><configuration>"
         L"<audio codec=\"aac\" /></configuration></channel>",
         false, kOutputGraph},
        {L"output-graph-asf.xml",
         L"<channel name=\"o\" filetype=\"asf\" file=\"C:\\o.asf\"><configuration><audio codec=\"wma\" />"
         L"</configuration></channel>",
         false, kOutputGraph},
        {L"output-graph-mp4.xml",
         L"<channel name=\"o\" filetype=\"mp4\" file=\"C:\\o.mp4\" extraConfig=\"movflags:faststart\" />",
         false, kOutputGraph},
        {L"output-graph-renderdev.xml", L"<channel name=\"o\" filetype=\"renderdev\" file=\"dev1\" />", false,
         kOutputGraph},
        {L"output-graph-renderclsid.xml",
         L"<channel name=\"o\" filetype=\"renderclsid\" file=\"{11111111-2222-3333-4444-555555555555}|C:\\o.avi\" />",
         false, kOutputGraph},
        {L"output-graph-replay-dx11r.xml",
         L"<channel name=\"o\" filetype=\"replay\" replaytime=\"20000000\"><configuration>"
         L"<graphcontrol own=\"1\" /><audio sounddev=\"1\" enable=\"1\" /></configuration></channel>",
         true, kOutputGraph},
        {L"output-graph-replay-dx11s.xml",
         L"<channel name=\"o\" filetype=\"replay\"><configuration><audio sounddev=\"2\" /></configuration></channel>",
         false, kOutputGraph},
        {L"output-graph-graphcontrol.xml",
         L"<channel name=\"o\" file=\"C:\\o.flv\"><configuration><graphcontrol own=\"1\"><clock type=\"audio\" />"
         L"</graphcontrol></configuration></channel>",
         false, kOutputGraph},
        {L"encode-object.xml",
         L"<channel name=\"o\" file=\"C:\\o.flv\"><configuration><video hwcodec=\"qsv\" frametime=\"333333\" />"
         L"</configuration></channel>",
         false, kEngineObject},
        {L"replay-video-object.xml", L"<channel name=\"o\" filetype=\"replay\" />", false, kEngineObject},
    };
    const uint32_t flags = dlg.m_flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.golden));
        dlg.m_flags = c.dx11r ? flags | CCorvixMavrenDlg::kFlagDx11Renderer : flags & ~CCorvixMavrenDlg::kFlagDx11Renderer;
        dlg.StopStream(nullptr);
        ASSERT_EQ(dlg.StartStream(c.channel), S_OK);
        const CString text = c.document == kOutputGraph
                                 ? DocumentOf(ControlOf(Find(L"o")->graph.Get()).Get(), 0)
                                 : MaskObjectIds(DocumentOf(ControlOf(dlg.m_renderEngine.Get()).Get(), -1));
        ExpectGolden(c.golden, text);
    }
    dlg.m_flags = flags;
}

} // namespace
