// The low-level input hook thread, driven by injected input (SendInput reaches
// low-level hooks).
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/CorvixMavrenAppXML.h"
#include "app/CorvixMavrenHookThr.h"
#include "app/CorvixTarvelloHookThr.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "html/HtmlDialogTesting.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/TestSubscriber.h"

namespace {

void Key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

struct Event {
    UINT message;
    WPARAM first;
};

class RecordingHook : public CCorvixMavrenHookThr {
public:
    RecordingHook() : CCorvixMavrenHookThr(TRUE, TRUE) {}
    ~RecordingHook() override { Stop(); }

    struct KeyCall {
        UINT virtualKey;
        uint8_t modifiers;
        CString text;
    };
    std::vector<KeyCall> Keys()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_keys;
    }
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }
    // Waits until 'count' key calls arrived (a minute at most).
    bool WaitForKeys(size_t count)
    {
        for (int i = 0; i < 6000 && Keys().size() < count; ++i) Sleep(10);
        return Keys().size() >= count;
    }

protected:
    int OnKey(UINT, UINT virtualKey, LPARAM, const KBDLLHOOKSTRUCT*, UINT modifiers, const wchar_t* text,
              int length) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_keys.push_back({virtualKey, uint8_t(modifiers), CString(text, length)});
        return 0;
    }
    void OnEvent(UINT message, WPARAM first, LPARAM) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) m_events.push_back({message, first});
    }
    void OnLoopStart() override
    {
        // Joining a single-threaded apartment tells which one the thread is in already.
        m_apartmentProbe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(m_apartmentProbe)) CoUninitialize();
    }

public:
    std::atomic<HRESULT> m_apartmentProbe{E_PENDING};

private:
    std::mutex m_lock;
    std::vector<KeyCall> m_keys;
    std::vector<Event> m_events;
};

TEST(HookThread, KeysArriveWithTheirTextModifiersAndEvents)
{
    RecordingHook hook;
    ASSERT_EQ(hook.Start(), S_OK);
    EXPECT_EQ(hook.Start(), E_FAIL);
    Key(VK_SHIFT, false);
    Key('A', false);
    Key('A', true);
    Key(VK_SHIFT, true);
    ASSERT_TRUE(hook.WaitForKeys(2));
    const auto keys = hook.Keys();
    EXPECT_EQ(keys[1].virtualKey, UINT('A'));
    EXPECT_EQ(keys[1].modifiers, 1);
    EXPECT_EQ(keys[1].text, L"A");

    // The key's own event, then one character event.
    const auto events = hook.Events();
    size_t at = 0;
    while (at < events.size() && !(events[at].message == WM_KEYDOWN && events[at].first == 'A')) ++at;
    ASSERT_LT(at + 1, events.size());
    EXPECT_EQ(events[at + 1].message, UINT(WM_CHAR));
    EXPECT_EQ(events[at + 1].first, WPARAM(L'A'));
    EXPECT_NE(events[at + 2].message, UINT(WM_CHAR));

    // Alt held, then released: the next key sees no modifier.
    Key(VK_MENU, false);
    Key('B', false);
    Key('B', true);
    Key(VK_MENU, true);
    Key('C', false);
    Key('C', true);
    ASSERT_TRUE(hook.WaitForKeys(5));
    const auto later = hook.Keys();
    EXPECT_EQ(later[3].virtualKey, UINT('B'));
    EXPECT_EQ(later[3].modifiers, CModifierState::kAlt);
    EXPECT_EQ(later[4].virtualKey, UINT('C'));
    EXPECT_EQ(later[4].modifiers, 0);
}

TEST(HookThread, AQuietHookIsInstalledAnewWithinItsLoopTime)
{
    // Input of other programs only makes the last event newer: at no time may the
    // mouse hook have gone longer without an event or a renewal than the renewal
    // time and one loop turn (with room for the scheduler of a loaded machine).
    RecordingHook hook;
    ASSERT_EQ(hook.Start(), S_OK);
    const DWORD start = hook.m_lastMouse;
    DWORD longest = 0;
    while (hook.m_lastMouse == start && GetTickCount() - start < CCorvixMavrenHookThr::kHookRenewMs + 60000) {
        const DWORD last = hook.m_lastMouse;
        longest = std::max(longest, GetTickCount() - last);
        Sleep(5);
    }
    EXPECT_NE(hook.m_lastMouse, start);
    EXPECT_LE(longest, CCorvixMavrenHookThr::kHookRenewMs + 100 + 1000);
}

