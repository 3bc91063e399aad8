// The HTML dialog's window procedure: subscribed messages, activation, close
// requests, clicks on the dialog, the eyedropper, the window's shape and its
// sizes on the monitor, keys offered by message loops, and the auto dialog that
// hides once left.
#include <vector>

#include "HtmlDialogTesting.h"
#include "core/StringHelpers.h"
#include "html/HtmlDialogHelpers.h"
#include "platform/Variant.h"

namespace {

class HtmlWindowProc : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        page = FindStandin(L"browser");
        page->ClearJournal();
    }
    void TearDown() override
    {
        CControlHtmlDlg::SetSessionEnding(false);
        SetMonitorDpiFunction(nullptr);
        StandinTest::TearDown();
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessageW(dialog.m_hWnd, message, wParam, lParam);
    }

    CTestHtmlDlg dialog;
    ComPtr<IStandinControl> page;
};

TEST_F(HtmlWindowProc, PagesHearOfMessagesActivationAndClicks)
{
    dialog.m_messageSubscriptions[32769] = {L"f"};
    Send(32769, 5, -1);
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(OnWindowMessage(32769, '5', '-1');, f)"));

    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScript(OnActivate(0);)"));
    EXPECT_TRUE(JournalHas(page.Get(), L"SendProcessMessage(ipc_send, activate, [\"0\"])"));
    EXPECT_EQ(dialog.m_active, 0);
    Send(WM_ACTIVATE, WA_CLICKACTIVE);
    EXPECT_EQ(dialog.m_active, 1);

    Send(WM_LBUTTONDOWN);
    Send(WM_MBUTTONDBLCLK);
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScript(OnLButtonDown();)"));
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScript(OnMButtonDblClk();)"));
}

