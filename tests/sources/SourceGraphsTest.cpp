// Graphs of media-file sources and the known-device checks.
#include <strmif.h>

#include <algorithm>

#include "common/FakeDeviceEnum.h"
#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "model/KnownCaptureDevices.h"
#include "model/VideoPlaceGlobal.h"
#include "model/VideoSourcePlace.h"
#include "sources/GraphAccess.h"
#include "sources/KRMediaEnum.h"
#include "sources/KnownDeviceChecks.h"
#include "SourceWorld.h"

namespace {

class SourceGraphs : public StandinTest {
protected:
    static void ScriptGraphs(const wchar_t* key, const wchar_t* value)
    {
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(key), BStr(value));
    }
};

TEST_F(SourceGraphs, AFileWhoseSystemGraphFindsMoreDecodersPlaysThroughIt)
{
    SourceWorld world;
    ScriptGraphs(L"streams", L"1");
    ScriptGraphs(L"answer:videostream\\decoders", L"a,b");
    world.source->m_type = kSourceMediaFile;
    world.source->m_item = L"C:\\clip.mp4*extra";
    LogCapture log;
    ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, world.source->m_item, nullptr));
    // Graph I (engine reader) and E both configure; E is asked later and wins a tie.
    EXPECT_NE(log.Text().find(L"Graph mode: e"), std::wstring::npos);
    const auto chosen = ControlOf(world.source->m_sourceGraph.Get());
    EXPECT_EQ(StandinDocumentValue(chosen.Get(), -1, L"source\\extreader"), L"0");
    EXPECT_TRUE(world.source->m_positionTracking);
}

TEST_F(SourceGraphs, StreamsAndPicturesChooseTheEnginesReader)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* firstStream;  // subtype of the system graph's first stream, or null
        const wchar_t* mode;         // the graph taken: the engine's reader or system filters
        int graphs;                  // graph builders created
        bool running;                // started at once (no sync group)
        const wchar_t* file;         // the chosen graph's file: a stream the reader opens gets its options
    } cases[] = {
        {L"rtsp://host/live", nullptr, L"i", 1, true, L"rtsp://host/live\\\\rtsp_transport:tcp&stimeout:3000000*0"},
        {L"C:\\picture.mp4", L"{20676E70-0000-0010-8000-00AA00389B71}", L"i", 2, false, L"C:\\picture.mp4*0"},
        {L"http://host/clip.mp4", nullptr, L"e", 2, true, L"http://host/clip.mp4*0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StandinRegistry()->Reset();
        SourceWorld world;
        ScriptGraphs(L"streams", L"1");
        if (c.firstStream) ScriptGraphs(L"pin:0", c.firstStream);
        world.source->m_type = kSourceMediaFile;
        world.source->m_item = c.path;
        LogCapture log;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceMediaFile, c.path, nullptr));
        EXPECT_NE(log.Text().find(CString(L"Graph mode: ") + c.mode), std::wstring::npos);
        LONG graphs = 0;
        StandinRegistry()->GetCount(BStr(L"graph"), &graphs);
        EXPECT_EQ(graphs, c.graphs);
        const auto chosen = ControlOf(world.source->m_sourceGraph.Get());
        EXPECT_EQ(StandinDocumentValue(chosen.Get(), -1, L"source\\extreader"), *c.mode == L'i' ? L"1" : L"0");
        EXPECT_EQ(StandinDocumentValue(chosen.Get(), -1, L"source\\videofile"), c.file);
        EXPECT_EQ(world.source->m_positionTracking, !c.running);
        bool started = false;
        for (const CString& line : JournalOf(chosen.Get())) started |= line == L"SetParameter(state\\state, running)";
        EXPECT_EQ(started, c.running);
        // A file that keeps its position plays in its group, which it has entered
        // now, and says it can play in one; a stream plays on its own.
        ASSERT_TRUE(world.source->m_syncGroup.Get());
        EXPECT_EQ(world.source->m_syncGroup.Get()->GetCount(), c.running ? 0u : 1u);
        CString syncable;
        EXPECT_EQ(world.source->PropertyCall(L"sync:syncable", syncable, 1, 255), S_OK);
        EXPECT_EQ(syncable, c.running ? L"0" : L"1");
    }
}

