// Parties the studio hands something to call it back on threads of their own or
// from inside the studio's own calls: the game-source control component, a
// client's host context reached from a page on its browser's thread, and a
// client's capture proxy asked while the inputs are walked. What reaches the
// studio from another thread runs on the window's thread; what the studio uses
// after the call is held; a callback finds no window once the studio ended.
// Freed memory is kept filled, so a frame that still used what went faults.
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "ClientTesting.h"
#include "../html/FakeFileDialog.h"
#include "app/CorvixMavrenProxy.h"
#include "app/CorvixScriptDllCtx.h"
#include "app/GlobalScriptContext.h"
#include "common/FreedMemoryQuarantine.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "interfaces/AudioMixer.h"
#include "interfaces/BrowserHost.h"
#include "interfaces/GameSourceControl.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/BstrArray.h"
#include "platform/Handles.h"
#include "platform/Variant.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"
#include "views/OverlayDlg.h"

namespace {

// Runs the thread's messages (the window's queue among them) until 'condition' holds.
template <class Condition> bool PumpUntil(Condition condition)
{
    return WaitUntil([&] {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        return condition();
    });
}

class OtherPartiesCallBack : public StandinTest {
protected:
    void TearDown() override
    {
        client.Reset();
        StandinTest::TearDown();
    }
    // A hidden studio of the client's own; 'prepare' runs before its window is made.
    void StartStudio(const std::function<void()>& prepare = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(StartClientStudio(client, registry, L"callback", prepare));
        main = static_cast<CCorvixMavrenProxy*>(client.Get())->MainWindow();
        ASSERT_NE(main, nullptr);
    }
    HRESULT Put(const wchar_t* name, const CString& value)
    {
        return client->put_Property(BStr(name), BStr(value));
    }

    TestRegistryKey registry{L"callback"};
    ComPtr<ICorvixMavren> client;
    CCorvixMavrenDlg* main = nullptr;
};

// The component calls back on its own thread: the pages hear it on the
// window's thread, not on the component's. At the studio's end the control lets
// go of the game and of the callback, and a call already under way (the
// component took the callback before) finds no window.
TEST_F(OtherPartiesCallBack, TheGameControlsCallbackReachesTheWindowOnItsThreadWhileTheStudioLives)
{
    FreedMemoryQuarantine quarantine;
    StartStudio();
    CPageListener page{main->m_appEventHandlers};
    ASSERT_EQ(Put(L"game:connect", FormatString(L"pid:%u&type:0", unsigned(GetCurrentProcessId()))), S_OK);
    const ComPtr<IStandinControl> control = FindStandin(L"gamecontrol");
    ASSERT_TRUE(control);
    ComPtr<IUnknown> given;
    ASSERT_EQ(control->FindObject(BStr(L"callback"), given.Put()), S_OK);
    ComPtr<ICorvixGameSourceControlCB> callback;
    ASSERT_EQ(given.As(callback), S_OK);

    HRESULT answered = E_FAIL;
    std::thread([&] { answered = callback->OnGameDisconnect(); }).join();
    EXPECT_EQ(answered, S_OK);
    EXPECT_TRUE(page.Scripts(L"OnGameDisconnect").empty()) << "ran on the component's thread";
    EXPECT_TRUE(PumpUntil([&] { return page.Scripts(L"OnGameDisconnect").size() == 1; }));

    control->ClearJournal();
    client.Reset();
    EXPECT_TRUE(JournalHas(control.Get(), L"Connect(0, null, null)"));
    std::thread([&] { answered = callback->OnGameConnect(); }).join();
    EXPECT_EQ(answered, S_OK);
    PumpUntil([] { return true; });
    EXPECT_TRUE(page.Scripts(L"OnGameConnect").empty());
}

// A client's host context behaves as the proxy of an out-of-process client: it
// answers only on the thread that handed it over.
class ThreadBoundHost : public Fake<ICorvixMavrenHostContext> {
public:
    STDMETHODIMP Call(BSTR function, SAFEARRAY* parameters, ICorvixMavrenScriptDllContext*) override
    {
        if (GetCurrentThreadId() != m_thread) return RPC_E_WRONG_THREAD;
        BstrArrayView view;
        CString line = function;
        if (SUCCEEDED(view.Open(parameters)))
            for (UINT index = 0; index < view.Count(); ++index)
                line += CString(L" ") + (view.Strings()[index] ? view.Strings()[index] : L"(null)");
        calls.push_back(line);
        return answer;
    }
    std::vector<CString> calls;
    HRESULT answer = S_OK;

private:
    const DWORD m_thread = GetCurrentThreadId();
};

// The answer path of a page's call with id 7 from frame "f", and the page's browser.
struct PageAnswer {
    PageAnswer()
    {
        ComPtr<IBrowserHost> host;
        EXPECT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        EXPECT_EQ(host->CreateBrowser(browser.Put()), S_OK);
        EXPECT_EQ(CCorvixScriptDllCtx::CreateInstance(page), S_OK);
        page->Attach(browser.Get());
        EXPECT_EQ(CCorvixScriptDllCtxCB::CreateInstance(answer, page.Get(), BStr(L"f"), 7), S_OK);
    }
    ~PageAnswer() { page->Attach(nullptr); }
    std::vector<CString> Lines() { return JournalOf(ControlOf(browser.Get())); }

