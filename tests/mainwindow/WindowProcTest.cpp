// The main window's procedure: the two messages it swallows, the classic menu's
// commands (prompts and shell opens answered by the test), "Exit" with an
// automation client, and the transition-done message.
#include "mainwindow/CorvixMavrenDlg.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "common/AutomationWitness.h"
#include "common/LogCapture.h"
#include "common/ModalWindowDriver.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "html/ControlHtmlDlg.h"
#include "interfaces/ElgatoCapture.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"
#include "views/AboutDlg.h"
#include "views/ScreenSelDlg.h"
#include "views/VideoFpsDlg.h"
#include "views/VideoSizeDlg.h"

namespace {

constexpr UINT kTransitionDoneMessage = WM_USER + 27, kFlashConfigMessage = WM_USER + 10;
constexpr UINT kPreloadedGraphMessage = WM_USER + 9, kExternalSourceMessage = WM_USER + 11, kSourceGraphMessage = WM_USER + 24,
               kSourceObjectMessage = WM_USER + 25;

CString g_shellFile;
INT_PTR g_shellAnswer = 42;  // above 32: opened
SIZE g_askedSize{};

class WindowProc : public StandinTest {
protected:
    void SetUp() override
    {
        m_prompts = CCorvixMavrenDlg::s_menuPrompts;
        CCorvixMavrenDlg::s_menuPrompts.shellOpen = [](HWND, const wchar_t* file) {
            g_shellFile = file;
            return reinterpret_cast<HINSTANCE>(g_shellAnswer);
        };
        g_shellFile.Empty();
        g_shellAnswer = 42;
        HRESULT result = E_FAIL;
        dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, registry.Path(), 9, TestChannel(L"wndproc"), &result);
        ASSERT_EQ(result, S_OK);
        ASSERT_TRUE(dlg->Create(CCorvixMavrenDlg::kTemplateId));
    }
    void TearDown() override
    {
        CCorvixMavrenDlg::s_menuPrompts = m_prompts;
        if (dlg && dlg->m_hWnd) dlg->DestroyWindow();
        dlg.reset();
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        StandinTest::TearDown();
    }
    LRESULT Command(UINT id, WORD code = 0) { return dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0); }
    // A source shown by a new item of the first scene.
    ComPtr<CVideoSource> ShownSource(uint32_t type = 1, const wchar_t* path = L"C:\\clip.mp4")
    {
        ComPtr<CVideoItem> item;
        ComPtr<CVideoSource> source;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        EXPECT_EQ(CreateVideoSource(source), S_OK);
        source->m_owner = dlg.get();
        source->m_type = type;
        source->m_item = path;
        CVideoPlaceConfig* scene = dlg->m_scenes.m_scenes.front().Get();
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        item->AttachSource(source.Get());
        return source;
    }
    static ComPtr<IGraphBuilderEngine> NewGraph()
    {
        ComPtr<IGraphBuilderEngine> graph;
        EXPECT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        return graph;
    }
    static void Raise(IUnknown* graph, LONG code, LONG first = 0)
    {
        Variant arguments[3];
        arguments[0].vt = arguments[1].vt = VT_I4;
        arguments[0].lVal = code;
        arguments[1].lVal = first;
        arguments[2] = Variant(L"0");
        ControlOf(graph)->Fire(BStr(L"event"), 3, arguments, nullptr);
    }
    // A running camera entry under 'id' whose graph posts with 'key'.
    void PreloadRunningCamera(const CString& id, uint64_t key, IGraphBuilderEngine* capture)
    {
        ExtSourceEntry entry;
        entry.m_kind = L"moniker";
        entry.m_state = 1;
        entry.m_instance = key;
        entry.m_objectId = id;
        entry.m_objects[ExtSourceEntry::kCaptureGraph] = capture;
        dlg->m_preloadedSources[id] = entry;
    }
    static int Count(IUnknown* object, const wchar_t* line)
    {
        int count = 0;
        for (const CString& entry : JournalOf(ControlOf(object).Get())) count += entry == line;
        return count;
    }

    TestRegistryKey registry{L"wndproc"};
    std::unique_ptr<CCorvixMavrenDlg> dlg;
    CCorvixMavrenDlg::MenuPrompts m_prompts{};
};

