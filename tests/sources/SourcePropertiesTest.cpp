#include <atomic>
#include <thread>

#include "common/FakeDeviceEnum.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphBuilderEngine.h"
#include "sources/KRMediaEnum.h"
#include "sources/SourceWorld.h"
#include "scenes/PropertyTable.h"
#include "scenes/TestSubscriber.h"

namespace {

using SourceProperties = StandinTest;

TEST_F(SourceProperties, SetsStoreWhatGetsReadBack)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    struct Case {
        const wchar_t* name;
        const wchar_t* set;
        HRESULT setResult;
        const wchar_t* get;  // the answer of a get after the set
    } cases[] = {
        {L"prop:AudioGain", L"300", S_OK, L"128"},
        {L"prop:AudioGain", L"-5", S_OK, L"0"},
        {L"prop:StreamDelay", L"-1", S_OK, L"0"},
        {L"prop:AudioDelay", L"5000000000", S_OK, L"5000000000"},
        {L"prop:AudioGainLatency", L"-3", S_OK, L"0"},
        {L"prop:volume", L"70", S_OK, L"70"},
        {L"prop:mute", L"9", S_OK, L"1"},
        {L"prop:zoom", L"0.1,0.2", S_OK, L"0.000000000e+00,0.000000000e+00,1.000000000e+00,1.000000000e+00"},
        {L"prop:zoom", L"0.25,0.5,0.75,1", S_OK, L"2.500000000e-01,5.000000000e-01,7.500000000e-01,1.000000000e+00"},
        {L"prop:BrowserSize", L"640", E_INVALIDARG, L"0,0"},
        {L"prop:BrowserSize", L"640,360", S_OK, L"640,360"},
        {L"prop:BrowserZoom", L"1.5", S_OK, L"1.500000"},
        {L"prop:presproperty:colour", L"red", S_OK, L"red"},
        {L"prop:presproperty:colour", L"", S_OK, L""},  // an empty value removes the key
        {L"prop:GameCapFormat", L"4294967295", S_OK, L"4294967295"},
        {L"prop:InPoint", L"-20", S_OK, L"-20"},
        {L"prop:srcactive", L"1", S_OK, L"0"},  // answers the state, changes nothing
        {L"prop:activestate", L"1", E_INVALIDARG, L"not_active"},
        {L"prop:audioavail", L"1", E_INVALIDARG, L"0"},
    };
    for (const Case& c : cases) {
        const CString name(c.name);
        CString value(c.set);
        EXPECT_EQ(source.PropertyCall(c.name, value, 0, 255), c.setResult) << testing::PrintToString(name);
        CString answer;
        EXPECT_EQ(source.PropertyCall(c.name, answer, 1, 255), S_OK) << testing::PrintToString(name);
        EXPECT_EQ(answer, c.get) << testing::PrintToString(name);
    }
    EXPECT_TRUE(source.m_presProperties.empty());
    source.m_objectState = 9;
    CString state;
    source.PropertyCall(L"prop:activestate", state, 1, 255);
    EXPECT_EQ(state, L"unknown:9");
}