    ComPtr<ICefBrowser> browser;
    ComPtr<CCorvixScriptDllCtx> page;
    ComPtr<CCorvixScriptDllCtxCB> answer;
};

// A page's "CallHostFunc" comes on its browser's thread: the client's host is
// called on the studio's thread, with the texts as the page gave them; a
// refusal there reaches the page as failed queued work does. On the studio's
// own thread the call is made at once, as before.
TEST_F(OtherPartiesCallBack, APagesHostCallReachesTheClientOnTheThreadThatGaveTheHost)
{
    StartStudio();
    ThreadBoundHost host;
    ASSERT_EQ(client->put_HostContext(&host), S_OK);
    PageAnswer page;
    BStr first(L"a");
    BSTR texts[] = {first.Get(), nullptr};
    const auto callFromBrowser = [&] {
        HRESULT queued = E_FAIL;
        std::thread([&] { queued = main->CallHostFunc(BStr(L"Sum"), texts, 2, page.answer.Get()); }).join();
        return queued;
    };
    EXPECT_EQ(callFromBrowser(), S_OK);
    EXPECT_TRUE(host.calls.empty()) << "called on the browser's thread";
    EXPECT_TRUE(PumpUntil([&] { return host.calls.size() == 1; }));
    EXPECT_EQ(host.calls, std::vector<CString>{L"Sum a (null)"});
    EXPECT_TRUE(page.Lines().empty());

    host.answer = E_ACCESSDENIED;
    EXPECT_EQ(callFromBrowser(), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !page.Lines().empty(); }));
    EXPECT_EQ(page.Lines(), std::vector<CString>{L"ExecuteScriptInFrame(OnAsyncCallback(7, null);, f)"});

    EXPECT_EQ(main->CallHostFunc(BStr(L"Sum"), texts, 2, page.answer.Get()), E_ACCESSDENIED);
    EXPECT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(page.Lines().size(), 1u) << "a call on the studio's thread answers its caller itself";
    client.Reset();
}

// A client's capture proxy that, asked for the custom input's capture object,
// gives the studio a longer input list: the graphs are built again inside.
class ListChangingCaptureProxy : public Fake<IAudioMixer> {
public:
    STDMETHODIMP GetRenderDevice(IUnknown** device) override
    {
        *device = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP SetFormat(const WAVEFORMATEX*) override { return S_OK; }
    STDMETHODIMP GetCaptureDevice(IUnknown** device) override
    {
        *device = nullptr;
        ++asked;
        if (inside) std::exchange(inside, nullptr)();
        return S_FALSE;
    }
    int asked = 0;
    std::function<void()> inside;
};

// The switches and delays the graphs' mix effects were given that no list of the
// client holds (each input is on, without delay, or off when it has no entry):
// what a walk read from freed entries.
std::vector<CString> UnlistedMixValues()
{
    std::vector<CString> unlisted;
    LONG count = 0;
    StandinRegistry()->GetCount(BStr(L"node"), &count);
    for (LONG index = 0; index < count; ++index) {
        ComPtr<IStandinControl> node;
        if (FAILED(StandinRegistry()->GetControl(BStr(L"node"), index, node.Put()))) continue;
        for (const CString& line : JournalOf(node.Get())) {
            const bool delay = line.Find(L"SetDelay(") >= 0, enable = line.Find(L"put_Enable(") >= 0;
            if ((delay && line.Find(L"SetDelay(0)") < 0) ||
                (enable && line.Find(L"put_Enable(1)") < 0 && line.Find(L"put_Enable(0)") < 0))
                unlisted.push_back(line);
        }
    }
    return unlisted;
}

// The inputs applied to the audio graphs ask the client's capture proxy for the
// custom input; a client that writes a longer list inside that call has the
// graphs built again for it. The walk that asked ends on what it holds, and the
// studio ends with the client's last list, as when the client writes the list
// after the call.
TEST_F(OtherPartiesCallBack, ACaptureProxyThatChangesTheInputsInsideItsCall)
{
    FreedMemoryQuarantine quarantine;
    const wchar_t kFaces[] = L"IBaseFilter,IFileSourceFilter,ILoopbackMixFilter,IAMAudioInputMixer,ISimpleAudioVolume";
    const CString twoInputs = L"<devices><dev id=\"custom\" enable=\"1\"/><dev id=\"default\" enable=\"1\"/></devices>";
    const CString fourInputs = L"<devices><dev id=\"custom\" enable=\"1\"/><dev id=\"default\" enable=\"1\"/>"
                               L"<dev id=\"default:1\" enable=\"1\"/><dev id=\"default:0\" enable=\"1\"/></devices>";
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the list written inside the proxy's call" : "after the call");
        for (int index = 0; index < 4; ++index)
            StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(FormatString(L"node:Effect:KRFilterLoopbackMix%d", index)),
                                          BStr(kFaces));
        ListChangingCaptureProxy proxy;
        StartStudio([&] { ASSERT_EQ(client->put_Interface(BStr(L"audioproxy:capture"), &proxy), S_OK); });
        const auto writeLonger = [&] { EXPECT_EQ(Put(L"microphonedev2", fourInputs), S_OK); };
        if (inside) proxy.inside = writeLonger;
        ASSERT_EQ(Put(L"microphonedev2", twoInputs), S_OK);
        EXPECT_GE(proxy.asked, 1);
        if (!inside) writeLonger();