TEST_F(WindowProc, SwallowsTheUiStateChangeAndTheWindowSwitchButClosesOnSystemClose)
{
    const LRESULT before = dlg->SendMessage(WM_QUERYUISTATE, 0, 0);
    EXPECT_EQ(dlg->SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(before & UISF_HIDEFOCUS ? UIS_CLEAR : UIS_SET,
                                                             UISF_HIDEFOCUS),
                               0),
              0);
    EXPECT_EQ(dlg->SendMessage(WM_QUERYUISTATE, 0, 0), before);
    EXPECT_EQ(dlg->SendMessage(WM_SYSCOMMAND, SC_PREVWINDOW, 0), 0);

    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(WindowProc, MenuCommandsRunOnlyWithNotificationCodeZero)
{
    ASSERT_EQ(dlg->LoadPresentation(L"<configuration><placement name=\"A\"/><placement name=\"B\"/></configuration>"),
              S_OK);
    ASSERT_EQ(dlg->m_scenes.m_scenes.size(), 2u);
    Command(32788, 1);
    EXPECT_EQ(dlg->m_scenes.m_scenes.size(), 2u);
    Command(32788);
    EXPECT_EQ(dlg->m_scenes.m_scenes.size(), 4u);
}

TEST_F(WindowProc, CommandsAnsweredByTheirPrompts)
{
    // The custom size is raised to the least size.
    CCorvixMavrenDlg::s_menuPrompts.askVideoSize = [](HWND, SIZE& size) {
        g_askedSize = size;
        size = SIZE{40, 30};
        return true;
    };
    dlg->m_settings.m_customWidth = 321;
    dlg->m_settings.m_customHeight = 241;
    Command(32778);
    EXPECT_EQ(g_askedSize.cx, 321);
    EXPECT_EQ(g_askedSize.cy, 241);
    EXPECT_EQ(dlg->m_settings.m_renderWidth, 80u);
    EXPECT_EQ(dlg->m_settings.m_renderHeight, 60u);
    // Cancelled: nothing changes.
    CCorvixMavrenDlg::s_menuPrompts.askVideoSize = [](HWND, SIZE&) { return false; };
    Command(32778);
    EXPECT_EQ(dlg->m_settings.m_renderWidth, 80u);

    // "Add Skype": a game source for Skype's window that hides while inactive.
    CVideoPlaceConfig* scene = dlg->m_views[0]->m_currentScene.Get();
    ASSERT_NE(scene, nullptr);
    const size_t items = scene->m_items.size();
    Command(32803);
    ASSERT_EQ(scene->m_items.size(), items + 1);
    CVideoSource* source = scene->m_items.back()->GetSource();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(source->m_item.Find(L"imagename=\"skype.exe\""), -1);
    EXPECT_EQ(source->m_gameCapHideInactive, 1);

    // "Highlight sources" toggles its setting and its check mark.
    const int32_t highlight = dlg->m_settings.m_highlightSources;
    Command(32779);
    EXPECT_EQ(dlg->m_settings.m_highlightSources, highlight ? 0 : 1);
    EXPECT_EQ((GetMenuState(GetMenu(dlg->m_hWnd), 32779, MF_BYCOMMAND) & MF_CHECKED) != 0, !highlight);
}