TEST(HookThread, TheThreadIsAMemberOfTheMultithreadedApartment)
{
    RecordingHook hook;
    ASSERT_EQ(hook.Start(), S_OK);
    EXPECT_EQ(hook.m_apartmentProbe.load(), RPC_E_CHANGED_MODE);
}

TEST(HookThread, StopRightAfterStartEndsTheThread)
{
    for (int i = 0; i < 200; ++i) {
        RecordingHook hook;
        const ULONGLONG start = GetTickCount64();
        ASSERT_EQ(hook.Start(), S_OK);
        hook.Stop();
        EXPECT_FALSE(hook.ThreadExists());
        ASSERT_LT(GetTickCount64() - start, 30000u) << i;  // a guard against a hang, not a speed check
    }
}

// ---- The overlay hook thread ----

// The overlay hook thread's decisions, taken on the test's thread; its events
// come to the test's thread as the listener.
class OverlayHook : public CCorvixTarvelloHookThr {
public:
    OverlayHook() { SetPrimaryListener(GetCurrentThreadId()); }
    int Key(UINT virtualKey, bool up = false)
    {
        const bool alt = m_modifiers.Combined() & CModifierState::kAlt;
        const UINT message = up ? (alt || IsAlt(virtualKey) ? WM_SYSKEYUP : WM_KEYUP)
                                : (alt || IsAlt(virtualKey) ? WM_SYSKEYDOWN : WM_KEYDOWN);
        KBDLLHOOKSTRUCT record{};
        record.vkCode = virtualKey;
        record.scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
        return HandleKey(message, record);
    }
    int Mouse(UINT message, POINT point)
    {
        MSLLHOOKSTRUCT record{};
        record.pt = point;
        record.mouseData = message == WM_MOUSEWHEEL ? DWORD(WHEEL_DELTA) << 16 : 0;
        return HandleMouse(message, record);
    }
    static bool IsAlt(UINT key) { return key == VK_LMENU || key == VK_RMENU || key == VK_MENU; }
};

// The events posted to this thread since the last call: (code, first value).
std::vector<Event> PostedEvents()
{
    std::vector<Event> events;
    MSG message;
    while (PeekMessageW(&message, reinterpret_cast<HWND>(-1), CCorvixTarvelloHookThr::kEventBase,
                        CCorvixTarvelloHookThr::kEventBase + 0xFFFF, PM_REMOVE))
        events.push_back({message.message - CCorvixTarvelloHookThr::kEventBase, message.wParam});
    return events;
}