        BStr inputs;
        ASSERT_EQ(client->get_Property(BStr(L"microphonedev2"), inputs.Put()), S_OK);
        EXPECT_NE(inputs.ToString().Find(L"default:0"), -1) << inputs.ToString().GetString();
        EXPECT_EQ(UnlistedMixValues(), std::vector<CString>{});
        client.Reset();
        EXPECT_EQ(proxy.references, 1);
        StandinRegistry()->Reset();
    }
}

// A client's host context whose calls run what the test gives.
class ActingHost : public Fake<ICorvixMavrenHostContext> {
public:
    STDMETHODIMP Call(BSTR, SAFEARRAY*, ICorvixMavrenScriptDllContext*) override
    {
        if (act) std::exchange(act, nullptr)();
        return S_OK;
    }
    std::function<void()> act;
};

// A window of the test's thread that runs 'onSent' when a message is sent to it:
// the sender sees the thread take sent messages (as a wait that lets them through does).
class SentMessageWindow {
public:
    explicit SentMessageWindow(std::function<void()> onSent = nullptr) : m_onSent(std::move(onSent))
    {
        WNDCLASSW type{};
        type.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message != WM_APP) return ::DefWindowProcW(window, message, wParam, lParam);
            auto* self = reinterpret_cast<SentMessageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self && self->m_onSent) self->m_onSent();
            return 0;
        };
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = L"CorvixTestSentMessageWindow";
        ::RegisterClassW(&type);
        m_window = ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     type.hInstance, nullptr);
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~SentMessageWindow() { ::DestroyWindow(m_window); }
    SentMessageWindow(const SentMessageWindow&) = delete;
    SentMessageWindow& operator=(const SentMessageWindow&) = delete;
    HWND Window() const { return m_window; }

private:
    std::function<void()> m_onSent;
    HWND m_window = nullptr;
};

// Ends a wait of the test's thread that would last for ever: when Done has not
// come within the limit, 'rescue' runs on the test's thread inside that wait
// (one that lets sent messages through), and Rescued says so.
class DeadlockBreaker {
public:
    explicit DeadlockBreaker(std::function<void()> rescue, DWORD limitMs = 20000)
        : m_window([this, rescue = std::move(rescue)] {
              if (m_done) return;
              m_rescued = true;
              rescue();
          }),
          m_thread([this, limitMs] {
              if (::WaitForSingleObject(m_doneEvent.Get(), limitMs) == WAIT_TIMEOUT)
                  ::SendMessageW(m_window.Window(), WM_APP, 0, 0);
              m_finished = true;
          })
    {
    }
    ~DeadlockBreaker()
    {
        Done();
        PumpUntil([this] { return m_finished.load(); });
        m_thread.join();
    }
    DeadlockBreaker(const DeadlockBreaker&) = delete;
    DeadlockBreaker& operator=(const DeadlockBreaker&) = delete;

    // The wait has ended: nothing is rescued from here on.
    void Done()
    {
        m_done = true;
        ::SetEvent(m_doneEvent.Get());
    }
    bool Rescued() const { return m_rescued; }

private:
    UniqueHandle m_doneEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool m_done = false, m_rescued = false;  // the test's thread only
    std::atomic<bool> m_finished{false};
    SentMessageWindow m_window;
    std::thread m_thread;
};