// Help > Contents...: the manual beside the program is opened by the shell; one
// that is not there (the shell is not asked) or that nothing opens is told in a
// box over the window and in the log.
TEST_F(WindowProc, HelpContentsOpensTheManualOrTellsWhyNot)
{
    const CString folder = CCorvixMavrenDlg::GetProgramFolder() + L"\\CorvixMavren";
    const CString manual = folder + L"\\CorvixMavren.pdf";
    ASSERT_EQ(::GetFileAttributesW(manual), INVALID_FILE_ATTRIBUTES);
    const auto runHelp = [&] {
        CString told;
        ModalWindowDriver box(
            [](HWND window) {
                wchar_t name[16] = {};
                ::GetClassNameW(window, name, 16);
                return CString(name) == L"#32770" && !CWnd::FromHandlePermanent(window);
            },
            [&](HWND window) {
                wchar_t text[1024] = {};
                ::GetDlgItemTextW(window, 0xFFFF, text, 1024);
                told = text;
                EXPECT_EQ(::GetWindow(window, GW_OWNER), dlg->m_hWnd);
                ::PostMessageW(window, WM_COMMAND, IDOK, 0);
            });
        Command(32789);
        return told;
    };
    const CString cannot = L"The manual could not be opened: " + manual + L": ";

    LogCapture log;
    EXPECT_EQ(runHelp(), cannot + L"its folder does not exist (error 0x80070003).");
    EXPECT_NE(log.Text().find((cannot + L"its folder does not exist (0x80070003)").GetString()), std::wstring::npos)
        << ToUtf8(log.Text().c_str());
    ASSERT_TRUE(::CreateDirectoryW(folder, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    EXPECT_EQ(runHelp(), cannot + L"the file does not exist (error 0x80070002).");
    EXPECT_EQ(g_shellFile, L"");

    WriteFileBytes(manual, "%PDF-1.4\n");
    EXPECT_EQ(runHelp(), L"");
    EXPECT_EQ(g_shellFile, L"\"" + manual + L"\"");
    g_shellAnswer = SE_ERR_NOASSOC;
    EXPECT_EQ(runHelp(), cannot + L"no program is set to open such a file (error 0x80070483).");
    ::DeleteFileW(manual);
    ::RemoveDirectoryW(folder);
}

// Without a client, "Exit" ends the studio: the dialog goes and the message loop
// is told to end with 0, as when the window is closed.
TEST_F(WindowProc, ExitWithoutAClientEndsTheMessageLoop)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    dlg->ShowWindow(SW_SHOW);
    Command(32776);
    EXPECT_FALSE(IsWindowVisible(dlg->m_hWnd));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

// Enter and Escape typed in the classic window, on the window itself or on one
// of its panels, are keys of what they are typed in: the dialog manager never
// turns them into the OK or Cancel that end the studio.
TEST_F(WindowProc, EnterAndEscapeTypedInTheWindowLeaveTheStudioRunning)
{
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    dlg->ShowWindow(SW_SHOW);
    std::vector<HWND> windows{dlg->m_hWnd};
    for (HWND child = GetWindow(dlg->m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        windows.push_back(child);
    for (const HWND window : windows) {
        for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
            // As the studio's message loop offers a typed key.
            MSG typed{window, WM_KEYDOWN, key, 1, 0, {}};
            if (!CWnd::WalkPreTranslateTree(&typed)) {
                TranslateMessage(&typed);
                DispatchMessageW(&typed);
            }
            EXPECT_TRUE(IsWindowVisible(dlg->m_hWnd)) << window << " " << key;
            EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << window << " " << key;
        }
    }
}

// "Exit" and closing the window: the client hears OnClose before the message
// returns, and the window only hides.
TEST_F(WindowProc, ExitWithAnAutomationClientHidesAndKeepsTheWindow)
{
    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    ASSERT_EQ(AdviseRecordingSink(automation, sink), S_OK);
    dlg->m_appEvents.SetConsumer(&automation);
    dlg->m_automationOwner = static_cast<ICorvixMavren*>(&automation);
    const struct {
        const wchar_t* road;
        std::function<void()> close;
    } roads[] = {
        {L"Exit", [&] { Command(32776); }},
        {L"WM_CLOSE", [&] { dlg->SendMessage(WM_CLOSE); }},
    };
    for (const auto& road : roads) {
        dlg->ShowWindow(SW_SHOW);
        road.close();
        ASSERT_EQ(sink->calls.size(), 1u) << road.road;
        EXPECT_EQ(sink->calls[0].dispid, CProxy_ICorvixMavrenEvents::kOnClose) << road.road;
        EXPECT_TRUE(IsWindow(dlg->m_hWnd)) << road.road;
        EXPECT_FALSE(IsWindowVisible(dlg->m_hWnd)) << road.road;
        sink->calls.clear();
    }
    dlg->m_automationOwner = nullptr;
    dlg->m_appEvents.SetConsumer(nullptr);
}

TEST_F(WindowProc, TransitionDoneFinishesOnlyAFlaggedViewThatExists)
{
    CCorvixMavrenView& view = *dlg->m_views[0];
    ASSERT_TRUE(view.m_created);
    CViewTransition& transition = view.m_video.m_transition;
    transition.m_start = 1;
    dlg->SendMessage(kTransitionDoneMessage, dlg->m_views.size(), 0);
    dlg->SendMessage(kTransitionDoneMessage, 0, 0);  // not flagged
    EXPECT_TRUE(transition.IsRunning());
    transition.m_donePosted = 1;
    dlg->SendMessage(kTransitionDoneMessage, 0, 0);
    EXPECT_FALSE(transition.IsRunning());
    EXPECT_EQ(transition.m_donePosted.load(), 0);
}

// A burst of graph messages for one source is one pass: its graph's events are
// taken once, and its restart request runs once; a quit met on the way stays.
TEST_F(WindowProc, SourceGraphBurstIsHandledOncePerSourceAndKeepsAQuit)
{
    ComPtr<CVideoSource> source = ShownSource();
    source->m_sourceGraph = NewGraph();
    IGraphBuilderEngine* graph = source->m_sourceGraph.Get();
    Raise(graph, 0x8005);
    ControlOf(graph)->ClearJournal();
    for (int round = 0; round < 3; ++round) dlg->PostMessage(kSourceGraphMessage, WPARAM(source.Get()), 0);
    ::PostQuitMessage(7);
    dlg->PostMessage(kSourceGraphMessage, WPARAM(0x1234), 0);  // an object that is gone

    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, dlg->m_hWnd, kSourceGraphMessage, kSourceGraphMessage, PM_REMOVE));
    DispatchMessageW(&message);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&message, dlg->m_hWnd, kSourceGraphMessage, kSourceGraphMessage, PM_NOREMOVE));
    EXPECT_EQ(JournalOf(ControlOf(graph).Get()),
              (std::vector<CString>{L"TakeEvent() = 32773", L"SetParameter(state\\state, stopped)", L"Rebuild(null)",
                                    L"SetIntParameter(target\\audio\\volume, 0)", L"SetParameter(state\\state, running)",
                                    L"TakeEvent() none"}));
    dlg->m_scenes.m_scenes.front()->m_items.clear();
}

