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

TEST(Window, ASubclassEndsWithTheWindow)
{
    const HWND edit = CreateWindowW(L"EDIT", L"text", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    CPingWindow window;
    ASSERT_TRUE(window.SubclassWindow(edit));
    EXPECT_EQ(SendMessageW(edit, kPing, 1, 0), 2);
    EXPECT_EQ(window.GetWindowText(), L"text");   // WM_GETTEXT reaches the edit control
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), &window);
    EXPECT_TRUE(DestroyWindow(edit));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    EXPECT_EQ(window.pings, 1);
}

// A window object that counts its deletion.
class CCountedWindow : public CWnd {
public:
    explicit CCountedWindow(int& deleted) : m_deleted(deleted) {}
    ~CCountedWindow() override { ++m_deleted; }

private:
    int& m_deleted;
};

// An object let go of goes at once when nothing of ours is on the stack, when
// the outermost hold ends under holds of ours, and on the thread's next message
// under the hold of a call from outside, whose caller may still use it.
TEST(Window, ALetGoOfObjectGoesOnceNothingOnTheStackCanUseIt)
{
    int deleted = 0;
    (new CCountedWindow(deleted))->DeleteWhenUnwound();
    EXPECT_EQ(deleted, 1);
    {
        const CUnwindHold outer;
        {
            const CUnwindHold inner;
            (new CCountedWindow(deleted))->DeleteWhenUnwound();
        }
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
    {
        const CUnwindHold call(true);
        (new CCountedWindow(deleted))->DeleteWhenUnwound();
    }
    EXPECT_EQ(deleted, 2);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_EQ(deleted, 3);
}

// A thread whose loop has ended deletes what waits for its next message itself,
// never under a hold of ours; the message that then comes, and a second letting
// go of the same object, delete nothing twice.
TEST(Window, WhatWaitsForTheNextMessageGoesOnceWhenTheLoopHasEnded)
{
    int deleted = 0;
    auto* window = new CCountedWindow(deleted);
    {
        const CUnwindHold call(true);
        window->DeleteWhenUnwound();
        CWnd::DeleteUnwoundNow();
        EXPECT_EQ(deleted, 0);
    }
    window->DeleteWhenUnwound();
    EXPECT_EQ(deleted, 0);
    CWnd::DeleteUnwoundNow();
    EXPECT_EQ(deleted, 1);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_EQ(deleted, 1);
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

// A dialog item taken over by an object that answers the reflected command and
// drawing messages, and leaves notifications to the dialog.
class CReflectingItem : public CWnd {
public:
    int presubclassed = 0;
    int commands = 0;
    int draws = 0;
    DWORD styleSeen = 0;

protected:
    void PreSubclassWindow() override
    {
        ++presubclassed;
        styleSeen = DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    }
    const MessageMap* GetMessageMap() const override
    {
        static const MessageHandlerEntry entries[] = {
            OnMessage(ReflectedMessage(WM_COMMAND), &CReflectingItem::OnCommand),
            OnMessage(ReflectedMessage(WM_DRAWITEM), &CReflectingItem::OnDrawItem)};
        static const MessageMap map{CWnd::GetMessageMap(), entries};
        return &map;
    }

private:
    LRESULT OnCommand(WPARAM wParam, LPARAM) { commands += HIWORD(wParam) == BN_CLICKED; return 0; }
    LRESULT OnDrawItem(WPARAM, LPARAM) { ++draws; return TRUE; }
};

class CNotifiedDialog : public CTestDialog {
public:
    int notifies = 0;
    int commands = 0;

protected:
    const MessageMap* GetMessageMap() const override
    {
        static const MessageHandlerEntry entries[] = {OnMessage(WM_NOTIFY, &CNotifiedDialog::OnNotify),
                                                      OnMessage(WM_COMMAND, &CNotifiedDialog::OnCommandSeen)};
        static const MessageMap map{CTestDialog::GetMessageMap(), entries};
        return &map;
    }

private:
    LRESULT OnNotify(WPARAM, LPARAM) { ++notifies; return 7; }
    // Focus moves tell of the edit too: only the button and the edit's changes count.
    LRESULT OnCommandSeen(WPARAM wParam, LPARAM)
    {
        commands += LOWORD(wParam) == IDC_TEST_BUTTON || HIWORD(wParam) == EN_CHANGE;
        return 0;
    }
};

TEST(Dialog, SubclassedItemGetsItsReflectedMessagesAndTheRestStayWithTheDialog)
{
    CNotifiedDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST_DIALOG));
    CReflectingItem item;
    ASSERT_TRUE(item.SubclassDlgItem(IDC_TEST_BUTTON, dialog.m_hWnd));
    EXPECT_EQ(item.presubclassed, 1);
    EXPECT_EQ(item.styleSeen & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    EXPECT_FALSE(CReflectingItem().SubclassDlgItem(4711, dialog.m_hWnd));

    item.SendMessage(BM_CLICK);   // the button tells its parent, which reflects it
    EXPECT_EQ(item.commands, 1);
    EXPECT_EQ(dialog.commands, 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT, EN_CHANGE),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_TEST_EDIT)));
    EXPECT_EQ(dialog.commands, 1);   // not an object's control: the dialog's own

    DRAWITEMSTRUCT draw{ODT_BUTTON, IDC_TEST_BUTTON, 0, ODA_DRAWENTIRE, 0, item.m_hWnd, nullptr, {}, 0};
    EXPECT_EQ(dialog.SendMessage(WM_DRAWITEM, IDC_TEST_BUTTON, reinterpret_cast<LPARAM>(&draw)), TRUE);
    draw.CtlType = ODT_MENU;   // a menu's item is never a control's
    dialog.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(item.draws, 1);

    NMHDR header{item.m_hWnd, IDC_TEST_BUTTON, 1};
    EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, IDC_TEST_BUTTON, reinterpret_cast<LPARAM>(&header)), 7);
    EXPECT_EQ(dialog.notifies, 1);
    dialog.DestroyWindow();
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