class StudioEnds : public OtherPartiesCallBack {
protected:
    // A studio that talks to Skype and takes chat commands from "producer".
    void StartStudioWithSkype()
    {
        StartStudio([&] {
            const DWORD on = 1;
            ASSERT_EQ(registry.Write(L"InteractSkype", REG_DWORD, &on, sizeof on), ERROR_SUCCESS);
            ASSERT_EQ(registry.WriteText(L"SkypeChatSenders", REG_SZ, L"producer"), ERROR_SUCCESS);
        });
    }
    // A studio whose internal list holds the test plug-in A, with unsigned
    // plug-ins allowed and every list granted.
    void StartStudioWithPlugins()
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_EQ(Put(L"globalscriptdllallownotsigned", L"1"), S_OK);
        ASSERT_EQ(Put(L"globalscriptdllex", L"TestScriptPluginA.dll"), S_OK);
        ASSERT_EQ(Put(L"dllgrantall", L"1"), S_OK);
    }
    // The browser control of the first web page the shown scene holds.
    ComPtr<IStandinControl> AddPage()
    {
        EXPECT_EQ(Put(L"scene", L"0"), S_OK);
        EXPECT_EQ(client->CallFunc(BStr(L"addurl"), BStr(L"http://127.0.0.1/plugins.html")), S_OK);
        for (const ComPtr<CVideoItem>& item : main->m_views.at(0)->m_currentScene->m_items)
            if (item->m_source && item->m_source->m_type == kSourceWebPage)
                return ControlOf(item->m_source->m_pageBrowser.Get());
        return nullptr;
    }
    // The browser control of the named plug-in list's page, made with the list.
    ComPtr<IStandinControl> AddListPage(const wchar_t* name)
    {
        EXPECT_EQ(Put(CString(L"globalscript:") + name, L"<p>list</p>"), S_OK);
        const auto found = main->m_plugins.namedContexts.find(name);
        if (found == main->m_plugins.namedContexts.end()) return nullptr;
        return ControlOf(found->second->m_page.m_browser.Get());
    }
    // A named list's page told of every event the studio tells its pages; the
    // calls of its script reach 'host', the client's host.
    ComPtr<IStandinControl> AddListeningPage(const wchar_t* name, ActingHost& host)
    {
        EXPECT_EQ(client->put_HostContext(&host), S_OK);
        const ComPtr<IStandinControl> page = AddListPage(name);
        if (!page) return nullptr;
        Variant subscribe[] = {Variant(L"AppSubscribeEvents"), Variant(L"top")}, reply;
        EXPECT_EQ(page->Fire(BStr(L"ExternalCall"), LONG(std::size(subscribe)), subscribe, reply.Put()), S_OK);
        return page;
    }
    // The client lets go (again): the studio's window goes, and nothing that was
    // freed meanwhile was written to.
    void EndStudioAndExpectNothingFreedWritten(HWND window)
    {
        client.Reset();
        EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
        EXPECT_EQ(FreedMemoryQuarantine::WrittenAfterFree(), 0u);
        StandinRegistry()->Reset();
    }
};

// A page's plug-in call runs on its browser's thread. A client lets go of the
// studio while a plug-in of the internal list takes its time and answers
// nothing: the call goes on into the page's own list on the whole studio,
// whose end waits for it, as when the client lets go after the call.
TEST_F(StudioEnds, APagesPluginCallOnItsBrowsersThreadHoldsTheStudio)
{
    FreedMemoryQuarantine quarantine;
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the client lets go inside the call" : "after the call");
        ASSERT_NO_FATAL_FAILURE(StartStudioWithPlugins());
        const ComPtr<IStandinControl> page = AddPage();
        ASSERT_TRUE(page);
        const UniqueHandle pluginInside(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-slow-plugin.in"));
        const UniqueHandle pluginGoesOn(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-slow-plugin.go"));
        SentMessageWindow studioWaits;
        HRESULT answered = E_FAIL;
        std::thread browser([&] {
            Variant call[] = {Variant(L"CallDllEx"), Variant(L"f"), Variant(L"slow"), Variant(L"corvix-slow-plugin")};
            Variant reply;
            answered = page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put());
        });
        ASSERT_EQ(::WaitForSingleObject(pluginInside.Get(), 30000), WAIT_OBJECT_0);
        if (inside) {
            // The plug-in goes on once the studio's end takes the messages other threads send.
            std::thread([&] {
                ::SendMessageW(studioWaits.Window(), WM_APP, 0, 0);
                ::SetEvent(pluginGoesOn.Get());
            }).detach();
            client.Reset();
        } else {
            ::SetEvent(pluginGoesOn.Get());
        }
        EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(pluginGoesOn.Get(), 0) == WAIT_OBJECT_0; }));
        browser.join();
        EXPECT_EQ(answered, E_NOTIMPL);
        client.Reset();
        StandinRegistry()->Reset();
    }
}

// The game control calls back on the window's own thread; a page told of the
// event asks the client's host, which lets go of the studio. The studio ends
// once the callback has returned, not under the event's delivery.
TEST_F(StudioEnds, AClientThatLetsGoInACallbackOnTheWindowsThreadEndsTheStudioAfterIt)
{
    FreedMemoryQuarantine quarantine;
    StartStudio();
    ActingHost host;
    const ComPtr<IStandinControl> page = AddListeningPage(L"events", host);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->Script(BStr(L"inside:AppOnEvent"), BStr(L"CallHostFunc,Quit")), S_OK);
    ASSERT_EQ(Put(L"game:connect", FormatString(L"pid:%u&type:0", unsigned(GetCurrentProcessId()))), S_OK);
    ComPtr<IUnknown> given;
    ASSERT_EQ(FindStandin(L"gamecontrol")->FindObject(BStr(L"callback"), given.Put()), S_OK);
    ComPtr<ICorvixGameSourceControlCB> callback;
    ASSERT_EQ(given.As(callback), S_OK);
    const HWND window = main->m_hWnd;
    bool letGo = false;
    host.act = [&] {
        client.Reset();
        letGo = true;
    };

    EXPECT_EQ(callback->OnGameConnect(), S_OK);
    EXPECT_TRUE(letGo);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(AppOnEvent('OnGameConnect', '', '');, top)"));
}