// "StreamPause" pauses stream 1 of the graph's stream correction; "audioavail"
// asks the one graph class that knows, and looks for a sound renderer in the others.
TEST_F(SourceProperties, StreamPauseAndSoundAreAskedOfTheGraph)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    const auto set = [&](const wchar_t* name, const wchar_t* text) {
        CString value(text);
        return source.PropertyCall(name, value, 0, 255);
    };
    const auto get = [&](const wchar_t* name) {
        CString value(L"none");
        const HRESULT hr = source.PropertyCall(name, value, 1, 255);
        return SUCCEEDED(hr) ? value : FormatString(L"0x%08X", unsigned(hr));
    };
    EXPECT_EQ(set(L"prop:StreamPause", L"1"), E_NOTIMPL);  // no graph
    ComPtr<IGraphBuilderEngine> other;
    ASSERT_EQ(other.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    source.SetSourceGraph(other.Get());
    EXPECT_EQ(get(L"prop:StreamPause"), L"0x80004001");  // no correction node
    ScriptStandin(ControlOf(other.Get()).Get(), L"node:Effect:KRStreamCorr", L"IGraphNodeParameters");
    EXPECT_EQ(set(L"prop:StreamPause", L"1"), E_NOINTERFACE);

    ComPtr<IGraphBuilderEngine> graph;
    ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    source.SetSourceGraph(graph.Get());
    const ComPtr<IStandinControl> control = ControlOf(graph.Get());
    ScriptStandin(control.Get(), L"node:Effect:KRStreamCorr", L"IKRFilterProp");
    EXPECT_EQ(set(L"prop:StreamPause", L"1"), S_OK);
    EXPECT_EQ(get(L"prop:StreamPause"), L"1");
    EXPECT_EQ(set(L"prop:StreamPause", L"0"), S_OK);
    EXPECT_EQ(get(L"prop:StreamPause"), L"0");

    EXPECT_EQ(get(L"prop:audioavail"), L"0");
    ScriptStandin(control.Get(), L"node:Render:AudioRenderer", L"IBaseFilter");
    EXPECT_EQ(get(L"prop:audioavail"), L"1");
    ComPtr<IGraphBuilderEngine> knowing;
    ASSERT_EQ(knowing.CreateInstance(CLSID_GraphBuilderEngineFallback2, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    source.SetSourceGraph(knowing.Get());
    ScriptStandin(ControlOf(knowing.Get()).Get(), L"node:Render:AudioRenderer", L"IBaseFilter");
    EXPECT_EQ(get(L"prop:audioavail"), L"0");  // it says so itself
    ScriptStandin(ControlOf(knowing.Get()).Get(), L"audioavail", L"1");
    EXPECT_EQ(get(L"prop:audioavail"), L"1");
    source.SetSourceGraph(nullptr);
}

TEST_F(SourceProperties, AnswersForNamesThatAreNotSettingsOfThisSource)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    CString id, before;
    source.PropertyCall(L"prop:srcid", before, 1, 255);
    id = L"{00000000-0000-0000-0000-000000000001}";
    EXPECT_EQ(source.PropertyCall(L"prop:srcid", id, 0, 255), S_OK);
    EXPECT_EQ(id, before);  // the id stays

    CString value(L"untouched");
    EXPECT_EQ(source.PropertyCall(L"prop:key_chromahue", value, 1, 255), kPropertyNotFound);  // the item's
    EXPECT_EQ(source.PropertyCall(L"prop:ReplayActive", value, 1, 255), E_UNEXPECTED);
    EXPECT_EQ(source.PropertyCall(L"refresh", value, 1, 255), E_INVALIDARG);
    EXPECT_EQ(value, L"untouched");
}

// A setting that needs a rebuild runs the source's own "refresh" through its
// property interface: the pages that follow its items hear the refresh, then the
// setting. A value that does not change rebuilds nothing where the row says so.
TEST_F(SourceProperties, SettingsThatRebuildTellThePagesOfTheRefreshFirst)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        bool soundUpdate;  // "experimental:sndupdate"
        bool refreshed;
    } cases[] = {
        {L"prop:SwfWrapper", L"1", false, true},
        {L"prop:itemaudio", L"none", false, true},
        {L"prop:sounddev", L"2", false, true},
        {L"prop:sounddev", L"2", true, false},  // the render target is changed in place
        {L"prop:key_smartcamenable", L"1", false, true},
        {L"prop:key_smartcamenable", L"0", false, false},
        {L"prop:BrowserTransparent", L"1", false, true},
        {L"prop:Browser60fps", L"1", false, true},
        {L"prop:Browser60fps", L"0", false, false},
        {L"prop:LiveClockSync", L"1", false, true},
        {L"prop:LiveSrcMode", L"1", false, true},
    };
    for (const Case& c : cases) {
        const CString name(c.name);
        SCOPED_TRACE(testing::PrintToString(name) + (c.soundUpdate ? " sndupdate" : ""));
        SourceWorld world;
        world.dlg.m_soundUpdate = c.soundUpdate;
        world.item->m_id = GUID{0x5E, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
        const ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
        world.item->AddEventHandler(page, BStr(L"f"), L"");
        ASSERT_EQ(world.source->SetProperty(c.name, c.value, 255), S_OK);
        std::vector<CString> expected;
        const CString event = L"ExecuteScriptInFrame(OnEvent('itempropchange', '{0000005E-0000-0000-0000-000000000001}', ";
        if (c.refreshed) expected.push_back(event + L"'refresh', '', '');, f)");
        const std::vector<CString> runs = Deliveries(page.Get());
        ASSERT_EQ(runs.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(runs[i], expected[i]);
        EXPECT_EQ(runs.back().Find(event + L"'" + name + L"', "), 0) << runs.back().GetString();
    }
}

// The DLL grants are the only settings this interface guards by level.
TEST_F(SourceProperties, DllGrantIsReadAndWrittenAtTheProgramsOwnLevelOnly)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    EXPECT_EQ(source.SetProperty(L"prop:dllgrant", L"0123", 20), E_FAIL);
    EXPECT_TRUE(source.m_dllGrant.IsEmpty());
    EXPECT_EQ(source.SetProperty(L"prop:dlldogrant", L"0", 10), E_FAIL);
    EXPECT_EQ(source.SetProperty(L"prop:dllgrant", L"0123", 255), S_OK);
    EXPECT_EQ(source.m_dllGrant, L"0123");
    // The grant is read as it is written: at full access only. Whether the
    // source is granted stays readable.
    CString read(L"untouched");
    EXPECT_EQ(source.PropertyCall(L"prop:dllgrant", read, 1, 20), E_FAIL);
    EXPECT_EQ(read, L"untouched");
    EXPECT_EQ(source.PropertyCall(L"prop:dllgrant", read, 1, 255), S_OK);
    EXPECT_EQ(read, L"0123");
    EXPECT_EQ(source.PropertyCall(L"prop:dlldogrant", read, 1, 10), S_OK);
    EXPECT_EQ(read, L"0");
    EXPECT_EQ(source.SetProperty(L"prop:dlldogrant", L"0", 255), S_OK);
    EXPECT_TRUE(source.m_dllGrant.IsEmpty());
    EXPECT_EQ(source.SetProperty(L"prop:custom", L"free", 10), S_OK);  // everything else is open
}