// A plain top-level window at (x, 0), 200 x 200.
HWND NewWindow(int x)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"HookTestWindow";
    RegisterClassW(&windowClass);  // fails harmlessly once registered
    return CreateWindowExW(WS_EX_TOPMOST, L"HookTestWindow", L"t", WS_POPUP | WS_VISIBLE, x, 0, 200, 200, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

class OverlayHookThread : public testing::Test {
protected:
    void SetUp() override
    {
        AppConfiguration().m_settings[L"hook_allowhotkeys"] = L"1136, 0,70000,x,";  // Alt + F1; the rest is no code
        target = NewWindow(0);
        other = NewWindow(300);
        PostedEvents();
    }
    void TearDown() override
    {
        AppConfiguration().m_settings.erase(L"hook_allowhotkeys");
        DestroyWindow(target);
        DestroyWindow(other);
    }
    HWND target = nullptr, other = nullptr;
};

TEST_F(OverlayHookThread, WithTheTargetInFrontOnlyHotkeysAndModifiersPass)
{
    OverlayHook hook;
    EXPECT_EQ(hook.m_allowedHotkeys, (std::set<uint16_t>{0x409, 0x21B, 1136}));
    hook.SetTarget(target, 0, 0);
    ASSERT_TRUE(SetForegroundWindow(target));
    const struct {
        UINT key;
        bool up;
        int swallowed;
    } steps[] = {
        {'K', false, 1},          {'K', true, 1},          {VK_CAPITAL, false, 0}, {VK_LWIN, false, 0},
        {VK_LWIN, true, 0},       {VK_LMENU, false, 0},    {VK_TAB, false, 0},     {VK_F1, false, 0},
        {VK_F2, false, 1},        {VK_LMENU, true, 0},     {VK_LCONTROL, false, 0}, {VK_ESCAPE, false, 0},
        {'K', false, 1},          {VK_LCONTROL, true, 0},
    };
    for (const auto& step : steps) EXPECT_EQ(hook.Key(step.key, step.up), step.swallowed) << step.key;

    hook.SetTarget(nullptr, GetCurrentProcessId(), 0);  // any window of the process
    EXPECT_EQ(hook.Key('K'), 1);
    hook.SetTarget(nullptr, 0, 0);
    EXPECT_EQ(hook.Key('K'), 0);
}

TEST_F(OverlayHookThread, AnAltCodeIsPostedAsItsCharacter)
{
    OverlayHook hook;
    PostedEvents();
    hook.Key(VK_LMENU);
    for (UINT key : {VK_NUMPAD0, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD3}) {
        hook.Key(key);
        hook.Key(key, true);
    }
    hook.Key(VK_LMENU, true);
    std::vector<WPARAM> characters;
    for (const Event& event : PostedEvents())
        if (event.message == WM_CHAR) characters.push_back(event.first);
    EXPECT_EQ(characters, std::vector<WPARAM>{233});

    // Another key between the digits ends the entry.
    hook.Key(VK_LMENU);
    hook.Key(VK_NUMPAD6);
    hook.Key('A');
    hook.Key(VK_LMENU, true);
    for (const Event& event : PostedEvents()) EXPECT_NE(event.message, UINT(WM_CHAR));
}

TEST_F(OverlayHookThread, AClickOnTheTargetIsSwallowedAndBringsItToTheFront)
{
    OverlayHook hook;
    hook.SetTarget(target, 0, 0);
    ASSERT_TRUE(SetForegroundWindow(other));
    const POINT onTarget{50, 50}, onOther{350, 50};
    ASSERT_TRUE(WaitUntilUnder(onTarget, target) && WaitUntilUnder(onOther, other));
    EXPECT_EQ(hook.Mouse(WM_MOUSEWHEEL, onTarget), 1);
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_EQ(hook.Mouse(WM_MOUSEMOVE, onTarget), 0);
    EXPECT_EQ(hook.Mouse(WM_LBUTTONDOWN, onOther), 0);
    EXPECT_EQ(hook.Mouse(WM_LBUTTONUP, onOther), 0);
    EXPECT_EQ(hook.Mouse(WM_LBUTTONDOWN, onTarget), 1);
    EXPECT_EQ(GetForegroundWindow(), target);
    hook.Mouse(WM_LBUTTONUP, onTarget);

    // The window under the mouse comes before each mouse event.
    const std::vector<Event> events = PostedEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].message, UINT(CCorvixTarvelloHookThr::kEventMouseWindow));
    EXPECT_EQ(events[0].first, WPARAM(target));
    EXPECT_EQ(events[1].message, UINT(WM_MOUSEWHEEL));

    hook.SetTarget(target, 0, 1);  // capture-all: every mouse event
    EXPECT_EQ(hook.Mouse(WM_MOUSEMOVE, onOther), 1);
}

// ---- The input message thread ----

class HookMessageThread : public StandinTest {
protected:
    void SetUp() override
    {
        AppConfiguration().m_settings[L"secure_hotkeys"] = L"1";
        listener = std::make_unique<CPageListener>(dlg.m_appEventHandlers);
    }
    void TearDown() override
    {
        dlg.m_hookMsgThread.Stop();
        AppConfiguration().m_settings.erase(L"secure_hotkeys");
        for (auto& layer : dlg.m_overlayLayers) layer.Reset();
        StandinTest::TearDown();
    }
    void Post(UINT code, WPARAM first, LPARAM second = 0)
    {
        PostThreadMessageW(dlg.m_hookMsgThread.ThreadId(), CCorvixTarvelloHookThr::kEventBase + code, first, second);
    }
    // Waits (a minute at most) until the pages ran 'count' scripts.
    std::vector<CString> Scripts(size_t count)
    {
        for (int i = 0; i < 6000 && listener->Scripts().size() < count; ++i) Sleep(10);
        return listener->Scripts();
    }