// A list page's file dialog runs on its browser's thread inside a modal step.
// The page, or the whole studio, ends while the user chooses: the page's end
// closes the dialog and waits for the call, whose step gives the studio its
// modeless state back only while the studio lives.
TEST_F(StudioEnds, APagesFileDialogOutlivesThePageOrTheStudio)
{
    FreedMemoryQuarantine quarantine;
    for (const bool wholeStudio : {false, true}) {
        SCOPED_TRACE(wholeStudio ? "the client lets go of the studio" : "the client removes the list");
        StartStudio();
        const ComPtr<IStandinControl> page = AddListPage(L"chooser");
        ASSERT_TRUE(page);
        const UniqueHandle shown(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const UniqueHandle chosen(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        Variant reply;
        HRESULT answered = E_FAIL;
        std::thread browser([&] {
            // The system's dialog of that thread's apartment.
            ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                FakeFileDialogs fileDialogs;
                fileDialogs.script.whileShown = [&](HWND) {
                    ::SetEvent(shown.Get());
                    ::WaitForSingleObject(chosen.Get(), 30000);
                };
                fileDialogs.script.closed = [&] { ::SetEvent(chosen.Get()); };
                Variant call[] = {Variant(L"OpenFileDialog"), Variant(L"f"), Variant(L"txt")};
                answered = page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put());
            }
            ::CoUninitialize();
        });
        ASSERT_EQ(::WaitForSingleObject(shown.Get(), 30000), WAIT_OBJECT_0);
        EXPECT_EQ(main->m_modelessCount, -1);
        CCorvixMavrenDlg* const studio = main;
        if (wholeStudio) client.Reset();
        else ASSERT_EQ(Put(L"globalscript:chooser", L""), S_OK);
        EXPECT_EQ(::WaitForSingleObject(chosen.Get(), 0), WAIT_OBJECT_0) << "the page's end closed its dialog";
        ::SetEvent(chosen.Get());
        browser.join();
        EXPECT_EQ(answered, S_OK);
        EXPECT_EQ(reply.vt, VT_NULL);  // cancelled
        if (!wholeStudio) {
            EXPECT_EQ(studio->m_modelessCount, 0);
        }
        PumpUntil([] { return true; });
        client.Reset();
        StandinRegistry()->Reset();
    }
}

// A list's page calls a plug-in on its browser's thread, which holds the studio
// for the call; the plug-in reports into its page, whose handler asks a sent
// row. The client lets go meanwhile: the studio's end waits for the call, and
// the row, whose page window went with the studio's, answers as after the end
// instead of waiting for that window. Let go of after the call, the row is
// answered by the page.
TEST_F(StudioEnds, APagesSentRowInsideAHeldPluginCallEndsWithTheStudio)
{
    FreedMemoryQuarantine quarantine;
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the client lets go inside the call" : "after the call");
        ASSERT_NO_FATAL_FAILURE(StartStudioWithPlugins());
        const ComPtr<IStandinControl> page = AddListPage(L"reporting");
        ASSERT_TRUE(page);
        CControlHtmlDlg* const listPage = &main->m_plugins.namedContexts.at(L"reporting")->m_page;
        ASSERT_EQ(page->Script(BStr(L"inside:OnDllProgress"), BStr(L"AppGetProperty,resolution")), S_OK);
        const UniqueHandle pluginInside(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-reporting-plugin.in"));
        const UniqueHandle pluginGoesOn(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-reporting-plugin.go"));
        SentMessageWindow studioWaits;
        std::thread browser([&] {
            Variant call[] = {Variant(L"CallDllEx"), Variant(L"f"), Variant(L"slow"),
                              Variant(L"corvix-reporting-plugin"), Variant(L"half")};
            Variant reply;
            page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put());
        });
        ASSERT_EQ(::WaitForSingleObject(pluginInside.Get(), 30000), WAIT_OBJECT_0);
        if (inside) {
            // The plug-in goes on once the studio's end takes the messages other threads send.
            std::thread([&] {
                ::SendMessageW(studioWaits.Window(), WM_APP, 0, 0);
                ::SetEvent(pluginGoesOn.Get());
            }).detach();
            DeadlockBreaker breaker([&] { listPage->CloseQueue(); });
            client.Reset();
            breaker.Done();
            EXPECT_FALSE(breaker.Rescued()) << "the studio's end waited for a row that waited for the page";
        } else {
            ::SetEvent(pluginGoesOn.Get());
        }
        EXPECT_TRUE(PumpUntil([&] { return ::WaitForSingleObject(pluginGoesOn.Get(), 0) == WAIT_OBJECT_0; }));
        std::atomic<bool> returned{false};
        std::thread([&] {
            browser.join();
            returned = true;
        }).detach();
        EXPECT_TRUE(PumpUntil([&] { return returned.load(); })) << "the plug-in call never returned";
        client.Reset();
        StandinRegistry()->Reset();
    }
}