TEST_F(HtmlWindowProc, ACloseSubscriberKeepsTheWindowOpenUntilTheSessionEnds)
{
    dialog.ShowWindow(SW_SHOW);
    dialog.m_closeCallbacks = {L"f"};
    Send(WM_CLOSE);
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(OnCloseRequest();, f)"));
    EXPECT_TRUE(dialog.IsWindowVisible());

    EXPECT_EQ(Send(WM_QUERYENDSESSION, 0, 7), 1);
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(OnQueryEndSession(7);, f)"));
    Send(WM_ENDSESSION, 1, 0);
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(OnEndSession(1, 0);, f)"));
    Send(WM_CLOSE);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(HtmlWindowProc, AnAutoDialogHidesOnceTheMouseHasBeenOutsideForMoreThan300Ms)
{
    // Put the dialog away from the cursor.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    dialog.SetWindowPos(nullptr, cursor.x + 50, cursor.y + 50, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.m_auto = 1;
    dialog.ShowWindow(SW_SHOWNA);
    const auto tick = [&](uint64_t now) {
        dialog.m_clock.Set(now);
        Send(WM_TIMER, CControlHtmlDlg::kAutoCloseTimer);
    };

    dialog.m_pinned = 1;  // pinned: never by leaving
    tick(1000);
    tick(5000);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.m_pinned = 0;

    dialog.m_fileDialogCount = 1;  // nor while a file dialog is open
    tick(6000);
    tick(9000);
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.m_fileDialogCount = 0;

    tick(10000);  // the mouse is seen outside
    tick(10300);
    EXPECT_TRUE(dialog.IsWindowVisible());
    tick(10301);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScript(OnClose();)"));

    // Deactivation hides it even when pinned.
    dialog.m_pinned = 1;
    dialog.ShowWindow(SW_SHOWNA);
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(HtmlWindowProc, TheEyedropperReportsToItsFrameUntilAPickOrACancel)
{
    CControlHtmlDlgHook& hook = dialog.m_eyedropper;
    dialog.m_clock.Set(1000);
    // The page's frame "eye" starts it.
    Variant started;
    ASSERT_EQ(dialog.Callback()->OnExternalCall(BStr(L"SetCapture"), nullptr, 0, BStr(L"eye"), 0, started.Put()), S_OK);
    ASSERT_TRUE(hook.ThreadExists());
    // A real pointer move reaches the page through the hook thread.
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    move.mi.dx = 3;
    ASSERT_EQ(::SendInput(1, &move, sizeof(move)), 1u);
    bool moved = false;
    for (int wait = 0; wait < 100 && !moved; ++wait) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        PumpMessages();
        for (const CString& line : JournalOf(page.Get()))
            moved = moved || (StringStartsWith(line, L"ExecuteScriptInFrame(OnMouseMove(") && line.Find(L", eye)") > 0);
    }
    EXPECT_TRUE(moved);
    // The hook thread packs x = -5, y = 7 into 32 bits, as it does every point.
    const LPARAM at = LPARAM((7u << 16) | uint16_t(-5));
    // A point above the primary monitor (x = 0, y = -5) reaches a page that
    // listens to the message itself sign-extended.
    dialog.m_messageSubscriptions[CControlHtmlDlgHook::kMessage] = {L"listener"};
    ASSERT_EQ(hook.OnMouse(WM_MOUSEMOVE, 0, LPARAM(uint32_t(uint16_t(-5)) << 16), nullptr), 0);
    PumpMessages();
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(OnWindowMessage(1040, '0', '-327680');, listener)"));
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScriptInFrame(OnMouseMove(0,-5);, eye)"));
    dialog.m_messageSubscriptions.clear();
    const struct {
        uint64_t now;
        UINT message;
        bool key;
        int swallowed;
        const wchar_t* script;  // run in the eyedropper's frame; null: none
    } cases[] = {
        {1000, WM_MOUSEMOVE, false, 0, L"OnMouseMove(-5,7);"},
        {1300, WM_LBUTTONUP, false, 1, nullptr},  // the click that started it
        {1301, WM_LBUTTONUP, false, 0, L"OnEyedropApply(-5,7);"},
        {1301, WM_LBUTTONDOWN, false, 1, L"OnEyedropApply(-5,7);"},
        {1301, WM_RBUTTONDOWN, false, 1, L"OnEyedropCancel();"},
        {1301, WM_MOUSEWHEEL, false, 1, nullptr},
        {1301, WM_KEYDOWN, true, 0, L"OnEyedropCancel();"},
        {1301, WM_KEYUP, true, 0, nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.message << " at " << test.now);
        page->ClearJournal();
        dialog.m_clock.Set(test.now);
        const int swallowed = test.key ? hook.OnKey(test.message, 'A', 0, nullptr, 0, nullptr, 0)
                                       : hook.OnMouse(test.message, 0, at, nullptr);
        EXPECT_EQ(swallowed, test.swallowed);
        PumpMessages();
        const std::vector<CString> journal = JournalOf(page.Get());
        if (test.script) {
            EXPECT_TRUE(JournalHas(page.Get(), FormatString(L"ExecuteScriptInFrame(%s, eye)", test.script)));
        } else {
            EXPECT_TRUE(journal.empty());
        }
        if (test.message == WM_MOUSEMOVE) {
            // The dialog holds the mouse and shows the program's eyedropper.
            EXPECT_EQ(::GetCapture(), dialog.m_hWnd);
            const HCURSOR eyedropper = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(185));
            ASSERT_NE(eyedropper, nullptr);
            EXPECT_EQ(::GetCursor(), eyedropper);
        }
    }
    // The pick stopped the hook and let the mouse go.
    EXPECT_FALSE(hook.ThreadExists());
    EXPECT_NE(::GetCapture(), dialog.m_hWnd);
}

TEST_F(HtmlWindowProc, TheClipRectangleShapesTheWindowWhereverItMoves)
{
    dialog.m_clipRect = {150, 220, 1000, 1000};
    Send(WM_MOVE, 0, MAKELPARAM(100, 200));
    Send(WM_SIZE, 0, MAKELPARAM(300, 100));
    const auto shape = [&](RECT* box) {
        const HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        const int kind = ::GetWindowRgn(dialog.m_hWnd, region);
        ::GetRgnBox(region, box);
        ::DeleteObject(region);
        return kind;
    };
    RECT box{};
    EXPECT_EQ(shape(&box), SIMPLEREGION);
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 300);
    EXPECT_EQ(box.bottom, 100);

    dialog.m_clipRect = {5000, 5000, 5010, 5010};  // outside the window: nothing shows
    dialog.UpdateClipRegion();
    EXPECT_EQ(shape(&box), NULLREGION);
    dialog.m_clipRect = {};  // no clip rectangle: no shape
    dialog.UpdateClipRegion();
    EXPECT_EQ(shape(&box), ERROR);

    dialog.m_leaveTime = 5;
    dialog.CallUpdateControls();
    EXPECT_TRUE(JournalHas(page.Get(), L"ExecuteScript(UpdateControls();)"));
    EXPECT_EQ(dialog.m_leaveTime, 0u);
}

