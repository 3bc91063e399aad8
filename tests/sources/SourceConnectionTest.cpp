#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/TestSubscriber.h"
#include "sources/SourceSideFiles.h"
#include "sources/VideoSource.h"

namespace {

class SourceConnection : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, m_window.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER));
        ASSERT_EQ(S_OK, CreateVideoSource(m_source));
        m_source->m_owner = &m_window;
        // Media files play through a graph with one video stream.
        StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1"));
    }
    void TearDown() override
    {
        m_source.Reset();
        StandinTest::TearDown();
    }

    ComPtr<CVideoSource> Source(uint32_t type, const wchar_t* item)
    {
        m_source->m_type = type;
        m_source->m_item = item;
        return m_source;
    }

    CCorvixMavrenDlg m_window;
    ComPtr<CVideoSource> m_source;
};

constexpr wchar_t kCamera[] = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam";

TEST_F(SourceConnection, ConnectCreatesTheEngineObjectAndDisconnectReleasesIt)
{
    auto source = Source(kSourceMediaFile, L"C:\\video\\clip.mp4");
    source->m_pageSettings[L"Configuration"] = L"x";
    ASSERT_EQ(S_OK, source->Connect());
    ASSERT_TRUE(source->m_engineObject);
    EXPECT_EQ(source->m_connectedPath, L"C:\\video\\clip.mp4");
    EXPECT_TRUE(StringStartsWith(source->m_objectId, L"obj-{"));
    auto object = FindStandin(L"object");
    ASSERT_TRUE(object);
    EXPECT_EQ(StandinDocumentValue(object, 0, L"id"), source->m_objectId);

    // A reconnection lets the first object go before it makes the next.
    ASSERT_EQ(S_OK, source->Connect());
    EXPECT_EQ(S_FALSE, object->IsAlive());
    auto second = FindStandin(L"object");
    source->m_screenMode = 3;
    source->m_displayFlags[0] = 0;
    source->Disconnect();
    EXPECT_FALSE(source->m_engineObject);
    EXPECT_EQ(S_FALSE, second->IsAlive());
    EXPECT_EQ(source->m_objectState, 0);
    EXPECT_EQ(source->m_screenMode, -1);
    EXPECT_EQ(source->m_displayFlags[0], 1);
    EXPECT_TRUE(source->m_pageSettings.empty());
}

TEST_F(SourceConnection, WithoutRenderEngineOrWithAFailingObjectTheSourceStaysDisconnected)
{
    auto source = Source(kSourceMediaFile, L"C:\\video\\clip.mp4");
    ASSERT_EQ(S_OK, source->Connect());
    auto object = FindStandin(L"object");
    m_window.m_renderEngine.Reset();
    EXPECT_EQ(E_FAIL, source->Connect());
    EXPECT_FALSE(source->m_engineObject);
    EXPECT_EQ(S_FALSE, object->IsAlive());

    ASSERT_EQ(S_OK, m_window.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER));
    ScriptStandin(FindStandin(L"render"), L"hr:CreateObject", L"0x80004005");
    EXPECT_EQ(E_FAIL, source->Connect());
    EXPECT_FALSE(source->m_engineObject);
    EXPECT_EQ(source->m_objectState, 0);

    source->m_owner = nullptr;
    EXPECT_EQ(E_FAIL, source->Connect());
}

// A source that gets no engine object says so in the log without the password
// or stream key of its address.
TEST_F(SourceConnection, AFailedConnectionLogsTheAddressWithoutItsSecrets)
{
    ScriptStandin(FindStandin(L"render"), L"hr:CreateObject", L"0x80004005");
    auto source = Source(kSourceMediaFile, L"rtsp://user:secret@cam.example/live+streamkey");
    LogCapture log;
    EXPECT_EQ(E_FAIL, source->Connect());
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"no engine object for \"rtsp://cam.example/live+***\""), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"secret"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"streamkey"), std::wstring::npos) << text;
}

// A device that does not start is logged by its path, which callers name: its
// line breaks are escaped, so it cannot write a line that looks like the program's own.
TEST_F(SourceConnection, ADeviceThatDoesNotStartCannotForgeALogLine)
{
    ScriptStandin(FindStandin(L"render"), L"hr:CreateObject", L"0x80004005");
    auto source = Source(kSourceDevice, L"@device:pnp:\\\\?\\usb#cam\r\n[161216/101010.000] forged");
    LogCapture log;
    source->Connect();
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"did not start"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"\n[161216"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"\\r\\n[161216/101010.000] forged"), std::wstring::npos) << text;
}