// A list's page calls a plug-in on its browser's thread, and the client removes
// the list meanwhile: the call's hold of the list is its last, and the list and
// its page go on the studio's thread once the call has returned.
TEST_F(StudioEnds, AListRemovedDuringItsPagesPluginCallGoesOnTheStudiosThread)
{
    FreedMemoryQuarantine quarantine;
    ASSERT_NO_FATAL_FAILURE(StartStudioWithPlugins());
    const ComPtr<IStandinControl> page = AddListPage(L"removed");
    ASSERT_TRUE(page);
    const HWND pageWindow = main->m_plugins.namedContexts.at(L"removed")->m_page.m_hWnd;
    const UniqueHandle pluginInside(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-removed-plugin.in"));
    const UniqueHandle pluginGoesOn(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-removed-plugin.go"));
    std::atomic<bool> returned{false};
    std::thread browser([&] {
        Variant call[] = {Variant(L"CallDllEx"), Variant(L"f"), Variant(L"slow"), Variant(L"corvix-removed-plugin")};
        Variant reply;
        page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put());
        returned = true;
    });
    ASSERT_EQ(::WaitForSingleObject(pluginInside.Get(), 30000), WAIT_OBJECT_0);
    ASSERT_EQ(Put(L"globalscript:removed", L""), S_OK);
    EXPECT_TRUE(::IsWindow(pageWindow)) << "the list went under its page's call";
    ::SetEvent(pluginGoesOn.Get());
    EXPECT_TRUE(PumpUntil([&] { return returned.load() && !::IsWindow(pageWindow); }));
    browser.join();
    EXPECT_EQ(FreedMemoryQuarantine::WrittenAfterFree(), 0u);
    client.Reset();
    StandinRegistry()->Reset();
}

// A list's page sets a property by a queued call: the change runs in the page's
// own window handler, and the page, told of it, asks the client's host, which
// removes the list there. The list and its page go once the handler and the
// browser's call have returned, as when the client removes it after.
TEST_F(StudioEnds, AListRemovedInsideItsOwnPagesHandlerGoesAfterIt)
{
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "removed inside the page's handler" : "removed after");
        FreedMemoryQuarantine quarantine;  // each round counts its own writes
        StartStudio();
        ActingHost host;
        const ComPtr<IStandinControl> page = AddListeningPage(L"changes", host);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->Script(BStr(L"inside:AppOnEvent"), BStr(L"CallHostFunc,Removal")), S_OK);
        const auto removeList = [&] { EXPECT_EQ(Put(L"globalscript:changes", L""), S_OK); };
        bool told = false;
        host.act = [&] {
            told = true;
            if (inside) removeList();
        };
        Variant set[] = {Variant(L"AppSetPropertyAsync"), Variant(L"top"), Variant(L"scene"), Variant(L"1")}, reply;
        ASSERT_EQ(page->Fire(BStr(L"ExternalCall"), LONG(std::size(set)), set, reply.Put()), S_OK);
        EXPECT_TRUE(PumpUntil([&] { return told; }));
        if (!inside) removeList();
        PumpUntil([] { return true; });
        EXPECT_EQ(main->m_plugins.namedContexts.count(L"changes"), 0u);
        EXPECT_EQ(FreedMemoryQuarantine::WrittenAfterFree(), 0u);
        client.Reset();
        StandinRegistry()->Reset();
    }
}

// The overlay windows that follow a game hear of its windows through the
// system's hook, under no handler of the studio's. The game's window goes: a
// page told that the overlay hides asks the client's host, which lets go of the
// studio. The studio ends once the event is done, as when the client lets go after.
TEST_F(StudioEnds, AClientThatLetsGoWhenAnOverlayHidesEndsTheStudioAfterTheEvent)
{
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the client lets go inside the event" : "after the event");
        FreedMemoryQuarantine quarantine;  // each round counts its own writes
        StartStudio();
        ActingHost host;
        const ComPtr<IStandinControl> page = AddListeningPage(L"overlays", host);
        ASSERT_TRUE(page);
        const HWND game = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                            nullptr, nullptr, nullptr);
        ASSERT_TRUE(game);
        ASSERT_EQ(Put(L"game:connect", FormatString(L"type:1&handle:%I64u", uint64_t(reinterpret_cast<UINT_PTR>(game)))),
                  S_OK);
        ASSERT_EQ(page->Script(BStr(L"inside:OnOverlayShow"), BStr(L"CallHostFunc,Quit")), S_OK);
        const HWND window = main->m_hWnd;
        bool letGo = false;
        host.act = [&] {
            if (inside) client.Reset();
            letGo = true;
        };
        ::DestroyWindow(game);
        COverlayDlg::DispatchEvent(EVENT_OBJECT_DESTROY, game, OBJID_WINDOW, CHILDID_SELF);
        EXPECT_TRUE(letGo);
        EndStudioAndExpectNothingFreedWritten(window);
    }
}