TEST_F(SourceProperties, ItemAvailableLooksForFilesButNotAddresses)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    ScratchFolder folder;
    const CString file = folder.Path() + L"\\clip.mp4";
    WriteFileBytes(file, "abc");
    struct Case {
        uint32_t type;
        CString path;
        const wchar_t* available;
    } cases[] = {
        {kSourceMediaFile, file, L"1"},
        {kSourceMediaFile, file + L"*extra", L"1"},
        {kSourceMediaFile, folder.Path(), L"0"},  // a folder is not the file
        {kSourceMediaFile, folder.Path() + L"\\missing.mp4", L"0"},
        {kSourceWebPage, L"https://example.invalid/page", L"1"},
        {kSourceScreen, folder.Path() + L"\\missing.mp4", L"1"},  // not a file kind
    };
    for (const Case& c : cases) {
        source.m_type = c.type;
        source.m_item = c.path;
        CString answer;
        EXPECT_EQ(source.PropertyCall(L"prop:itemavail", answer, 1, 255), S_OK);
        EXPECT_EQ(answer, c.available) << testing::PrintToString(c.path);
    }
}

TEST_F(SourceProperties, ReplayActiveSendsTheStreamScheduleCommand)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    source.m_type = kSourceOutputVideo;
    source.m_item = L"Replay 1";
    CString answer;
    source.PropertyCall(L"prop:ReplayActive", answer, 1, 255);
    EXPECT_EQ(answer, L"-1");  // no such output
    world.dlg.m_outputs.streams[L"Replay 1"].type = L"file";
    source.PropertyCall(L"prop:ReplayActive", answer, 1, 255);
    EXPECT_EQ(answer, L"-2");  // not a replay output

    CCorvixMavrenDlg::Output& output = world.dlg.m_outputs.streams[L"Replay 1"];
    output.type = L"replay";
    output.streamSchedule = 1;
    ASSERT_EQ(output.graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    EXPECT_EQ(source.SetProperty(L"prop:ReplayActive", L"1", 255), S_OK);
    EXPECT_EQ(output.streamSchedule, 0);
    source.PropertyCall(L"prop:ReplayActive", answer, 1, 255);
    EXPECT_EQ(answer, L"1");
    EXPECT_EQ(source.SetProperty(L"prop:ReplayActive", L"0", 255), S_OK);
    EXPECT_EQ(output.streamSchedule, 1);
}

TEST_F(SourceProperties, ReplaySoundDeviceRewritesTheOutputAndStopsTheReplay)
{
    SourceWorld world;
    CVideoSource& source = *world.source;
    source.m_type = kSourceOutputVideo;
    source.m_item = L"Replay 1";
    CCorvixMavrenDlg::Output& output = world.dlg.m_outputs.streams[L"Replay 1"];
    output.type = L"replay";
    output.streamSchedule = 0;
    output.configuration = L"<channel name=\"Replay 1\" filetype=\"replay\"><configuration><audio sounddev=\"0\"/>"
                           L"</configuration></channel>";
    // The rebuilt graph renders into an engine object and needs the PCM compressor.
    world.dlg.m_renderEngine = world.engine;
    FakeSystemDeviceEnum devices;
    FakeDevice pcm = FakeDevice::Named(L"PCM", L"@device:acm:pcm");
    pcm.properties.emplace_back(L"AcmId", Variant(uint32_t(1)));
    devices.SetDevices(kCategoryAudioCompressor, {pcm});

    EXPECT_EQ(source.SetProperty(L"prop:ReplaySounddev", L"2", 255), S_OK);
    CString answer;
    source.PropertyCall(L"prop:ReplaySounddev", answer, 1, 255);
    EXPECT_EQ(answer, L"2");
    EXPECT_EQ(source.m_soundDev, 2);         // the replay sources play to it
    EXPECT_EQ(output.streamSchedule, 1);     // the rebuilt replay waits to be started

    // The rebuild changes the record under the outputs lock, which other threads
    // read it under: it waits while another thread holds the lock.
    std::atomic<bool> held{false}, released{false};
    std::thread holder([&] {
        ScopedLock lock(world.dlg.m_outputs.lock);
        held = true;
        ::Sleep(200);
        released = true;
    });
    while (!held) ::Sleep(1);
    EXPECT_EQ(source.SetProperty(L"prop:ReplaySounddev", L"1", 255), S_OK);
    EXPECT_TRUE(released);
    holder.join();

    output.configuration = L"not xml";
    source.PropertyCall(L"prop:ReplaySounddev", answer, 1, 255);
    EXPECT_EQ(answer, L"-1");
}

} // namespace