// A stinger whose media reports its end finishes the view's transition before
// its time is up; other events of the media leave it running.
TEST_F(WindowProc, StingerMediaEndFinishesTheTransition)
{
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> media;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    ASSERT_EQ(CreateVideoSource(media), S_OK);
    media->m_type = 1;
    media->m_item = L"C:\\stinger.webm";
    item->AttachSource(media.Get());
    media->m_sourceGraph = NewGraph();
    CViewTransition& transition = dlg->m_views[0]->m_video.m_transition;
    transition.m_stingerItem = item;
    const struct {
        LONG code;
        bool running;
    } steps[] = {{10, true}, {0x8005, true}, {1, false}};
    for (const auto& step : steps) {
        transition.m_start = 1;
        Raise(media->m_sourceGraph.Get(), step.code);
        dlg->SendMessage(kSourceGraphMessage, WPARAM(media.Get()), 0);
        EXPECT_EQ(transition.IsRunning(), step.running) << step.code;
    }
    transition.m_stingerItem.Reset();
    item->AttachSource(nullptr);
}

// An ended file moves its playlist on, and runs with its sync group (every
// source has one of its own from the start).
TEST_F(WindowProc, EndedMediaOfASyncGroupMovesItsPlaylistOn)
{
    ComPtr<CVideoSource> source = ShownSource(1, L"a.mp4*");
    source->m_fileList.resize(2);
    source->m_fileList[0].path = L"a.mp4";
    source->m_fileList[1].path = L"b.mp4";
    source->m_sourceGraph = NewGraph();
    IGraphBuilderEngine* graph = source->m_sourceGraph.Get();
    CVideoSync* group = source->m_syncGroup.Get();
    ASSERT_TRUE(group);
    group->AddSource(source.Get());  // what setting its graph up does
    ControlOf(graph)->ClearJournal();
    Raise(graph, 1);
    dlg->SendMessage(kSourceGraphMessage, WPARAM(source.Get()), 0);
    EXPECT_EQ(source->m_item, L"b.mp4*");
    EXPECT_EQ(Count(graph, L"SetParameter(state\\state, running)"), 1);
    // After the last entry comes the first.
    Raise(graph, 2);
    dlg->SendMessage(kSourceGraphMessage, WPARAM(source.Get()), 0);
    EXPECT_EQ(source->m_item, L"a.mp4*");
    source->m_syncGroup.Join(nullptr);
    dlg->m_scenes.m_scenes.front()->m_items.clear();
}

// Whether an ended source moves on, by how often it ended before in the same
// burst: a looping playlist goes round at most once, an entry that repeats for
// ever stays once it has played.
TEST_F(WindowProc, PlaylistMovesOnUnlessItWentRoundOrRepeatsForEver)
{
    struct Case {
        int32_t opWhenFinished;
        std::vector<int32_t> repeats;
        const wchar_t* item;
        int played;
        bool movesOn;
    };
    const Case cases[] = {
        {0, {1, 1}, L"gone.mp4*", 3, true},      // no current entry
        {0, {1, 1}, L"e0.mp4*", 3, true},        // a counted repeat
        {0, {0, 1}, L"e0.mp4*", 3, true},        // not played yet
        {0, {0, 1}, L"e0.mp4**2", 0, true},      // the first end of the burst
        {0, {0, 1}, L"e0.mp4**2", 1, false},     // repeats for ever
        {0, {1}, L"e0.mp4*", 0, true},
        {0, {1}, L"e0.mp4*", 1, false},           // went round once
        {0, {3}, L"e0.mp4*", 2, true},
        {0, {3}, L"e0.mp4*", 3, false},
        {2, {1, 1}, L"e0.mp4*", 1, true},
        {2, {1, 0}, L"e0.mp4*", 2, false},       // a repeat of 0 counts once
        {2, {}, L"e0.mp4*", 1, false},           // an empty round counts once
    };
    for (const Case& test : cases) {
        ComPtr<CVideoSource> source;
        ASSERT_EQ(CreateVideoSource(source), S_OK);
        source->m_item = test.item;
        source->m_opWhenFinished = test.opWhenFinished;
        for (size_t index = 0; index < test.repeats.size(); ++index) {
            source->m_fileList.emplace_back();
            source->m_fileList.back().path = FormatString(L"e%d.mp4", int(index));
            source->m_fileList.back().repeat = test.repeats[index];
        }
        EXPECT_EQ(CCorvixMavrenDlg::PlaylistMovesOn(*source, test.played), test.movesOn)
            << test.item << " played " << test.played << " repeats " << test.repeats.size();
    }
}