// Skype calls the studio's sink with a chat command from an allowed sender; a
// page told of the scene it shows asks the client's host, which lets go of the
// studio. The sink stays until Skype has let go of it after the call, as when the
// client lets go after.
TEST_F(StudioEnds, ASkypeCommandThatEndsTheStudioLeavesTheSinkToSkype)
{
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the client lets go inside Skype's call" : "after the call");
        FreedMemoryQuarantine quarantine;  // each round counts its own writes
        ASSERT_NO_FATAL_FAILURE(StartStudioWithSkype());
        ActingHost host;
        const ComPtr<IStandinControl> page = AddListeningPage(L"chat", host);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->Script(BStr(L"inside:AppOnEvent"), BStr(L"CallHostFunc,Quit")), S_OK);
        const ComPtr<IStandinControl> skype = FindStandin(L"skype");
        ASSERT_TRUE(skype);
        const HWND window = main->m_hWnd;
        bool letGo = false;
        host.act = [&] {
            if (inside && !letGo) client.Reset();
            letGo = true;
        };
        Variant chat[] = {Variant(L"CorvixMavren ChangePreset Scene 2"), Variant(L"producer"), Variant(int32_t(2)),
                          Variant(L"")};
        EXPECT_EQ(skype->Fire(BStr(L"MessageStatus"), LONG(std::size(chat)), chat, nullptr), S_OK);
        EXPECT_TRUE(letGo);
        EndStudioAndExpectNothingFreedWritten(window);
    }
}

// A client's object of the studio's apartment. COM delivers another thread's
// call to it as a message posted to the apartment: it runs only where the
// studio's thread lets such calls through.
class ClientObject : public Fake<IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        calledOn = ::GetCurrentThreadId();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    std::atomic<DWORD> calledOn{0};
};

// The object in the process's global interface table for the test's life, for
// other threads to reach through COM.
class SharedWithOtherThreads {
public:
    explicit SharedWithOtherThreads(IDispatch* object)
    {
        EXPECT_EQ(m_table.CreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        if (m_table) {
            EXPECT_EQ(m_table->RegisterInterfaceInGlobal(object, IID_IDispatch, &m_cookie), S_OK);
        }
    }
    ~SharedWithOtherThreads()
    {
        if (m_table && m_cookie) m_table->RevokeInterfaceFromGlobal(m_cookie);
    }
    SharedWithOtherThreads(const SharedWithOtherThreads&) = delete;
    SharedWithOtherThreads& operator=(const SharedWithOtherThreads&) = delete;
    CString Cookie() const { return FormatString(L"%u", unsigned(m_cookie)); }

private:
    ComPtr<IGlobalInterfaceTable> m_table;
    DWORD m_cookie = 0;
};

// A list's page calls a plug-in on its browser's thread, which holds the studio
// for the call; the plug-in calls a client's object of the studio's apartment.
// The client lets go meanwhile: the studio's end lets that call through, so the
// plug-in returns and the studio ends, as when the client lets go after the call.
TEST_F(StudioEnds, APluginsCallIntoTheStudiosApartmentGoesThroughTheStudiosEnd)
{
    FreedMemoryQuarantine quarantine;
    for (const bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "the client lets go inside the call" : "after the call");
        ASSERT_NO_FATAL_FAILURE(StartStudioWithPlugins());
        const ComPtr<IStandinControl> page = AddListPage(L"calling");
        ASSERT_TRUE(page);
        ClientObject object;
        const SharedWithOtherThreads shared(&object);
        const UniqueHandle pluginInside(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-apartment-plugin.in"));
        const HWND window = main->m_hWnd;
        std::atomic<bool> returned{false};
        std::thread browser([&] {
            Variant call[] = {Variant(L"CallDllEx"), Variant(L"f"), Variant(L"apartment"),
                              Variant(L"corvix-apartment-plugin"), Variant(shared.Cookie())};
            Variant reply;
            page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put());
            returned = true;
        });
        ASSERT_EQ(::WaitForSingleObject(pluginInside.Get(), 30000), WAIT_OBJECT_0);
        if (inside) {
            DeadlockBreaker breaker([&] { PumpUntil([&] { return returned.load(); }); });
            client.Reset();
            breaker.Done();
            EXPECT_FALSE(breaker.Rescued()) << "the studio's end never let the plug-in's call through";
        }
        EXPECT_TRUE(PumpUntil([&] { return returned.load(); })) << "the plug-in call never returned";
        browser.join();
        EXPECT_EQ(object.calledOn.load(), ::GetCurrentThreadId());
        EndStudioAndExpectNothingFreedWritten(window);
    }
}

