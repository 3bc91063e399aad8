// The HTML dialog's window procedure: subscribed messages, activation, close
// requests, clicks on the dialog, and the auto dialog that hides once left.
#include "HtmlDialogTesting.h"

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

} // namespace