// A size event of a Flash or web page source that does not know its size yet
// leaves its items where they are; once it has a size they follow.
TEST_F(WindowProc, SizeEventOfASourceWithoutSizeMovesNoItem)
{
    const struct {
        uint32_t type;
        SIZE size;
        bool updated;
    } cases[] = {{6, {0, 0}, false}, {8, {0, 0}, false}, {6, {320, 0}, false}, {6, {320, 240}, true}};
    for (const auto& test : cases) {
        ComPtr<CVideoSource> source = ShownSource(test.type, L"C:\\movie.swf");
        ASSERT_EQ(dlg->m_renderEngine->CreateObject(BStr(L"<object id=\"flash\" type=\"video\"/>"), nullptr,
                                                    source->m_engineObject.Put()),
                  S_OK);
        source->m_nativeSize = test.size;
        CVideoItem& item = *source->m_itemList.front();
        std::fill(std::begin(item.m_displayedRect), std::end(item.m_displayedRect), -7.0f);
        dlg->SendMessage(kSourceObjectMessage, WPARAM(source.Get()), 3);
        EXPECT_EQ(item.m_displayedRect[0] != -7.0f, test.updated) << test.type << " " << test.size.cx;
        dlg->m_scenes.m_scenes.front()->m_items.clear();
    }
}