TEST_F(HtmlWindowProc, MinimumAndMaximizedSizesFollowTheMonitor)
{
    SetMonitorDpiFunction(&MonitorDpi144);
    dialog.m_minimumSize.Set({100, 50});
    const HMONITOR monitor = ::MonitorFromWindow(dialog.m_hWnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetMonitorInfoW(monitor, &info));
    const DWORD style = DWORD(::GetWindowLongPtrW(dialog.m_hWnd, GWL_STYLE)) & ~DWORD(WS_DLGFRAME);
    const DWORD exStyle = DWORD(::GetWindowLongPtrW(dialog.m_hWnd, GWL_EXSTYLE));
    const struct {
        uint32_t flags;
        RECT area;
    } cases[] = {
        {kWindowMaximizeToWorkArea, info.rcWork},
        {kWindowMaximizeToMonitor, info.rcMonitor},
        {kWindowMaximizeToWorkArea | kWindowMaximizeToMonitor, info.rcWork},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.flags);
        dialog.m_windowFlags = test.flags;
        RECT expected = test.area;
        ::AdjustWindowRectEx(&expected, style, FALSE, exStyle);
        MINMAXINFO sizes{};
        Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&sizes));
        EXPECT_EQ(sizes.ptMinTrackSize.x, 150);
        EXPECT_EQ(sizes.ptMinTrackSize.y, 75);
        EXPECT_EQ(sizes.ptMaxPosition.x, expected.left - info.rcMonitor.left);
        EXPECT_EQ(sizes.ptMaxPosition.y, expected.top - info.rcMonitor.top);
        EXPECT_EQ(sizes.ptMaxSize.x, expected.right - expected.left);
        EXPECT_EQ(sizes.ptMaxSize.y, expected.bottom - expected.top);
    }

    // A window that is not maximized moves as asked; a maximized one covers the area.
    dialog.m_windowFlags = kWindowMaximizeToWorkArea;
    WINDOWPOS position{dialog.m_hWnd, nullptr, 10, 20, 500, 400, SWP_NOZORDER};
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    EXPECT_EQ(position.x, 10);
    EXPECT_EQ(position.cx, 500);
    dialog.ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(::IsZoomed(dialog.m_hWnd));
    position = {dialog.m_hWnd, nullptr, 10, 20, 50, 60, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE};
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    RECT expected = info.rcWork;
    ::AdjustWindowRectEx(&expected, DWORD(::GetWindowLongPtrW(dialog.m_hWnd, GWL_STYLE)) & ~DWORD(WS_DLGFRAME),
                         FALSE, exStyle);
    EXPECT_EQ(position.x, expected.left);
    EXPECT_EQ(position.y, expected.top);
    EXPECT_EQ(position.cx, expected.right - expected.left);
    EXPECT_EQ(position.cy, expected.bottom - expected.top);
    EXPECT_EQ(position.flags & (SWP_NOMOVE | SWP_NOSIZE), 0u);
}

// A modal HTML dialog over an off-screen page with a control inside.
class CModalOffscreenDlg : public CTestHtmlDlg {
public:
    HWND m_control = nullptr;
    BOOL m_ownerEnabled = TRUE;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CTestHtmlDlg::OnInitDialog();
        m_ownerEnabled = ::IsWindowEnabled(GetParent());
        m_control = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, m_hWnd, nullptr, nullptr, nullptr);
        // Escape for the page, a key for the control, then the close button.
        PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageW(m_control, WM_KEYDOWN, 'A', 0);
        PostMessage(WM_CLOSE);
        return result;
    }
};

TEST_F(HtmlWindowProc, AModalRunOffersKeysToItsOffscreenPage)
{
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"browser"), BStr(L"hr:LoadUrl"), BStr(L"0x80004005")), S_OK);
    CModalOffscreenDlg modal;
    modal.m_windowFlags = kWindowOffscreen;
    modal.SetParentWindow(dialog.m_hWnd);
    EXPECT_EQ(modal.DoModal(), 1);  // closed, not canceled by the page's Escape
    EXPECT_FALSE(modal.m_ownerEnabled);
    EXPECT_TRUE(::IsWindowEnabled(dialog.m_hWnd));
    // The key went to the control's window, which is not the page's: only the
    // loop's offer to the dialog can have handed it to the page.
    const ComPtr<IStandinControl> modalPage = FindStandin(L"browser");
    bool forwarded = false, escape = false;
    for (const CString& line : JournalOf(modalPage.Get())) {
        forwarded = forwarded || (StringStartsWith(line, L"SendInputMessage(") && line.Find(L", 256, 65, 0)") > 0);
        escape = escape || (StringStartsWith(line, L"SendInputMessage(") && line.Find(L", 256, 27, 0)") > 0);
    }
    EXPECT_TRUE(forwarded);
    EXPECT_TRUE(escape);
}

} // namespace