TEST_F(SourceConnection, DeviceSourcesShareThePreloadedObjectByItsState)
{
    auto source = Source(kSourceDevice, kCamera);
    CString id;
    source->MakeObjectId(id);
    const struct {
        uint8_t entryState;
        uint8_t objectState;
    } cases[] = {{2, 3}, {0, 2}, {5, 6}};
    for (const auto& c : cases) {
        m_window.m_preloadedSources[id].m_state = c.entryState;
        EXPECT_EQ(S_OK, source->Connect());
        EXPECT_EQ(source->m_objectState, c.objectState) << int(c.entryState);
        EXPECT_FALSE(source->m_engineObject);
    }

    // A ready entry hands over its graphs, object, id, size and audio flag.
    ExtSourceEntry& entry = m_window.m_preloadedSources[id];
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(S_OK, m_window.m_renderEngine->CreateObject(BStr(L"<object id=\"shared\"/>"), nullptr, object.Put()));
    ComPtr<IGraphBuilderEngine> graph;
    ASSERT_EQ(S_OK, graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER));
    entry.m_state = 1;
    entry.m_objects[ExtSourceEntry::kEngineObject] = object.Get();
    entry.m_objects[ExtSourceEntry::kCaptureGraph] = graph.Get();
    entry.m_objectId = L"shared";
    entry.m_nativeSize = SIZE{1280, 720};
    entry.m_audioOnly = true;
    ASSERT_EQ(S_OK, source->Connect());
    EXPECT_EQ(source->m_objectState, 1);
    EXPECT_EQ(source->m_engineObject.Get(), object.Get());
    EXPECT_EQ(source->m_secondGraph.Get(), graph.Get());
    EXPECT_FALSE(source->m_sourceGraph);
    EXPECT_EQ(source->m_objectId, L"shared");
    EXPECT_EQ(source->m_nativeSize.cx, 1280);
    EXPECT_TRUE(source->m_audioOnly);
    // The object is the table's: the source's disconnection leaves it running.
    source->Disconnect();
    EXPECT_EQ(S_OK, ControlOf(object)->IsAlive());
    EXPECT_EQ(m_window.m_preloadedSources.size(), 1u);
}

TEST_F(SourceConnection, AMissingDeviceEntryIsPreloadedOnce)
{
    auto source = Source(kSourceDevice, kCamera);
    ASSERT_EQ(S_OK, source->Connect());
    ASSERT_EQ(m_window.m_preloadedSources.size(), 1u);
    const ExtSourceEntry& entry = m_window.m_preloadedSources.begin()->second;
    EXPECT_EQ(entry.m_kind, L"moniker");
    EXPECT_TRUE(entry.m_objects[ExtSourceEntry::kPreloadedId]);
    EXPECT_EQ(entry.m_state, 1);          // the device graph runs
    EXPECT_EQ(source->m_objectState, 1);  // and the source shows its object
    EXPECT_EQ(source->m_objectId, entry.m_objectId);

    bool pending = false;
    EXPECT_EQ(E_INVALIDARG, m_window.PreloadSource(m_window.m_preloadedSources, *source, pending));
    source->m_item.Empty();
    source->m_type = kSourceMediaFile;  // no kind: an id of its own, never a shared one
    EXPECT_EQ(S_OK, source->Connect());
    EXPECT_EQ(m_window.m_preloadedSources.size(), 1u);
}

TEST_F(SourceConnection, OutputVideoWithoutAStartedOutputShowsNothing)
{
    auto source = Source(kSourceOutputVideo, L"Output 1");
    EXPECT_EQ(S_OK, source->Connect());
    EXPECT_FALSE(source->m_engineObject);
    EXPECT_TRUE(source->m_objectId.IsEmpty());
}

