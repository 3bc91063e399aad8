// The "game:" control through the control surface, with the game-source control
// component's stand-in as witness, and the raw-input sweep of timer 108.
#include <algorithm>

#include "mainwindow/PropertyFixture.h"

namespace {

class GameCaptureProperties : public MainDlgPropertyFixture {
protected:
    GameCaptureProperties() : MainDlgPropertyFixture(L"game") {}
    std::vector<CString> ControlJournal() { return JournalOf(FindStandin(L"gamecontrol")); }
};

TEST_F(GameCaptureProperties, ConnectingTypeOneConnectsTheWindowsProcess)
{
    EXPECT_EQ(Read(L"game:connect"), L"pid:0&handle:0&type:0");

    TestWindows windows;
    const HWND game = windows.New();
    const auto handle = uint64_t(reinterpret_cast<UINT_PTR>(game));
    CString value;
    value.Format(L"type:1&pid:77&handle:%I64u", handle);
    ASSERT_EQ(Set(L"game:connect", value), S_OK);
    CString expected;
    expected.Format(L"pid:%u&handle:%I64u&type:1", unsigned(GetCurrentProcessId()), handle);
    EXPECT_EQ(Read(L"game:connect"), expected);

    ASSERT_EQ(Set(L"game:connect", L"type:0&pid:0"), S_OK);
    CString connected;
    connected.Format(L"Connect(%u, , callback)", unsigned(GetCurrentProcessId()));
    // Each connect releases any control it had.
    const std::vector<CString> journal{connected, L"EndControl(0)", L"Connect(0, null, null)", L"EndControl(0)"};
    EXPECT_EQ(ControlJournal(), journal);
}

TEST_F(GameCaptureProperties, TheLevelComesBeforeTheSubName)
{
    CString value;
    for (const wchar_t* name : {L"game:connect", L"tr:x|game:connect", L"game:nosuch"})
        EXPECT_EQ(Get(name, value, 20), E_ACCESSDENIED) << name;
    EXPECT_EQ(Set(L"tr:x|game:connect", L"type:0", 20), E_ACCESSDENIED);
    EXPECT_EQ(Get(L"game:nosuch", value), E_NOTIMPL);
    // Control needs the component, which the first connect makes.
    EXPECT_EQ(Set(L"game:control", L"1"), E_UNEXPECTED);
    EXPECT_EQ(Set(L"game:controloverlay", L"1"), E_UNEXPECTED);
}

TEST_F(GameCaptureProperties, HookStartsTheMessageThreadForThePlugins)
{
    ASSERT_EQ(Set(L"game:hook", L"8"), S_OK);
    EXPECT_EQ(Read(L"game:hook"), L"12");
    EXPECT_FALSE(dlg.m_hookThread.ThreadExists());  // the plug-ins hook instead
    ASSERT_EQ(Set(L"game:hook", L"1"), S_OK);
    EXPECT_EQ(Read(L"game:hook"), L"4");
    EXPECT_TRUE(dlg.m_hookThread.ThreadExists());
    const DWORD listener = dlg.m_hookMsgThread.ThreadId();
    EXPECT_EQ(dlg.m_hookThread.SetPrimaryListener(listener), listener);
    ASSERT_EQ(Set(L"game:hook", L""), S_OK);
    EXPECT_EQ(Read(L"game:hook"), L"0");
}

TEST_F(GameCaptureProperties, ACursorReachesTheControlOnlyWhenItChanges)
{
    ASSERT_EQ(Set(L"game:connect", L"type:0"), S_OK);
    FindStandin(L"gamecontrol")->ClearJournal();
    EXPECT_EQ(Read(L"game:cursor"), L"sys::32512");  // the system arrow before any set
    ASSERT_EQ(Set(L"game:cursor", L"sys:32512"), S_OK);
    ASSERT_EQ(Set(L"game:cursor", L"5"), S_OK);
    EXPECT_EQ(Read(L"game:cursor"), L":5");
    ASSERT_EQ(Set(L"game:cursor", L"sys:32512"), S_OK);
    ASSERT_EQ(Set(L"game:cursor", L"sys:32512"), S_OK);
    const CString answered = Read(L"game:cursor");
    EXPECT_EQ(answered, L"sys::32512");
    ASSERT_EQ(Set(L"game:cursor", answered), S_OK);  // the get's own form reads back the same
    ASSERT_EQ(Set(L"game:cursordll", L"cursors.dll"), S_OK);
    ASSERT_EQ(Set(L"game:cursordll", L""), S_OK);
    const std::vector<CString> journal{L"SetCursor(5)", L"SetSystemCursor(32512)", L"SetCursorModule(cursors.dll)",
                                       L"SetCursorModule(null)"};
    EXPECT_EQ(ControlJournal(), journal);
}

// Without a cursor module a module's id names the system cursor of that id.
TEST_F(GameCaptureProperties, ACursorWithoutItsModuleIsTheSystemCursorOfThatId)
{
    ASSERT_EQ(Set(L"game:connect", L"type:0"), S_OK);
    const CFakeCursor& drawn = dlg.m_gameControl.cursorWindow;
    ASSERT_EQ(Set(L"game:cursor", L"32512"), S_OK);
    EXPECT_EQ(drawn.m_cursor, ::LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_EQ(Set(L"game:cursor", L"sys:32649"), S_OK);
    EXPECT_EQ(drawn.m_cursor, ::LoadCursorW(nullptr, IDC_HAND));
    ASSERT_EQ(Set(L"game:cursor", L"200"), S_OK);  // no system cursor has that id
    EXPECT_EQ(drawn.m_cursor, nullptr);
}

TEST_F(GameCaptureProperties, TakingAndReleasingControlOfAWindow)
{
    ASSERT_EQ(Set(L"game:connect", L"type:0"), S_OK);
    ASSERT_EQ(Set(L"game:cursor", L"7"), S_OK);
    FindStandin(L"gamecontrol")->ClearJournal();
    ASSERT_EQ(Set(L"game:control", L"4242"), S_OK);
    EXPECT_EQ(Read(L"game:control"), L"4242");
    EXPECT_TRUE(dlg.m_hookThread.IsTargetWindow(reinterpret_cast<HWND>(4242)));
    ASSERT_EQ(Set(L"game:controloverlay", L"0"), S_OK);
    EXPECT_EQ(Read(L"game:controloverlay"), L"0");
    ASSERT_EQ(Set(L"game:control", L"0"), S_OK);
    const std::vector<CString> journal{L"BeginControl(0)", L"SetControlledWindow(4242)", L"SetCursor(7)",
                                       L"SetCursorModule(null)", L"EndControl(0)"};
    EXPECT_EQ(ControlJournal(), journal);
    EXPECT_FALSE(dlg.m_hookThread.IsTargetWindow(reinterpret_cast<HWND>(4242)));
}

std::vector<RAWINPUTDEVICE> RegisteredRawInput()
{
    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    std::vector<RAWINPUTDEVICE> devices(count);
    if (count) devices.resize(GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE)));
    return devices;
}

TEST_F(GameCaptureProperties, TheSweepDropsTheKeyboardAndKeepsTheMouse)
{
    TestWindows windows;
    const RAWINPUTDEVICE wanted[] = {{1, 6, 0, windows.New()}, {1, 2, 0, windows.New()}};
    ASSERT_TRUE(RegisterRawInputDevices(wanted, 2, sizeof(RAWINPUTDEVICE)));
    dlg.OnGameInputTimer();
    const auto devices = RegisteredRawInput();
    const auto has = [&](USHORT usage) {
        return std::any_of(devices.begin(), devices.end(), [&](const RAWINPUTDEVICE& d) { return d.usUsage == usage; });
    };
    EXPECT_FALSE(has(6));
    EXPECT_TRUE(has(2));
    const RAWINPUTDEVICE removal{1, 2, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&removal, 1, sizeof removal);
}

} // namespace
