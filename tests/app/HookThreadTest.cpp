// The low-level input hook thread, driven by injected input (SendInput reaches
// low-level hooks).
#include <mutex>
#include <vector>

#include "app/CorvixMavrenHookThr.h"
#include "common/Test.h"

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
    // Waits until 'count' key calls arrived (5 s at most).
    bool WaitForKeys(size_t count)
    {
        for (int i = 0; i < 500 && Keys().size() < count; ++i) Sleep(10);
        return Keys().size() >= count;
    }

protected:
    int OnKey(UINT, UINT virtualKey, DWORD, const KBDLLHOOKSTRUCT&, uint8_t modifiers, const wchar_t* text,
              int length) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_keys.push_back({virtualKey, modifiers, CString(text, length)});
        return 0;
    }
    void OnEvent(UINT message, WPARAM first, LPARAM) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (message < WM_MOUSEFIRST || message > WM_MOUSELAST) m_events.push_back({message, first});
    }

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
    RecordingHook hook;
    ASSERT_EQ(hook.Start(), S_OK);
    const DWORD start = hook.m_lastMouse;
    while (GetTickCount() - start < CCorvixMavrenHookThr::kHookRenewMs + 250) Sleep(20);
    const DWORD renewed = hook.m_lastMouse - start;
    EXPECT_GE(renewed, CCorvixMavrenHookThr::kHookRenewMs);
    EXPECT_LE(renewed, CCorvixMavrenHookThr::kHookRenewMs + 100 + 50);  // one loop turn, and the scheduler
}

TEST(HookThread, StopRightAfterStartEndsTheThread)
{
    for (int i = 0; i < 200; ++i) {
        RecordingHook hook;
        const ULONGLONG start = GetTickCount64();
        ASSERT_EQ(hook.Start(), S_OK);
        hook.Stop();
        EXPECT_FALSE(hook.ThreadExists());
        ASSERT_LT(GetTickCount64() - start, 1000u) << i;
    }
}

} // namespace