TEST_F(SourceConnection, PathChangesReconnectOnlyWhileInUse)
{
    auto source = Source(kSourceMediaFile, L"C:\\video\\a.mp4");
    source->m_filePlaylist = L"C:\\video\\b.mp4**1*0*100*1*11*22*7s*B";
    source->RebuildFileList();
    source->m_lastPosition = 99;
    EXPECT_EQ(S_OK, source->ChangeSource(L"C:\\video\\b.mp4*", kSourceMediaFile));
    EXPECT_EQ(source->m_item, L"C:\\video\\b.mp4*");
    EXPECT_EQ(source->m_inPoint, 11);
    EXPECT_EQ(source->m_fDeinterlace, 1);
    EXPECT_EQ(source->m_cueList.size(), 1u);
    EXPECT_EQ(source->m_lastPosition, 0);
    EXPECT_FALSE(source->m_engineObject);  // no item uses it

    EXPECT_EQ(E_POINTER, source->SetMoniker(nullptr, kSourceMediaFile));
    source->m_useCount = 1;
    EXPECT_EQ(S_OK, source->ChangeSource(L"C:\\pages\\page.html", kSourceMediaFile));
    EXPECT_EQ(source->m_type, uint32_t(kSourceWebPage));  // the path decides
    EXPECT_TRUE(source->m_engineObject);
    EXPECT_EQ(source->m_connectedPath, L"C:\\pages\\page.html");
    EXPECT_EQ(S_OK, source->ChangeSource(L"C:\\video\\c.mp4", kSourceMediaFile));
    EXPECT_EQ(source->m_connectedPath, L"C:\\video\\c.mp4");
}

TEST(SplitSourcePath, ExtraTextAfterTheFirstStar)
{
    const struct {
        const wchar_t* text;
        const wchar_t* path;
        const wchar_t* extra;
    } cases[] = {
        {L"movie.swf*a*b", L"movie.swf", L"a*b"},
        {L"movie.swf", L"movie.swf", L""},
        {L"*only", L"", L"only"},
        {L"<html>*</html>", L"<html>*</html>", L""},
        {L"htmlurl:page*cfg", L"htmlurl:page*cfg", L""},
        {L"html:page*cfg", L"html:page", L"cfg"},
    };
    for (const auto& c : cases) {
        CString path = L"old", extra = L"old";
        SplitSourcePath(path, extra, c.text);
        EXPECT_EQ(path, c.path) << testing::PrintToString(CString(c.text));
        EXPECT_EQ(extra, c.extra) << testing::PrintToString(CString(c.text));
    }
}

// This process as the game the capture hook reports, with a window of its own.
class GameConnection : public SourceConnection {
protected:
    void SetUp() override
    {
        SourceConnection::SetUp();
        window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        m_window.m_timers.enableSelf = 1;
        m_window.m_timers.clock.Set(100000);
        CCorvixGameSourceXML_src game;
        game.m_pid = GetCurrentProcessId();
        game.m_hwnd = uint64_t(reinterpret_cast<UINT_PTR>(window));
        game.m_gapiType = L"dx";
        game.m_lastFrameTs = 100000;
        m_window.m_timers.games.m_sources = {game};
    }
    void TearDown() override
    {
        DestroyWindow(window);
        SourceConnection::TearDown();
    }

    HWND window = nullptr;
    CPageListener ui{m_window.m_appEventHandlers};
};

TEST_F(GameConnection, AGameSourceTakesTheHookedGameItsDescriptionWants)
{
    const DWORD self = GetCurrentProcessId();
    auto source = Source(kSourceGame, FormatString(L"<src pid=\"%u\" gsrenderfix=\"3\" replace=\"logo.png\" />", self));
    ASSERT_EQ(S_OK, source->Connect());
    EXPECT_EQ(source->m_gameRecord.m_pid, self);
    EXPECT_EQ(source->m_processId, self);
    EXPECT_EQ(source->m_renderFix, 3);
    // A render fix tells the pages which game instance the items show.
    const std::vector<CString> instances = ui.Scripts(L"'gsinst'");
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_GE(instances[0].Find(L"logo.png"), 0) << instances[0];
    CString instance;
    ASSERT_EQ(S_OK, source->PropertyCall(L"prop:GameCapLastInst", instance, 1, 255));
    CKRXMLParser2 xml;
    ASSERT_EQ(S_OK, xml.LoadXml(instance));
    EXPECT_EQ(xml.GetAttributeValue(L"pid"), FormatString(L"%u", self));
    EXPECT_EQ(xml.GetAttributeValue(L"gsrenderfix"), L"3");

    // Nothing hooked that the description wants: no game.
    source->Disconnect();
    source->m_item = L"<src pid=\"0\" imagename=\"nothere.exe\" />";
    ASSERT_EQ(S_OK, source->Connect());
    EXPECT_EQ(source->m_gameRecord.m_pid, 0u);
}

} // namespace