// Closes the first dialog window of the thread that 'before' does not list, once
// one shows up (a modal run the test cannot return from by itself).
class ModalCloser {
public:
    explicit ModalCloser(DWORD thread) : m_thread(thread), m_before(Windows(thread))
    {
        m_closer = std::thread([this] {
            WaitUntil([this] {
                for (HWND window : Windows(m_thread)) {
                    if (std::find(m_before.begin(), m_before.end(), window) != m_before.end()) continue;
                    wchar_t name[16] = {};
                    ::GetClassNameW(window, name, 16);
                    if (CString(name) != L"#32770") continue;
                    ::PostMessageW(window, WM_CLOSE, 0, 0);
                    m_closed = true;
                    return true;
                }
                return m_stop.load();
            });
        });
    }
    ~ModalCloser() { Stop(); }
    // True when a dialog was found and told to close.
    bool Stop()
    {
        m_stop = true;
        if (m_closer.joinable()) m_closer.join();
        return m_closed;
    }

private:
    static std::vector<HWND> Windows(DWORD thread)
    {
        std::vector<HWND> windows;
        ::EnumThreadWindows(
            thread,
            [](HWND window, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    }
    const DWORD m_thread;
    const std::vector<HWND> m_before;
    std::atomic<bool> m_stop{false};
    bool m_closed = false;
    std::thread m_closer;
};

// A Flash item asking for its settings: automation clients hear of it with the
// movie's path and a new connection; under "htmlprop" the settings page opens
// modally with the movie's address and frame size in its query.
TEST_F(WindowProc, FlashSettingsRequestOpensTheMoviePageUnderHtmlProperties)
{
    ScratchFolder folder;
    const CString movie = folder.File(L"settings.swf");
    // "FWS", version 10, a frame of 6400 x 4800 twips (15-bit fields), rate and count.
    WriteFileBytes(movie, std::string("FWS\x0a\x1e\x00\x00\x00\x78\x00\x03\x20\x00\x00\x09\x60\x00\x00\x00\x00\x00", 21));
    ASSERT_EQ(dlg->m_views[0]->m_currentScene.Get(), dlg->m_scenes.m_scenes.front().Get());
    ComPtr<CVideoSource> source = ShownSource(6, movie + L"*colour=red");
    CVideoItem* item = source->m_itemList.front();
    {
        ScopedLock lock(dlg->m_pages.lock);
        dlg->m_pages.html[L"videoitemadd"] = L"http://pages.test/props.html";
    }
    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    ASSERT_EQ(AdviseRecordingSink(automation, sink), S_OK);
    dlg->m_appEvents.SetConsumer(&automation);

    // Without "htmlprop" the client is told and nothing opens.
    {
        LogCapture log;
        dlg->SendMessage(kFlashConfigMessage, WPARAM(item), 0);
        EXPECT_EQ(log.Text().find(L"?config="), std::wstring::npos);
    }
    ASSERT_EQ(sink->calls.size(), 1u);
    EXPECT_EQ(sink->calls[0].dispid, CProxy_ICorvixMavrenEvents::kOnFlashConfig);
    EXPECT_EQ(sink->calls[0].arguments[1].ToString(), movie + L"*colour=red");
    // The connection carries a UUID in its RPC string form: lower-case, no braces.
    const CString prefix = FormatString(L"CorvixMavren_%d_", int(dlg->m_instance));
    const CString connection = sink->calls[0].arguments[0].ToString();
    ASSERT_EQ(connection.Left(prefix.GetLength()), prefix);
    const CString uuid = connection.Mid(prefix.GetLength());
    GUID parsed{};
    EXPECT_EQ(CLSIDFromString(CString(L"{" + uuid + L"}"), &parsed), NOERROR) << uuid.GetString();
    CString lower = uuid;
    lower.MakeLower();
    EXPECT_EQ(uuid, lower);

    dlg->m_flags |= CCorvixMavrenDlg::kFlagHtmlProperties;
    CString address = L"file:///" + movie, escaped;
    address.Replace(L"\\", L"/");
    ASSERT_TRUE(UrlEscapeString(address, escaped));
    {
        LogCapture log;
        ModalCloser closer(::GetCurrentThreadId());
        dlg->SendMessage(kFlashConfigMessage, WPARAM(item), 0);
        EXPECT_TRUE(closer.Stop());
        const std::wstring expected(L"http://pages.test/props.html?config=" + escaped + L"&width=320&height=240");
        EXPECT_NE(log.Text().find(expected), std::wstring::npos) << log.Text();
    }
    EXPECT_EQ(item->m_updateLock, 0);  // let go again
    dlg->m_appEvents.SetConsumer(nullptr);
    dlg->m_scenes.m_scenes.front()->m_items.clear();
}

TEST_F(WindowProc, ScreenCaptureDcEventsReachPagesAndTheSource)
{
    ComPtr<CVideoSource> source = ShownSource(5, L"<screen />");
    CPageListener page{dlg->m_appEventHandlers};
    dlg->SendMessage(kSourceObjectMessage, WPARAM(source.Get()), 257);
    EXPECT_EQ(source->m_dcCaptureDisabled, 1);
    dlg->SendMessage(kSourceObjectMessage, WPARAM(source.Get()), 256);
    EXPECT_EQ(source->m_dcCaptureDisabled, 0);
    const std::vector<CString> scripts = page.Scripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].Left(42), L"AppOnEvent('videoitem:scrcapdcdisabled', '");
    EXPECT_EQ(scripts[0].Right(8), L"', '1');");
    EXPECT_EQ(scripts[1].Right(8), L"', '0');");
    dlg->m_scenes.m_scenes.front()->m_items.clear();
}

// A running camera that is lost: its graphs go, the entry waits for a retry, and
// the items show it as not present.
TEST_F(WindowProc, LostDeviceDropsItsGraphsAndAsksForARetry)
{
    ComPtr<CVideoSource> source = ShownSource(2, L"@device:pnp:\\\\?\\usb#cam#1");
    CString id;
    source->MakeObjectId(id);
    ASSERT_FALSE(id.IsEmpty());
    ComPtr<IGraphBuilderEngine> capture = NewGraph();
    PreloadRunningCamera(id, 0x5150, capture);
    // The third graph's events are only taken, also when the device ends.
    ComPtr<IGraphBuilderEngine> third = NewGraph();
    dlg->m_preloadedSources[id].m_objects[ExtSourceEntry::kFailedGraph] = third;
    Raise(third.Get(), 1);
    source->m_objectState = 1;
    source->m_useCount = 1;  // shown: a reload connects it again
    dlg->m_preloadPending = false;
    Raise(capture.Get(), 31);
    dlg->SendMessage(kPreloadedGraphMessage, WPARAM(0x5151), 0);  // another key: nothing
    EXPECT_EQ(dlg->m_preloadedSources[id].m_state, 1);
    dlg->SendMessage(kPreloadedGraphMessage, WPARAM(0x5150), 0);
    const ExtSourceEntry& entry = dlg->m_preloadedSources[id];
    EXPECT_EQ(entry.m_state, 0);
    EXPECT_EQ(entry.m_statusText, L"devicelost");
    EXPECT_FALSE(entry.m_objects[ExtSourceEntry::kCaptureGraph]);
    EXPECT_TRUE(dlg->m_preloadPending);
    EXPECT_EQ(Count(capture.Get(), L"SetParameter(state\\state, stopped)"), 1);
    EXPECT_EQ(source->m_objectState, 2);  // "not_present"
    LONG code = 0;
    LONG_PTR first = 0, second = 0;
    EXPECT_TRUE(FAILED(third->TakeEvent(&code, &first, &second))) << "the third graph's event was left";
    source->m_useCount = 0;
    dlg->m_scenes.m_scenes.front()->m_items.clear();
    dlg->m_preloadedSources.clear();
}