TEST_F(SourceGraphs, AnAudioCaptureDeviceBuildsItsGraphWithoutAPicture)
{
    FakeSystemDeviceEnum devices;
    const wchar_t kMicrophone[] = L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave:{mic}";
    devices.SetDevices(kCategoryAudioInput, {FakeDevice::Named(L"Microphone", kMicrophone)});
    for (const bool microphone : {true, false}) {
        SCOPED_TRACE(microphone ? "microphone" : "camera");
        SourceWorld world;
        const CString path = microphone ? CString(kMicrophone).MakeUpper() : CString(L"@device:pnp:\\\\?\\usb#cam");
        world.source->m_type = kSourceDevice;
        world.source->m_item = path;
        ASSERT_EQ(S_OK, world.source->BuildEngineObject(kSourceDevice, path, nullptr));
        EXPECT_EQ(world.source->m_audioOnly, microphone);
        const auto graph = ControlOf(world.source->m_sourceGraph.Get());
        ASSERT_TRUE(graph);
        const std::vector<CString> journal = JournalOf(graph.Get());
        EXPECT_EQ(std::ranges::count(journal, CString(L"BindNode(Render:VMR9Allocator)")), microphone ? 0 : 1);
        EXPECT_TRUE(std::ranges::any_of(journal, [](const CString& line) { return line.Find(L"Build(") == 0; }));
    }
}

// The renderer fallback, when the options allow it, draws into the engine object:
// an object without an allocator ends the build there, and no other graph is
// tried (nor marks the source audio-only).
TEST_F(SourceGraphs, TheFallbackGraphNeedsTheObjectsAllocator)
{
    for (const bool allocator : {true, false}) {
        SCOPED_TRACE(allocator ? "allocator" : "no allocator");
        StandinRegistry()->Reset();
        SourceWorld world;
        world.dlg.m_flags |= 0x101;  // the first fallback class
        ScriptGraphs(L"streams", L"0");
        ScriptGraphs(L"audiostreams", L"1");
        if (!allocator) StandinRegistry()->ScriptNext(BStr(L"object"), BStr(L"allocator"), BStr(L"none"));
        world.source->m_type = kSourceMediaFile;
        EXPECT_EQ(world.source->BuildEngineObject(kSourceMediaFile, L"C:\\clip.mp4", nullptr),
                  allocator ? S_OK : E_FAIL);
        EXPECT_EQ(world.source->m_audioOnly, allocator);  // the fallback has sound only
        LONG graphs = 0;
        StandinRegistry()->GetCount(BStr(L"graph"), &graphs);
        EXPECT_EQ(graphs, 3);  // the engine's reader, system filters, the fallback
        if (!allocator) {
            EXPECT_FALSE(world.source->m_sourceGraph);
            continue;
        }
        ComPtr<IPersist> persist;
        ASSERT_EQ(world.source->m_sourceGraph.As(persist), S_OK);
        CLSID graphClass{};
        persist->GetClassID(&graphClass);
        EXPECT_TRUE(IsEqualCLSID(graphClass, CLSID_GraphBuilderEngineFallback2));
    }
}

TEST_F(SourceGraphs, AFileWithoutStreamsFails)
{
    SourceWorld world;
    EXPECT_EQ(E_FAIL, world.source->BuildEngineObject(kSourceMediaFile, L"C:\\clip.mp4", nullptr));
    EXPECT_FALSE(world.source->m_sourceGraph);
}

