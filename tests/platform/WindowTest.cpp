#include "common/Test.h"

#include "data/TestResources.h"
#include "platform/Dialog.h"

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kPingDefault = WM_APP + 2;

// A plain window that answers a private message and counts its destruction.
class CPingWindow : public CWnd {
public:
    int pings = 0;
    bool destroyed = false;

protected:
    const MessageMap* GetMessageMap() const override
    {
        static const MessageHandlerEntry entries[] = {OnMessage(kPing, &CPingWindow::OnPing),
                                                      OnMessage(kPingDefault, &CPingWindow::OnPingDefault)};
        static const MessageMap map{CWnd::GetMessageMap(), entries};
        return &map;
    }
    void PostNcDestroy() override { destroyed = true; }

private:
    LRESULT OnPing(WPARAM wParam, LPARAM) { ++pings; return LRESULT(wParam * 2); }
    LRESULT OnPingDefault(WPARAM, LPARAM) { ++pings; return Default(); }
};

class CTestDialog : public CDialog {
public:
    CTestDialog() : CDialog(IDD_TEST_DIALOG) {}
    bool initialised = false;
    int okCount = 0;
    bool cancelOnInit = false;

protected:
    BOOL OnInitDialog() override
    {
        initialised = true;
        SetWindowText(L"ready");
        if (cancelOnInit) PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
    void OnOK() override { ++okCount; }
};

TEST(Window, HandlerTableAnswersAndTheRestGoesToTheDefault)
{
    CPingWindow window;
    const wchar_t* className = CWnd::RegisterWindowClass(L"CorvixTestPing");
    ASSERT_NE(className, nullptr);
    ASSERT_TRUE(window.CreateEx(0, className, L"ping", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(window.m_hWnd), &window);
    EXPECT_EQ(window.SendMessage(kPing, 21), 42);
    EXPECT_EQ(window.SendMessage(kPingDefault, 21), 0);
    EXPECT_EQ(window.pings, 2);
    window.SetWindowText(L"renamed");
    EXPECT_EQ(window.GetWindowText(), L"renamed");

    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_TRUE(window.destroyed);
    EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST(Window, SubclassedWindowIsReturnedToItsOwnProcedure)
{
    const HWND edit = CreateWindowW(L"EDIT", L"text", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    CPingWindow window;
    ASSERT_TRUE(window.SubclassWindow(edit));
    EXPECT_EQ(SendMessageW(edit, kPing, 1, 0), 2);
    EXPECT_EQ(window.GetWindowText(), L"text");   // WM_GETTEXT reaches the edit control
    EXPECT_EQ(window.UnsubclassWindow(), edit);
    EXPECT_EQ(SendMessageW(edit, kPing, 1, 0), 0);
    EXPECT_EQ(window.pings, 1);
    DestroyWindow(edit);
}

TEST(Dialog, ModelessDialogFromItsTemplate)
{
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST_DIALOG));
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.GetWindowText(), L"ready");
    EXPECT_NE(dialog.GetDlgItem(IDC_TEST_EDIT), nullptr);
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(dialog.okCount, 1);
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(Dialog, ModalDialogEndsWithTheCodeGiven)
{
    CTestDialog dialog;
    dialog.cancelOnInit = true;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

} // namespace