// The capture card's notices: each changed delay reaches the pages with the
// device's path; a changed output format keeps the card's format word for the
// run and restarts the graph while the card still interleaves, else ends the
// device.
TEST_F(WindowProc, CaptureCardNoticesReachThePagesAndTheCameraRecord)
{
    ComPtr<CVideoSource> source = ShownSource(2, L"@device:pnp:\\\\?\\usb#card#1");
    CString id;
    source->MakeObjectId(id);
    ComPtr<IGraphBuilderEngine> capture = NewGraph();
    ASSERT_EQ(ScriptStandin(ControlOf(capture.Get()).Get(), L"node:Live:VideoSource", L"IElgatoDevice,IElgatoDeviceSettings"),
              S_OK);
    const ComPtr<IElgatoDeviceSettings> card = QueryGraphNode<IElgatoDeviceSettings>(capture.Get(), L"Live:VideoSource");
    ASSERT_TRUE(card);
    BYTE block[kElgatoSettingsRecordSize]{};
    block[520] = 8;
    ASSERT_EQ(card->SetSettings(block), S_OK);
    PreloadRunningCamera(id, 0x7070, capture);
    dlg->m_scenes.m_global.m_cameras[id].m_id = id;

    // Two changes read in one pass are two notices.
    CPageListener page{dlg->m_appEventHandlers};
    Raise(capture.Get(), 0x8FD9, 110);
    Raise(capture.Get(), 0x8FD9, 110);
    dlg->SendMessage(kPreloadedGraphMessage, WPARAM(0x7070), 0);
    const CString notice = L"AppOnEvent('global:elgato_delay_changed', '@device:pnp:\\\\\\\\?\\\\usb#card#1', '');";
    EXPECT_EQ(page.Scripts(), (std::vector<CString>{notice, notice}));

    capture->SetIntParameter(BStr(L"source\\interleaved"), 4);
    ControlOf(capture.Get())->ClearJournal();
    Raise(capture.Get(), 0x8FD9, 305);
    dlg->SendMessage(kPreloadedGraphMessage, WPARAM(0x7070), 0);
    EXPECT_EQ(dlg->m_scenes.m_global.m_cameras[id].m_runtimeValue, 8);
    EXPECT_EQ(dlg->m_preloadedSources[id].m_state, 1);
    EXPECT_EQ(Count(capture.Get(), L"SetParameter(state\\state, running)"), 1);

    capture->SetIntParameter(BStr(L"source\\interleaved"), 2);
    Raise(capture.Get(), 0x8FD9, 305);
    dlg->SendMessage(kPreloadedGraphMessage, WPARAM(0x7070), 0);
    EXPECT_EQ(dlg->m_preloadedSources[id].m_state, 0);
    EXPECT_EQ(dlg->m_preloadedSources[id].m_statusText,
              L"Elgato::VIDEO_CAPTURE_FILTER_NOTIFICATION_CAPTURE_OUTPUT_FORMAT_CHANGED");
    dlg->m_scenes.m_scenes.front()->m_items.clear();
    dlg->m_preloadedSources.clear();
}