TEST(KnownDevices, ClassicHdPvrAndMapFlags)
{
    EXPECT_TRUE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\usb#vid_2040&pid_f810#x"));
    EXPECT_FALSE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\usb#vid_2040&pid_e50a#x"));
    EXPECT_FALSE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\ROOT#HCWD1CAP#0000"));
    EXPECT_TRUE(IsNotClassicHdPvr(L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#x"));
    const KnownCaptureDeviceMap& map = GetKnownCaptureDeviceMap();
    for (const auto& [key, device] : map) EXPECT_TRUE(DeviceMonikerHasFlags(map, key, 0)) << key;
    EXPECT_FALSE(DeviceMonikerHasFlags(map, nullptr, 0));
    EXPECT_TRUE(DeviceMonikerHasFlags(
        map, L"@DEVICE:SW:{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\{3403512D-FE5D-4D68-B053-E86D662E4D58}", kDeviceOwnProcess));
}

// A stand-in capture graph whose nodes a test lists ("node:<name>" = interfaces)
// and scripts; null script values are left out.
struct CheckedGraph {
    CheckedGraph() { graph.CreateInstance(CLSID_GraphBuilderEngine); }
    ComPtr<IStandinControl> Node(const wchar_t* name, const wchar_t* interfaces,
                                 std::initializer_list<std::pair<CString, const wchar_t*>> script = {})
    {
        ScriptStandin(ControlOf(graph.Get()), CString(L"node:") + name, interfaces);
        ComPtr<IUnknown> node;
        graph->GetNode(BStr(name), node.Put());
        const ComPtr<IStandinControl> control = ControlOf(node.Get());
        for (const auto& [key, value] : script)
            if (value) ScriptStandin(control.Get(), key, value);
        return control;
    }
    template <class T> ComPtr<T> Face(const wchar_t* name) { return QueryGraphNode<T>(graph.Get(), name); }
    ComPtr<IGraphBuilderEngine> graph;
};

// The journal lines of a node that start with one of the prefixes, joined with '|'.
CString Calls(IStandinControl* node, std::initializer_list<const wchar_t*> prefixes)
{
    CString joined;
    for (const CString& line : JournalOf(node))
        for (const wchar_t* prefix : prefixes)
            if (line.Find(prefix) == 0) joined += (joined.IsEmpty() ? L"" : L"|") + line;
    return joined;
}

CString KsGetKey(const GUID& set, int id)
{
    CString name;
    FormatGuid(name, set);
    return FormatString(L"ksget:%s:%d", name.GetString(), id);
}

TEST_F(SourceGraphs, StreamCorrectionIsCleanOnlyForPlainUncompressedVideo)
{
    struct Case {
        const wchar_t* what;
        bool audioNode;
        const wchar_t* hwdump;       // "source\hwdump", null: unreadable
        const wchar_t* interleaved;  // "source\interleaved", null: unreadable
        const wchar_t* connection;   // the capture pin's
        unsigned flags;
    } cases[] = {
        {L"clean", false, nullptr, L"0", L"video", 0x200000},
        {L"empty dump", false, L"", L"0", L"video", 0x200000},
        {L"audio source", true, nullptr, L"0", L"video", 0x400000},
        {L"hardware dump", false, L"C:\\dump.ts", L"0", L"video", 0x400000},
        {L"no interleaving", false, nullptr, nullptr, L"video", 0x400000},
        {L"empty interleaving", false, nullptr, L"", L"video", 0x400000},
        {L"interleaved", false, nullptr, L"1", L"video", 0x400000},
        {L"compressed", false, nullptr, L"0", L"video,compressed", 0x400000},
        {L"audio pin", false, nullptr, L"0", L"audio", 0x400000},
        {L"pin not connected", false, nullptr, L"0", nullptr, 0x400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedGraph capture;
        const auto graph = ControlOf(capture.graph.Get());
        if (c.hwdump) ScriptStandin(graph.Get(), L"answer:source\\hwdump", c.hwdump);
        if (c.interleaved) ScriptStandin(graph.Get(), L"answer:source\\interleaved", c.interleaved);
        if (c.audioNode) capture.Node(L"Live:AudioSource", L"IBaseFilter");
        capture.Node(L"Live:VideoCapturePin", L"IPin", {{L"connection", c.connection}});
        const auto effect = capture.Node(L"Effect:KRStreamCorr0", L"IKRFilterProp");
        EXPECT_EQ(SetStreamCorrectionMode(capture.graph.Get()), S_OK);
        EXPECT_EQ(Calls(effect.Get(), {L"SetFlags"}), FormatString(L"SetFlags(0x%X)", c.flags));
    }
    CheckedGraph bare;  // no effect, no pin
    EXPECT_EQ(SetStreamCorrectionMode(bare.graph.Get()), S_OK);
}

TEST_F(SourceGraphs, TheCardsInputSizeIsComparedWithTheCaptureSize)
{
    struct Case {
        const wchar_t* what;
        SIZE output;               // the studio's output size
        SIZE current;              // the capture size
        const wchar_t* name;       // the capture filter's
        const wchar_t* outputSet;  // read-back words of the output format set, null: fails
        const wchar_t* inputSet;   // words of the input format set, null: fails
        HRESULT result;
        SIZE stored;  // the record's size afterwards
    } cases[] = {
        {L"C985 at full output", {1920, 1080}, {1920, 1080}, L"AVerMedia C985 Live", L"2 1920 1080", nullptr, 1, {}},
        {L"C985 at 720 lines", {1280, 720}, {1280, 720}, L"AVerMedia C985 Live", L"2 1920 1080", nullptr, 1, {}},
        {L"C985 at a narrow output", {1280, 1080}, {1280, 720}, L"AVerMedia C985 Live", L"2 1920 1080", nullptr, 1, {}},
        {L"other card", {1280, 720}, {1280, 720}, L"Other card", L"2 1920 1080", nullptr, 0, {1920, 1080}},
        {L"no name", {1280, 720}, {1280, 720}, nullptr, L"2 1920 1080", nullptr, 0, {1920, 1080}},
        {L"no size", {1920, 1080}, {1920, 1080}, nullptr, L"2 0 1080", nullptr, E_FAIL, {}},
        // Cards without the output format set report 16-bit sizes in the input set.
        {L"input set changed", {1920, 1080}, {1920, 1080}, nullptr, nullptr, L"2 47187200", 0, {1280, 720}},
        {L"input set same", {1920, 1080}, {1280, 720}, nullptr, nullptr, L"2 47187200", 1, {}},
        {L"input set invalid", {1920, 1080}, {1280, 720}, nullptr, nullptr, L"1 47187200", E_FAIL, {}},
        {L"input set without width", {1920, 1080}, {1280, 720}, nullptr, nullptr, L"2 47185920", E_FAIL, {}},
        {L"neither set", {1920, 1080}, {1280, 720}, nullptr, nullptr, nullptr, HRESULT_FROM_WIN32(ERROR_NOT_FOUND), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedGraph capture;
        const auto node = capture.Node(L"Live:VideoSource", L"IKsPropertySet,IBaseFilter",
                                       {{L"filtername", c.name},
                                        {KsGetKey(kCardOutputFormatSet, 0), c.outputSet},
                                        {KsGetKey(kCardInputFormatSet, 20), c.inputSet}});
        CCorvixMavrenDlg dlg;
        dlg.m_settings.m_renderWidth = c.output.cx, dlg.m_settings.m_renderHeight = c.output.cy;
        dlg.m_frameTime = 333333;
        CVideoPlaceGlobalCam record;
        EXPECT_EQ(CheckCaptureInputResolution(&dlg, record, capture.Face<IKsPropertySet>(L"Live:VideoSource").Get(),
                                              c.current.cx, c.current.cy),
                  c.result);
        EXPECT_EQ(record.m_width, c.stored.cx);
        EXPECT_EQ(record.m_height, c.stored.cy);
        EXPECT_EQ(Calls(node.Get(), {L"KsSet"}),
                  FormatString(L"KsSet({1BD55918-BAF5-4781-8D76-E0A0A5E1D2B8}, 0, 16, 16: 2 %d %d 333333)",
                               int(c.output.cx), int(c.output.cy)));
    }
    // A frame time beyond 32 bits goes to the card as 0.
    CheckedGraph capture;
    const auto node = capture.Node(L"Live:VideoSource", L"IKsPropertySet");
    CCorvixMavrenDlg dlg;
    dlg.m_settings.m_renderWidth = 1280, dlg.m_settings.m_renderHeight = 720;
    dlg.m_frameTime = 0x100000000;
    CVideoPlaceGlobalCam record;
    CheckCaptureInputResolution(&dlg, record, capture.Face<IKsPropertySet>(L"Live:VideoSource").Get(), 1280, 720);
    EXPECT_EQ(Calls(node.Get(), {L"KsSet"}), L"KsSet({1BD55918-BAF5-4781-8D76-E0A0A5E1D2B8}, 0, 16, 16: 2 1280 720 0)");
}

TEST_F(SourceGraphs, TheRoutedInputsSignalValueIsWatched)
{
    struct Case {
        const wchar_t* what;
        const wchar_t* outputs;  // crossbar pin types
        const wchar_t* inputs;
        long routeOutput, routeInput;
        int32_t stored;                         // the record's value before
        const wchar_t *component, *digital;  // signal values of ids 1 and 2
        HRESULT result;
        int32_t after;
    } cases[] = {
        {L"first check", L"12", L"5,6", 0, 0, -1, L"7", L"3", 1, 7},
        {L"first check reads 0", L"12", L"5,6", 0, 0, -1, L"0", L"3", 1, 0},
        {L"unchanged", L"12", L"5,6", 0, 0, 7, L"7", L"3", 1, 7},
        {L"changed", L"12", L"5,6", 0, 0, 7, L"9", L"3", 0, 9},
        {L"no signal keeps the value", L"12", L"5,6", 0, 0, 7, L"0", L"3", 1, 7},
        {L"serial digital reads id 2", L"12", L"5,6", 0, 1, 7, L"7", L"3", 0, 3},
        {L"decoder output after an audio one", L"0x1009,12", L"5", 1, 0, 7, L"9", nullptr, 0, 9},
        {L"composite input", L"12", L"2", 0, 0, 7, L"9", nullptr, E_FAIL, 7},
        {L"no decoder output", L"13", L"5", 0, 0, 7, L"9", nullptr, E_FAIL, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedGraph capture;
        capture.Node(L"Live:VideoCrossbar1", L"IAMCrossbar", {{L"crossbar", L"2,2"}, {L"crossbar-out", c.outputs},
                                                             {L"crossbar-in", c.inputs}});
        capture.Node(L"Live:VideoSource", L"IKsPropertySet",
                     {{KsGetKey(kCardSignalSet, 1), c.component}, {KsGetKey(kCardSignalSet, 2), c.digital}});
        const auto crossbar = capture.Face<IAMCrossbar>(L"Live:VideoCrossbar1");
        crossbar->Route(c.routeOutput, c.routeInput);
        CVideoPlaceGlobalCam record;
        record.m_runtimeState = c.stored;
        EXPECT_EQ(CheckRoutedInputSignal(nullptr, record, crossbar.Get(),
                                         capture.Face<IKsPropertySet>(L"Live:VideoSource").Get()),
                  c.result);
        EXPECT_EQ(record.m_runtimeState, c.after);
    }
}

TEST_F(SourceGraphs, TheLiveGamerHdRoutesSpdifToItsAudioDecoder)
{
    const wchar_t kGamer[] = L"@device:pnp:\\\\?\\pci#ven_1af2&dev_a001&subsys_00000000#4&1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    const wchar_t kOther[] = L"@device:pnp:\\\\?\\pci#ven_1af2&dev_a002&subsys_00000000#4&1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    struct Case {
        const wchar_t* what;
        const wchar_t* moniker;
        const wchar_t* outputs;  // crossbar pin types
        const wchar_t* inputs;
        long routed;  // input routed to output 1 beforehand, or -1
        HRESULT result;
        const wchar_t* routes;  // what the check routed
    } cases[] = {
        {L"S/PDIF routed", kGamer, L"12,0x1009,0x1009", L"5,0x1001,0x1004,0x1004", -1, S_OK, L"Route(1, 2)"},
        {L"already routed", kGamer, L"12,0x1009", L"5,0x1001,0x1004", 1, 1, L""},
        {L"no S/PDIF input", kGamer, L"12,0x1009", L"5,0x1001", -1, E_NOINTERFACE, L""},
        {L"no audio decoder", kGamer, L"12,0x1000", L"5,0x1004", -1, E_NOINTERFACE, L""},
        {L"other device", kOther, L"12,0x1009", L"5,0x1004", -1, E_FAIL, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedGraph capture;
        const auto node = capture.Node(L"Live:VideoCrossbar1", L"IAMCrossbar",
                                       {{L"crossbar", L"2,4"}, {L"crossbar-out", c.outputs}, {L"crossbar-in", c.inputs}});
        const auto crossbar = capture.Face<IAMCrossbar>(L"Live:VideoCrossbar1");
        if (c.routed >= 0) crossbar->Route(1, c.routed);
        node->ClearJournal();
        EXPECT_EQ(RouteLiveGamerHdSpdifAudio(nullptr, c.moniker, crossbar.Get()), c.result);
        EXPECT_EQ(Calls(node.Get(), {L"Route"}), c.routes);
    }
}

TEST_F(SourceGraphs, TheElgatoSettingIsWrittenForTheFiltersOwnDevice)
{
    struct Case {
        const wchar_t* what;
        const wchar_t* interfaces;  // of the source node
        const wchar_t* item;
        int32_t value;  // the record's setting before
        HRESULT result;
        const wchar_t* calls;
        int32_t after;
    } cases[] = {
        {L"not an Elgato", L"IBaseFilter", L"CLSID:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}", 0, 1, L"", 0},
        {L"default setting", L"IElgatoDevice,IElgatoDeviceSettings", L"CLSID:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}", 0,
         S_OK, L"GetSettings()|SetSettings(16, 1)", 16},
        {L"empty device part", L"IElgatoDevice,IElgatoDeviceSettings", L"CLSID:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}:", 8,
         S_OK, L"GetSettings()|SetSettings(8, 1)", 8},
        // The record belongs to the device the filter chose: a named device keeps its own.
        {L"named device", L"IElgatoDevice,IElgatoDeviceSettings", L"CLSID:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}:HD60", 0,
         1, L"", 16},
        {L"no settings interface", L"IElgatoDevice", L"CLSID:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}", 0, E_NOINTERFACE, L"",
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedGraph capture;
        const auto node = capture.Node(L"Live:VideoSource", c.interfaces);
        CVideoSourcePlace settings;
        settings.m_item = c.item;
        CVideoPlaceGlobalCam record;
        record.m_runtimeValue = c.value;
        ComPtr<IUnknown> filter;
        GetGraphNode(capture.graph.Get(), L"Live:VideoSource", filter);
        EXPECT_EQ(ApplyElgatoDeviceSetting(nullptr, filter.Get(), settings, 0, record), c.result);
        EXPECT_EQ(Calls(node.Get(), {L"GetSettings", L"SetSettings"}), c.calls);
        EXPECT_EQ(record.m_runtimeValue, c.after);
    }
}

TEST_F(SourceGraphs, TheSignalSearchKeepsTheFirstLockedInputOrRestoresTheRoutes)
{
    struct Case {
        const wchar_t* what;
        const wchar_t* name;    // the source filter's
        const wchar_t* locked;  // inputs that lock
        HRESULT result;
        long video, audio;  // routes of outputs 0 and 1 afterwards
        int reads;          // lock reads
    } cases[] = {
        {L"locked already", L"Card", L"0", 0, 0, 3, 1},
        {L"third input locks", L"Card", L"2", 0, 2, 3, 6},
        {L"nothing locks", L"Card", L"", 1, 0, 3, 7},
        {L"C875 is left alone", L"AVerMedia C875 Live", L"", 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedGraph capture;
        // Video inputs 0-2 share the audio input 3; the video decoder output shares
        // the audio decoder output.
        const auto node = capture.Node(L"Live:VideoSource", L"IAMAnalogVideoDecoder,IAMCrossbar,IBaseFilter",
                                       {{L"filtername", c.name},
                                        {L"locked", c.locked},
                                        {L"crossbar", L"2,5"},
                                        {L"crossbar-out", L"12/1,0x1009/0"},
                                        {L"crossbar-in", L"1/3,2/3,3/3,0x1001/0,0x1004"}});
        ScriptStandin(ControlOf(capture.graph.Get()), L"node:Live:VideoCrossbar1", L"=Live:VideoSource");
        const auto crossbar = capture.Face<IAMCrossbar>(L"Live:VideoCrossbar1");
        crossbar->Route(0, 0);
        crossbar->Route(1, 3);
        EXPECT_EQ(SearchCrossbarForSignal(capture.graph.Get()), c.result);
        long video = -1, audio = -1;
        crossbar->get_IsRoutedTo(0, &video);
        crossbar->get_IsRoutedTo(1, &audio);
        EXPECT_EQ(video, c.video);
        EXPECT_EQ(audio, c.audio);
        EXPECT_EQ(std::ranges::count(JournalOf(node.Get()), CString(L"HorizontalLocked()")), c.reads);
    }
    EXPECT_EQ(SearchCrossbarForSignal(nullptr), E_POINTER);
    CheckedGraph noDecoder;
    noDecoder.Node(L"Live:VideoSource", L"IBaseFilter");
    noDecoder.Node(L"Live:VideoCrossbar1", L"IAMCrossbar", {{L"crossbar", L"1,1"}});
    EXPECT_EQ(SearchCrossbarForSignal(noDecoder.graph.Get()), 1);
}

} // namespace
