// Parties the studio hands something to call it back on threads of their own or
// from inside the studio's own calls: the game-source control component, a
// client's host context reached from a page on its browser's thread, and a
// client's capture proxy asked while the inputs are walked. What reaches the
// studio from another thread runs on the window's thread; what the studio uses
// after the call is held; a callback finds no window once the studio ended.
// Freed memory is kept filled, so a frame that still used what went faults.
#include <windows.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "ClientTesting.h"
#include "app/CorvixMavrenProxy.h"
#include "app/CorvixScriptDllCtx.h"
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
#include "scenes/TestSubscriber.h"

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

} // namespace