// An external source: the connection's states (a producer that is not running
// makes the entry wait, "restarting"), and a size change that reaches the source
// and the pages.
TEST_F(WindowProc, ExternalSourceStatesAndSizeChanges)
{
    ComPtr<CVideoSource> source = ShownSource(1, L"C:\\feed.cmx");
    CString id;
    source->MakeObjectId(id);
    ComPtr<IRenderEngineObject> connection;
    ASSERT_EQ(dlg->m_renderEngine->CreateObject(BStr(L"<object id=\"ext\" type=\"video\"/>"), nullptr, connection.Put()),
              S_OK);
    ASSERT_EQ(ScriptStandin(ControlOf(connection.Get()).Get(), L"size:NativeSize", L"640,360"), S_OK);
    {
        ExtSourceEntry entry;
        entry.m_kind = L"extsrc";
        entry.m_instance = 0x6060;
        entry.m_objectId = id;
        entry.m_objects[ExtSourceEntry::kEngineObject] = connection;
        entry.m_description.m_apps.emplace_back();
        entry.m_description.m_apps.back().m_imageName = L"no-such-producer.exe";
        dlg->m_preloadedSources[id] = entry;
    }
    const struct {
        LPARAM code;
        uint8_t state;
    } states[] = {{2, 2}, {0, 3}, {1, 1}, {7, 1}};
    for (const auto& step : states) {
        dlg->SendMessage(kExternalSourceMessage, WPARAM(0x6060), step.code);
        EXPECT_EQ(dlg->m_preloadedSources[id].m_state, step.state) << step.code;
    }

    CPageListener page{dlg->m_appEventHandlers};
    dlg->SendMessage(kExternalSourceMessage, WPARAM(0x6060), 3);
    EXPECT_EQ(dlg->m_preloadedSources[id].m_nativeSize.cx, 640);
    EXPECT_EQ(source->m_nativeSize.cx, 640);
    EXPECT_EQ(source->m_nativeSize.cy, 360);
    const std::vector<CString> scripts = page.Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].Left(24), L"AppOnSourceSizeChanged('");
    dlg->m_scenes.m_scenes.front()->m_items.clear();
    dlg->m_preloadedSources.clear();
}

// The size, frame-rate, region and About commands through their own dialogs,
// each answered as a user would.
TEST_F(WindowProc, TheMenusDialogsAnswerTheirCommands)
{
    const auto answer = [](int edit, const wchar_t* text) {
        return [edit, text](HWND window) {
            ::SetDlgItemTextW(window, edit, text);
            ::SendMessageW(window, WM_COMMAND, IDOK, 0);
        };
    };
    {
        ModalWindowDriver driver(&IsWindowOf<CVideoFpsDlg>, answer(CVideoFpsDlg::kRateEdit, L"50"));
        Command(32781);
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_EQ(dlg->m_settings.m_frameTime, 200000);
    {
        ModalWindowDriver driver(&IsWindowOf<CVideoSizeDlg>, answer(CVideoSizeDlg::kWidthEdit, L"640"));
        Command(32778);
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_EQ(dlg->m_settings.m_renderWidth, 640u);

    CVideoPlaceConfig* scene = dlg->m_views[0]->m_currentScene.Get();
    ASSERT_NE(scene, nullptr);
    const size_t items = scene->m_items.size();
    {
        ModalWindowDriver driver(&IsWindowOf<CScreenSelDlg>, [](HWND window) {
            ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            ::SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
            ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(60, 40));
        });
        Command(32799);
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_EQ(scene->m_items.size(), items + 1);
    {
        ModalWindowDriver driver(&IsWindowOf<CAboutDlg>, [](HWND window) {
            ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 230));
        });
        Command(32790);
        EXPECT_TRUE(driver.Acted());
    }
}

// A page's modal dialog for a secondary view belongs to that view's preview
// dialog, also once a page hosts the view's workspace in a window of its own.
TEST_F(WindowProc, APageDialogOfASecondaryViewIsOwnedByItsPreviewDialog)
{
    ASSERT_GE(dlg->m_views.size(), 2u);
    CCorvixMavrenView& view = *dlg->m_views[1];
    ASSERT_TRUE(view.m_previewDlg.m_hWnd);
    TestWindows hosts;
    const HWND host = hosts.New();
    ASSERT_TRUE(dlg->AttachView(1, host));

    ComPtr<CCorvixMavrenDlgUIEvent> event;
    ASSERT_EQ(CCorvixMavrenDlgUIEvent::CreateInstance(event), S_OK);
    event->m_kind = CCorvixMavrenDlgUIEvent::kOpenItemDialog;
    event->m_viewId = 1;
    event->m_text = L"<p>modal</p>";
    HWND owner = nullptr;
    {
        ModalWindowDriver driver(&IsWindowOf<CControlHtmlDlg>, [&](HWND window) {
            owner = ::GetWindow(window, GW_OWNER);
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(dlg->OnDlgUIEvent(event), 0);
        EXPECT_TRUE(driver.Acted());
    }
    EXPECT_EQ(owner, view.m_previewDlg.m_hWnd);
    EXPECT_TRUE(dlg->DetachView(1, host));
}

} // namespace