    // The input messages a layer's page got: "message, wParam, lParam)".
    static std::vector<CString> Inputs(const ComPtr<CCorvixMavrenOverlayLayer>& layer)
    {
        std::vector<CString> lines;
        for (const CString& line : JournalOf(ControlOf(layer->m_browser.Get())))
            if (line.Find(L"SendInputMessage(") == 0) lines.push_back(line.Mid(line.Find(L',') + 2));
        return lines;
    }

    CCorvixMavrenDlg dlg;
    std::unique_ptr<CPageListener> listener;
};

TEST_F(HookMessageThread, SecureModeReportsHotkeysAndTheResetOnly)
{
    dlg.m_hookMsgThread.m_options = 1;
    ASSERT_EQ(dlg.m_hookMsgThread.Start(), S_OK);
    Post(WM_KEYDOWN, 'K');
    Post(WM_KEYUP, 'K');
    Post(WM_KEYDOWN, VK_LCONTROL);
    Post(WM_KEYDOWN, 'K', 7);
    Post(WM_KEYUP, 'K', 8);
    Post(WM_KEYUP, VK_LCONTROL);
    Post(CCorvixTarvelloHookThr::kEventReset, 0);
    const std::vector<CString> expected{L"OnInputHookEvent(256, 162, 0)", L"OnInputHookEvent(256, 75, 7)",
                                        L"OnInputHookEvent(257, 75, 8)", L"OnInputHookEvent(257, 162, 0)",
                                        L"OnInputHookReset()"};
    EXPECT_EQ(Scripts(5), expected);

    // Outside secure mode every other key is a key press with its modifiers.
    dlg.m_hookMsgThread.Stop();
    AppConfiguration().m_settings[L"secure_hotkeys"] = L"0";
    listener->Clear();
    ASSERT_EQ(dlg.m_hookMsgThread.Start(), S_OK);
    Post(WM_KEYDOWN, VK_RCONTROL);
    Post(WM_KEYDOWN, VK_RWIN);
    Post(WM_KEYDOWN, 'K');
    EXPECT_EQ(Scripts(1), std::vector<CString>{L"AppOnKeyPress(75, 10);"});
}

// Keys and the pointer anywhere on the desktop are input meant for other
// programs: a site subscribed beside the program's own page hears only the reset.
TEST_F(HookMessageThread, ASiteHearsNoKeyNorPointerOfOtherPrograms)
{
    ComPtr<CTestSubscriber> site(new CTestSubscriber(true));
    ASSERT_TRUE(site->m_page);
    site->m_level = 10;
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(site, BStr(L"top"), L""), S_OK);
    AppConfiguration().m_settings[L"secure_hotkeys"] = L"0";
    dlg.m_hookMsgThread.m_options = 2;  // the mouse too
    ASSERT_EQ(dlg.m_hookMsgThread.Start(), S_OK);
    Post(WM_KEYDOWN, 'P');
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    Post(CCorvixTarvelloHookThr::kEventReset, 0);
    const std::vector<CString> own = Scripts(3);
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0], L"AppOnKeyPress(80, 0);");
    EXPECT_EQ(own[1].Find(L"OnInputHookEvent(512,"), 0);
    // The reset is the site's first delivery: the key and the pointer came before it.
    ASSERT_TRUE(WaitUntil([&] { return !Deliveries(site.Get()).empty(); }));
    EXPECT_NE(Deliveries(site.Get())[0].Find(L"OnInputHookReset()"), -1);
}