// A list's page calls a plug-in on its browser's thread; the client removes the
// list meanwhile and lets go of the studio, the call's last reference to the
// list handed to the studio's thread before the studio's window went, or after.
// Either way the list goes on the studio's thread: its plug-in's destroy entry
// runs there.
TEST_F(StudioEnds, AListLetGoOnItsBrowsersThreadGoesOnTheStudiosThreadWhenTheStudioEnds)
{
    FreedMemoryQuarantine quarantine;
    const auto destroyedOn = [] {
        wchar_t text[16] = L"0";
        ::GetEnvironmentVariableW(L"B.destroy.thread", text, DWORD(std::size(text)));
        return DWORD(_wtoi(text));
    };
    for (const bool handedFirst : {true, false}) {
        SCOPED_TRACE(handedFirst ? "handed over before the studio's window goes" : "the window gone first");
        ASSERT_NO_FATAL_FAILURE(StartStudioWithPlugins());
        const ComPtr<IStandinControl> page = AddListPage(L"leaving");
        ASSERT_TRUE(page);
        // The list's own plug-in, which no other list loads.
        ASSERT_EQ(Put(L"globalscriptdll:leaving", L"TestScriptPluginB.dll"), S_OK);
        ::SetEnvironmentVariableW(L"B.destroy.thread", nullptr);
        const UniqueHandle pluginInside(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-leaving-plugin.in"));
        const UniqueHandle pluginGoesOn(::CreateEventW(nullptr, TRUE, FALSE, L"corvix-leaving-plugin.go"));
        const HWND window = main->m_hWnd;
        std::atomic<bool> returned{false};
        std::thread browser([&] {
            Variant call[] = {Variant(L"CallDllEx"), Variant(L"f"), Variant(L"slow"),
                              Variant(L"corvix-leaving-plugin")};
            Variant reply;
            page->Fire(BStr(L"ExternalCall"), LONG(std::size(call)), call, reply.Put());
            returned = true;
        });
        ASSERT_EQ(::WaitForSingleObject(pluginInside.Get(), 30000), WAIT_OBJECT_0);
        ASSERT_EQ(Put(L"globalscript:leaving", L""), S_OK);
        SentMessageWindow studioWaits;
        if (handedFirst) {
            ::SetEvent(pluginGoesOn.Get());
            browser.join();  // the studio's thread takes no message meanwhile
            client.Reset();
        } else {
            // The plug-in goes on once the studio's end takes the messages other threads send.
            std::thread([&] {
                ::SendMessageW(studioWaits.Window(), WM_APP, 0, 0);
                ::SetEvent(pluginGoesOn.Get());
            }).detach();
            client.Reset();
            EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
            browser.join();
        }
        EXPECT_TRUE(PumpUntil([&] { return destroyedOn() != 0; })) << "the list was never let go";
        EXPECT_EQ(destroyedOn(), ::GetCurrentThreadId());
        EndStudioAndExpectNothingFreedWritten(window);
    }
}

// A browser may hold its dialog page's callbacks between its calls, as COM
// allows. A page that polls the cursor keeps calling after the client removed
// its list: the callbacks are still whole and answer that the page has gone.
TEST_F(StudioEnds, APagesCallbacksABrowserStillHoldsAnswerThatThePageHasGone)
{
    FreedMemoryQuarantine quarantine;
    StartStudio();
    const ComPtr<IStandinControl> page = AddListPage(L"polling");
    ASSERT_TRUE(page);
    ComPtr<IUnknown> given;
    ASSERT_EQ(page->FindObject(BStr(L"callback"), given.Put()), S_OK);
    const ComPtr<ICefBrowserCB> callback(static_cast<ICefBrowserCB*>(given.Get()));
    given.Reset();
    const auto poll = [&] {
        Variant reply;
        return callback->OnExternalCall(BStr(L"GetCursorPos"), nullptr, 0, BStr(L"top"), 0, reply.Put());
    };
    EXPECT_EQ(poll(), S_OK);
    ASSERT_EQ(Put(L"globalscript:polling", L""), S_OK);
    EXPECT_EQ(poll(), E_UNEXPECTED);
    EndStudioAndExpectNothingFreedWritten(main->m_hWnd);
}

// Skype reads a chat message's sender in its own process, and the studio's
// apartment takes other calls meanwhile: a client that turns Skype off there
// leaves the command no studio to run on; one that lets go of the studio ends
// it once Skype's call has returned, nothing freed used.
TEST_F(StudioEnds, ASkypeCommandWhoseSenderIsReadWhileSkypeGoesRunsNowhere)
{
    for (const bool wholeStudio : {false, true}) {
        SCOPED_TRACE(wholeStudio ? "the client lets go of the studio" : "the client turns Skype off");
        FreedMemoryQuarantine quarantine;  // each round counts its own writes
        ASSERT_NO_FATAL_FAILURE(StartStudioWithSkype());
        const ComPtr<IStandinControl> skype = FindStandin(L"skype");
        ASSERT_TRUE(skype);
        ASSERT_EQ(skype->Script(BStr(L"pump:FromHandle"), BStr(L"1")), S_OK);
        const HWND window = main->m_hWnd;
        CCorvixMavrenDlg* const studio = main;
        SentMessageWindow meanwhile([&] {
            if (wholeStudio) client.Reset();
            else EXPECT_EQ(Put(L"interactskype", L"0"), S_OK);
        });
        ASSERT_TRUE(::PostMessageW(meanwhile.Window(), WM_APP, 0, 0));
        Variant chat[] = {Variant(L"CorvixMavren ChangePreset Scene 2"), Variant(L"producer"), Variant(int32_t(2)),
                          Variant(L"")};
        EXPECT_EQ(skype->Fire(BStr(L"MessageStatus"), LONG(std::size(chat)), chat, nullptr), S_OK);
        if (!wholeStudio) {
            EXPECT_EQ(studio->m_views.at(0)->m_sceneKey.index, 0) << "the command ran with Skype off";
        }
        EndStudioAndExpectNothingFreedWritten(window);
    }
}

} // namespace