TEST_F(HookMessageThread, RoutingHandsTheMouseToTheVisibleLayerOnTopUnderIt)
{
    ComPtr<CCorvixMavrenOverlayLayer> overlay, low, high, hidden;
    ASSERT_EQ(CCorvixMavrenOverlayLayer::Open(&dlg, L"overlay", NewStandinBrowser().Get(), nullptr, &overlay), S_OK);
    const struct {
        const wchar_t* target;
        ComPtr<CCorvixMavrenOverlayLayer>* layer;
        LONG visible, order;
    } layers[] = {{L"layer_low", &low, 1, 1}, {L"layer_high", &high, 1, 5}, {L"layer_hidden", &hidden, 0, 9}};
    for (const auto& layer : layers) {
        ASSERT_EQ(CCorvixMavrenOverlayLayer::Open(&dlg, layer.target, NewStandinBrowser().Get(), nullptr,
                                                  layer.layer),
                  S_OK);
        (*layer.layer)->m_surface->SetVisible(layer.visible);
        (*layer.layer)->m_surface->SetOrder(layer.order);
        (*layer.layer)->m_surface->SetPosition(10, 10, 100, 100);
    }
    ScriptStandin(FindStandin(L"hud").Get(), L"answer:ScreenToOverlay", L"1000,0,400,300");
    for (const auto& layer : {overlay, low, high, hidden}) ControlOf(layer->m_browser.Get())->ClearJournal();

    ASSERT_EQ(dlg.m_hookMsgThread.Start(), S_OK);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(1020, 30));  // on the three layers
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(1200, 30));  // on the overlay only
    Post(CCorvixTarvelloHookThr::kEventReset, 0);
    ASSERT_EQ(Scripts(1).size(), 1u);  // the thread has taken the events so far
    dlg.m_hookMsgThread.SetRouting(1, 0);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(1020, 30));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(1200, 30));
    Post(WM_KEYDOWN, 'K');

    for (int i = 0; i < 6000 && Inputs(overlay).size() < 2; ++i) Sleep(10);
    // Before routing was switched on nothing went anywhere; a child gets its own coordinates.
    EXPECT_EQ(Inputs(high), std::vector<CString>{FormatString(L"513, 1, %d)", int(MAKELONG(10, 20)))});
    EXPECT_EQ(Inputs(overlay), (std::vector<CString>{FormatString(L"513, 1, %d)", int(MAKELONG(200, 30))),
                                                     L"256, 75, 0)"}));
    EXPECT_TRUE(Inputs(low).empty());
    EXPECT_TRUE(Inputs(hidden).empty());

    // Moves: at most the mouse-event rate per layer; the page under the mouse has the focus.
    for (const auto& layer : {overlay, high}) ControlOf(layer->m_browser.Get())->ClearJournal();
    dlg.m_pages.sourceMouseEventRate = 2;  // one move each 500 ms
    Post(WM_MOUSEMOVE, 0, MAKELONG(1200, 30));
    Post(WM_MOUSEMOVE, 0, MAKELONG(1201, 30));  // too soon: dropped
    Post(WM_MOUSEMOVE, 0, MAKELONG(1020, 30));  // another layer
    for (int i = 0; i < 6000 && Inputs(high).size() < 2; ++i) Sleep(10);
    EXPECT_EQ(Inputs(overlay), (std::vector<CString>{L"7, 0, 0)", FormatString(L"512, 0, %d)", int(MAKELONG(200, 30))),
                                                     L"8, 0, 0)"}));
    EXPECT_EQ(Inputs(high), (std::vector<CString>{L"7, 0, 0)", FormatString(L"512, 0, %d)", int(MAKELONG(10, 20)))}));
}

TEST_F(HookMessageThread, RoutingModeOneMovesTheOverlayWindowWithTheMouse)
{
    ComPtr<CCorvixMavrenOverlayLayer> overlay;
    ASSERT_EQ(CCorvixMavrenOverlayLayer::Open(&dlg, L"overlay", NewStandinBrowser().Get(), nullptr, &overlay), S_OK);
    ScriptStandin(FindStandin(L"hud").Get(), L"answer:ScreenToOverlay", L"0,0,4000,4000");  // screen points
    ControlOf(overlay->m_browser.Get())->ClearJournal();
    // This thread owns the window: moving it waits for this thread's messages.
    const std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)> window(
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 100, 60, 60, nullptr, nullptr, nullptr, nullptr),
        &DestroyWindow);
    ASSERT_TRUE(window);
    {
        ScopedLock lock(dlg.m_overlayLock);
        dlg.m_movableOverlay = {window.get(), {10, 5}, 2};  // the anchor lies 20, 10 into the window
    }
    const auto mouseInputs = [&] {  // without the focus messages
        std::vector<CString> lines = Inputs(overlay);
        std::erase_if(lines, [](const CString& line) { return line.Find(L"51") != 0; });
        return lines;
    };
    const auto waitForInputs = [&](size_t count) {
        MSG message;
        for (int i = 0; i < 6000 && mouseInputs().size() < count; ++i) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            Sleep(10);
        }
        return mouseInputs();
    };
    const auto topLeft = [&] {
        RECT frame{};
        GetWindowRect(window.get(), &frame);
        return std::pair{int(frame.left), int(frame.top)};
    };
    ASSERT_EQ(dlg.m_hookMsgThread.Start(), S_OK);
    dlg.m_hookMsgThread.SetRouting(1, 1);

    // A click lands on the anchor; the window stays.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    EXPECT_EQ(waitForInputs(1), std::vector<CString>{FormatString(L"513, 1, %d)", int(MAKELONG(120, 110)))});
    EXPECT_EQ(topLeft(), std::pair(100, 100));

    // A move shifts the window by the mouse's step away from the cursor.
    ASSERT_TRUE(SetCursorPos(300, 300));
    Post(WM_MOUSEMOVE, 0, MAKELONG(310, 295));
    EXPECT_EQ(waitForInputs(2).back(), FormatString(L"512, 0, %d)", int(MAKELONG(130, 105))));
    EXPECT_EQ(topLeft(), std::pair(110, 95));

    // A step off every monitor keeps the anchor on the monitor it was on.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{130, 105}, MONITOR_DEFAULTTONEAREST), &monitor));
    Post(WM_MOUSEMOVE, 0, MAKELONG(-30000, 300));
    const int left = int(monitor.rcMonitor.left);
    EXPECT_EQ(waitForInputs(3).back(), FormatString(L"512, 0, %d)", int(MAKELONG(left, 105))));
    EXPECT_EQ(topLeft(), std::pair(left - 20, 95));

    // Another mode leaves the window and the point alone.
    dlg.m_hookMsgThread.SetRouting(1, 0);
    Post(WM_MOUSEMOVE, 0, MAKELONG(400, 400));
    EXPECT_EQ(waitForInputs(4).back(), FormatString(L"512, 0, %d)", int(MAKELONG(400, 400))));
    EXPECT_EQ(topLeft(), std::pair(left - 20, 95));
    ScopedLock lock(dlg.m_overlayLock);
    dlg.m_movableOverlay = {};
}

TEST_F(HookMessageThread, TheOverlayWindowMovesWithoutHoldingTheOverlayLock)
{
    // This thread owns the window: the move waits until it takes its messages.
    const std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)> window(
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 100, 100, 60, 60, nullptr, nullptr, nullptr, nullptr),
        &DestroyWindow);
    ASSERT_TRUE(window);
    {
        ScopedLock lock(dlg.m_overlayLock);
        dlg.m_movableOverlay = {window.get(), {0, 0}, 1};
    }
    ASSERT_EQ(dlg.m_hookMsgThread.Start(), S_OK);
    dlg.m_hookMsgThread.SetRouting(1, 1);
    ASSERT_TRUE(SetCursorPos(300, 300));
    Post(WM_MOUSEMOVE, 0, MAKELONG(310, 300));

    // While the move waits for this thread, the lock is free to take.
    bool moveWaiting = false;
    for (int i = 0; i < 6000 && !moveWaiting; ++i) {
        moveWaiting = (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0;
        if (!moveWaiting) Sleep(10);
    }
    ASSERT_TRUE(moveWaiting);
    bool taken = false;
    for (int i = 0; i < 6000 && !taken; ++i) {
        taken = dlg.m_overlayLock.TryLock();
        if (!taken) Sleep(10);
    }
    EXPECT_TRUE(taken);
    if (taken) dlg.m_overlayLock.Unlock();

    MSG message;
    for (int i = 0; i < 6000; ++i) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        RECT frame{};
        if (GetWindowRect(window.get(), &frame) && frame.left == 110) break;
        Sleep(10);
    }
    RECT frame{};
    GetWindowRect(window.get(), &frame);
    EXPECT_EQ(frame.left, 110);
    ScopedLock lock(dlg.m_overlayLock);
    dlg.m_movableOverlay = {};
}

} // namespace
