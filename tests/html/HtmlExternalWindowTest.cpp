// Page functions of the window: size and minimum size, clip shape, pin, title,
// window-message subscriptions, messages to the parent and the log channel.
#include <regex>

#include "HtmlExternalCalls.h"
#include "../common/LogCapture.h"
#include "../common/ModalWindowDriver.h"
#include "app/DragDropWrapper.h"
#include "core/SystemVersion.h"
#include "platform/Handles.h"
#include "views/ScreenSelDlg.h"

namespace {

class HtmlExternalWindow : public HtmlExternalCalls {
protected:
    RECT WindowRect()
    {
        RECT rect{};
        ::GetWindowRect(dialog.m_hWnd, &rect);
        return rect;
    }
};

// A plain window the test owns, whose queue the test reads.
struct TestWindow {
    TestWindow() : hwnd(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~TestWindow() { ::DestroyWindow(hwnd); }
    // The next message posted to it, 0 when none waits.
    MSG Next()
    {
        MSG message{};
        ::PeekMessageW(&message, hwnd, 0, 0, PM_REMOVE);
        return message;
    }
    HWND hwnd;
};

TEST_F(HtmlExternalWindow, SizesAreCheckedAndMinimumsGrowTheWindowAroundItsCentre)
{
    Variant reply, sized;
    ASSERT_TRUE(::SetWindowPos(dialog.m_hWnd, nullptr, 100, 100, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(Call(L"SetDialogSize", {Variant(L"0"), Variant(L"50")}, reply), E_INVALIDARG);
    EXPECT_EQ(WindowRect().right - WindowRect().left, 300);

    EXPECT_EQ(Call(L"SetDialogSize", {Variant(L"120"), Variant(L"80")}, sized), S_OK);
    RECT client{};
    ::GetClientRect(dialog.m_hWnd, &client);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 80);

    // Below the size: stored, the window stays where it is.
    const RECT before = WindowRect();
    EXPECT_EQ(Call(L"SetDialogMinSize", {Variant(L"10"), Variant(L"10")}, reply), S_OK);
    const RECT same = WindowRect();
    EXPECT_TRUE(::EqualRect(&before, &same));
    EXPECT_EQ(dialog.m_minimumSize.Get().cx, 10);
    EXPECT_EQ(dialog.m_windowParams.min_cy, 10);

    // Above it: grows by half the difference on each side.
    const LONG width = before.right - before.left;
    Variant grown;
    EXPECT_EQ(Call(L"SetDialogMinSize", {Variant(L"400"), Variant(L"10")}, grown), S_OK);
    const RECT after = WindowRect();
    EXPECT_EQ(after.left, before.left - (400 - width) / 2);
    EXPECT_EQ(after.right - after.left, 400);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(HtmlExternalWindow, TheClipShapeFollowsTheRectangleAndNoArgumentsRemoveIt)
{
    // The shape is taken against the client area on the screen (the same as the
    // window for the frameless windows pages draw themselves).
    ASSERT_TRUE(::SetWindowPos(dialog.m_hWnd, nullptr, 50, 60, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
    POINT origin{0, 0};
    ::ClientToScreen(dialog.m_hWnd, &origin);
    RECT client{};
    ::GetClientRect(dialog.m_hWnd, &client);
    Variant reply;
    const CString clip = FormatString(L"%d,,%d,5000,extra", int(origin.x + 20), int(origin.x + 50));
    ASSERT_EQ(Call(L"SetDialogClippingRect", {Variant(clip)}, reply), S_OK);
    RECT shape{};
    ASSERT_NE(::GetWindowRgnBox(dialog.m_hWnd, &shape), ERROR);
    EXPECT_EQ(shape.left, 20);
    EXPECT_EQ(shape.top, 0);  // an empty part is 0, cut at the client area
    EXPECT_EQ(shape.right, 50);
    EXPECT_EQ(shape.bottom, client.bottom);

    Variant removed;
    ASSERT_EQ(Call(L"SetDialogClippingRect", {}, removed), S_OK);
    EXPECT_EQ(removed.vt, VT_BOOL);
    EXPECT_EQ(::GetWindowRgnBox(dialog.m_hWnd, &shape), ERROR);

    // A named window that is not there.
    Variant id;
    ASSERT_EQ(Call(L"SetDialogClippingRect", {Variant(L"0,0,1,1"), Variant(L"nowhere")}, id), S_OK);
    ASSERT_EQ(id.vt, VT_I4);
    EXPECT_TRUE(Ran(FormatString(L"OnAsyncCallback(%d, %d);, f)", int(id.lVal), int(E_INVALIDARG))));
}

TEST_F(HtmlExternalWindow, PinReportsWithoutArgumentsAndTitlesAnswerWithIdZero)
{
    Variant pinned;
    ASSERT_EQ(Call(L"PinDialog", {Variant(L"2")}, pinned), S_OK);
    EXPECT_EQ(pinned.ToString(), CString(L"1"));
    Variant state;
    ASSERT_EQ(Call(L"PinDialog", {}, state), S_OK);
    EXPECT_EQ(state.ToString(), CString(L"1"));

    TestWindow other;
    Variant reply;
    const CString handle = FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(other.hwnd)));
    ASSERT_EQ(Call(L"SetWindowTitleHWND", {Variant(handle), Variant(L"new title")}, reply), S_OK);
    wchar_t title[32] = {};
    ::GetWindowTextW(other.hwnd, title, 32);
    EXPECT_STREQ(title, L"new title");
    EXPECT_TRUE(Ran(L"OnAsyncCallback(0, 0);, f)"));
    EXPECT_EQ(Call(L"SetWindowTitleHWND", {}, reply), E_INVALIDARG);

    Variant type;
    ASSERT_EQ(Call(L"GetCorvixWindowType", {}, type), S_OK);
    EXPECT_EQ(type.ToString(), CString(L"dialog"));
}

TEST_F(HtmlExternalWindow, AFrameSubscribesToAMessageOnceAndUnsubscribesEverywhere)
{
    Variant reply;
    EXPECT_EQ(Call(L"WindowUnsubscribeMsg", {}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_FALSE);
    for (const wchar_t* message : {L"512", L"512", L"513"}) {
        Variant subscribed;
        ASSERT_EQ(Call(L"WindowSubscribeMsg", {Variant(message)}, subscribed), S_OK);
    }
    EXPECT_EQ(dialog.m_messageSubscriptions[512].size(), 1u);

    Variant one;
    ASSERT_EQ(Call(L"WindowUnsubscribeMsg", {Variant(L"512")}, one), S_OK);
    EXPECT_EQ(one.boolVal, VARIANT_TRUE);
    EXPECT_EQ(dialog.m_messageSubscriptions.count(512), 0u);
    Variant all;
    ASSERT_EQ(Call(L"WindowUnsubscribeMsg", {}, all), S_OK);
    EXPECT_EQ(all.boolVal, VARIANT_TRUE);
    EXPECT_TRUE(dialog.m_messageSubscriptions.empty());
}

TEST_F(HtmlExternalWindow, MessagesToTheParentByPrefixAndSystemMessagesOnlyAtTheFullLevel)
{
    TestWindow parent;
    ::SetParent(dialog.m_hWnd, parent.hwnd);
    ASSERT_EQ(::GetAncestor(dialog.m_hWnd, GA_PARENT), parent.hwnd);
    const struct {
        const wchar_t* message;
        UINT posted;
    } cases[] = {{L"app,5", 0x8005}, {L"7", 0x0407}, {L"user,2", 0x0402}, {L"system,273", WM_COMMAND}};
    for (const auto& c : cases) {
        Variant reply;
        ASSERT_EQ(Call(L"PostMessageToParent", {Variant(c.message), Variant(L"32783"), Variant(L"-1")}, reply, false),
                  S_OK)
            << c.message;
        const MSG posted = parent.Next();
        EXPECT_EQ(posted.message, c.posted) << c.message;
        EXPECT_EQ(posted.wParam, 32783u) << c.message;
        EXPECT_EQ(posted.lParam, -1) << c.message;
    }

    dialog.SetIdentity(L"plugin", 20);
    Variant refused;
    EXPECT_EQ(Call(L"PostMessageToParent", {Variant(L"system,273"), Variant(L"32783")}, refused, false),
              E_ACCESSDENIED);
    EXPECT_EQ(parent.Next().message, 0u);
    Variant user;
    EXPECT_EQ(Call(L"PostMessageToParent", {Variant(L"app,1")}, user, false), S_OK);
    EXPECT_EQ(parent.Next().message, 0x8001u);
    EXPECT_EQ(Call(L"PostMessageToParent", {}, user), S_FALSE);
    ::SetParent(dialog.m_hWnd, nullptr);
}

TEST_F(HtmlExternalWindow, TheLogChannelWritesOneLineAndOnlyMouseDownClientCommands)
{
    LogCapture log;
    Variant reply;
    EXPECT_EQ(Call(L"js_to_c", {Variant(L"a\nb")}, reply), S_FALSE);
    EXPECT_EQ(reply.vt, VT_EMPTY);
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"a\\nb"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"a\nb"), std::wstring::npos) << text;

    for (const wchar_t* other : {L"mousedownclient", L",mousedownclient", L"mousedownclientx,1"}) {
        Variant refused;
        EXPECT_EQ(Call(L"js_to_c", {Variant(other)}, refused), S_FALSE) << other;
    }
    Variant drag;
    EXPECT_EQ(Call(L"js_to_c", {Variant(L"mousedownclient,1")}, drag), S_OK);
    EXPECT_EQ(drag.vt, VT_I4);
    EXPECT_EQ(drag.lVal, 1);
    EXPECT_EQ(Call(L"js_to_c", {Variant(int32_t(1))}, drag), S_FALSE);
}

TEST_F(HtmlExternalWindow, ShowStatesGoThroughTheSystemCommandAndAreReadBack)
{
    dialog.ShowWindow(SW_SHOWNORMAL);
    const struct {
        const wchar_t* name;
        LONG state;
    } cases[] = {{L"MaximizeWindow", SW_SHOWMAXIMIZED}, {L"RestoreWindow", SW_SHOWNORMAL},
                 {L"MinimizeWindow", SW_SHOWMINIMIZED}, {L"RestoreWindow", SW_SHOWNORMAL}};
    for (const auto& c : cases) {
        Variant reply, state;
        ASSERT_EQ(Call(c.name, {}, reply), S_OK) << c.name;
        EXPECT_EQ(reply.vt, VT_BOOL);
        ASSERT_EQ(Call(L"GetWindowState", {}, state), S_OK);
        EXPECT_EQ(state.lVal, c.state) << c.name;
    }
}

TEST_F(HtmlExternalWindow, BorderSceneFragmentsAndIconsOfTheWindow)
{
    Variant reply;
    ASSERT_EQ(Call(L"EnableResizingBorder", {Variant(L"5")}, reply), S_OK);
    EXPECT_NE(dialog.m_border.m_hWnd, nullptr);
    ASSERT_EQ(Call(L"EnableResizingBorder", {Variant(L"0")}, reply), S_OK);
    EXPECT_FALSE(dialog.m_border.m_hWnd && ::IsWindowVisible(dialog.m_border.m_hWnd));
    EXPECT_EQ(Call(L"EnableResizingBorder", {}, reply), E_INVALIDARG);

    ASSERT_EQ(Call(L"SetOffscreenConfig", {Variant(L"1"), Variant(L"<after/>")}, reply), S_OK);
    ASSERT_EQ(Call(L"SetOffscreenConfig", {Variant(L"0"), Variant(L"<before/>")}, reply), S_OK);
    EXPECT_EQ(dialog.m_sceneFragment2, CString(L"<after/>"));
    EXPECT_EQ(dialog.m_sceneFragment1, CString(L"<before/>"));
    EXPECT_TRUE(Ran(L"OnAsyncCallback(0, 0);, f)"));

    Variant icon;
    ASSERT_EQ(Call(L"SetDialogIcon", {Variant(L"C:\\no\\such.ico")}, icon), S_OK);
    EXPECT_EQ(icon.boolVal, VARIANT_FALSE);
    ASSERT_EQ(Call(L"SetParentIcon", {Variant(L"C:\\no\\such.ico")}, icon), S_OK);
    EXPECT_EQ(icon.boolVal, VARIANT_FALSE);
}

TEST_F(HtmlExternalWindow, ARestartedEyedropperCancelsInTheFrameThatStartedIt)
{
    Variant reply;
    ASSERT_EQ(Call(L"SetCapture", {}, reply), S_OK);
    EXPECT_TRUE(dialog.m_eyedropper.ThreadExists());
    EXPECT_FALSE(Ran(L"OnEyedropCancel();"));
    ASSERT_EQ(Call(L"SetCapture", {}, reply), S_OK);
    EXPECT_TRUE(Ran(L"OnEyedropCancel();, f)"));
    EXPECT_EQ(dialog.m_eyedropperFrame, CString(L"f"));
    ASSERT_EQ(Call(L"ResetCapture", {}, reply), S_OK);
    EXPECT_FALSE(dialog.m_eyedropper.ThreadExists());
}

TEST_F(HtmlExternalWindow, TheDragDropWrapperIsSwitchedThroughTheApplicationsObject)
{
    Variant reply;
    ASSERT_EQ(Call(L"DragDropWrapperEnable", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, E_UNEXPECTED);  // no object
    ASSERT_EQ(Call(L"DragDropWrapperIsEnabled", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, 0);

    ComPtr<IDeviceHelper> wrapper;
    ASSERT_EQ(wrapper.CreateInstance(CLSID_DeviceHelper, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    SetProcessDragDropWrapper(wrapper.Get());
    const struct {
        std::vector<Variant> arguments;
        int enabled;
    } cases[] = {{{}, 1}, {{Variant(L"0")}, 0}, {{Variant(int32_t(7))}, 7}};
    for (const auto& c : cases) {
        Variant enabled, state;
        ASSERT_EQ(Call(L"DragDropWrapperEnable", c.arguments, enabled), S_OK);
        EXPECT_EQ(enabled.vt, VT_I4);
        EXPECT_EQ(enabled.lVal, S_OK);
        ASSERT_EQ(Call(L"DragDropWrapperIsEnabled", {}, state), S_OK);
        EXPECT_EQ(state.lVal, c.enabled);
    }
    SetProcessDragDropWrapper(nullptr);
}

// The region's sides in a picker answer, or false when it holds no configuration.
bool AnsweredRegion(const CString& statement, RECT& region)
{
    std::wcmatch found;
    static const std::wregex sides(LR"(left=\\"(-?\d+)\\" top=\\"(-?\d+)\\" right=\\"(-?\d+)\\" bottom=\\"(-?\d+)\\")");
    if (!std::regex_search(statement.GetString(), found, sides)) return false;
    region = {std::stol(found[1]), std::stol(found[2]), std::stol(found[3]), std::stol(found[4])};
    return true;
}

TEST_F(HtmlExternalWindow, TheScreenAreaPickerAnswersTheRegionAsConfigurationOrEmptyText)
{
    // A drag from (10, 10) to (60, 40) of the picker, which covers the virtual screen.
    // Other programs' windows may lie under it (tests run side by side), and a
    // window holding the whole drag makes the region relative to it: the
    // region's size is what the drag fixes.
    const struct {
        const char* name;
        std::vector<std::pair<UINT, LPARAM>> messages;
        CString answer;
        SIZE region;
    } cases[] = {
        {"drag",
         {{WM_LBUTTONDOWN, MAKELPARAM(10, 10)}, {WM_MOUSEMOVE, MAKELPARAM(60, 40)}, {WM_LBUTTONUP, MAKELPARAM(60, 40)}},
         L"\"<?xml version='1.0' encoding='UTF-8'?>\\r\\n<configuration hwnd=\\\"",
         {51, 31}},
        {"right button", {{WM_RBUTTONUP, MAKELPARAM(10, 10)}}, L"\"\");", {0, 0}},
    };
    for (const auto& c : cases) {
        LONG modeless = 1;
        ModalWindowDriver driver(&IsWindowOf<CScreenSelDlg>, [&](HWND window) {
            modeless = owner.m_modelessCount;
            for (const auto& [message, at] : c.messages) ::SendMessageW(window, message, 0, at);
        });
        Variant id;
        ASSERT_EQ(Call(L"SelScreenArea", {}, id), S_OK) << c.name;
        ASSERT_EQ(id.vt, VT_I4);
        EXPECT_TRUE(driver.Acted()) << c.name;
        EXPECT_EQ(modeless, -1) << c.name;  // switched off around the picker
        EXPECT_EQ(owner.m_modelessCount, 0) << c.name;
        const CString prefix = FormatString(L"OnAsyncCallback(%d, ", int(id.lVal));
        const std::vector<CString> statements = Statements();
        ASSERT_FALSE(statements.empty()) << c.name;
        const CString& answer = statements.back();
        EXPECT_TRUE(StringStartsWith(answer, prefix + c.answer)) << c.name << ": " << ToUtf8(answer);
        RECT region{};
        if (c.region.cx) {
            ASSERT_TRUE(AnsweredRegion(answer, region)) << ToUtf8(answer);
            EXPECT_EQ(region.right - region.left, c.region.cx) << ToUtf8(answer);
            EXPECT_EQ(region.bottom - region.top, c.region.cy) << ToUtf8(answer);
        }
        page->ClearJournal();
    }

    CTestHtmlDlg orphan;
    ASSERT_TRUE(orphan.Create(CControlHtmlDlg::kTemplateId));
    Variant refused;
    EXPECT_EQ(Call(orphan, L"SelScreenArea", {}, refused), E_UNEXPECTED);
}

TEST_F(HtmlExternalWindow, APopupMenuAnswersTheChosenItemOrZero)
{
    const CString menu = L"<menu x=\"20\" y=\"20\"><item id=\"7\" text=\"First\"/><item id=\"9\" text=\"Second\"/></menu>";
    const struct {
        const char* name;
        std::vector<WPARAM> keys;
        int chosen;
    } cases[] = {{"second item", {VK_DOWN, VK_DOWN, VK_RETURN}, 9}, {"escape", {VK_ESCAPE}, 0}};
    for (const auto& c : cases) {
        ModalWindowDriver driver(&IsPopupMenu, [&](HWND window) {
            for (const WPARAM key : c.keys) ::PostMessageW(window, WM_KEYDOWN, key, 0);
        });
        Variant id;
        ASSERT_EQ(Call(L"TrackPopupMenu", {Variant(menu)}, id), S_OK) << c.name;
        EXPECT_TRUE(driver.Acted()) << c.name;
        EXPECT_TRUE(Ran(FormatString(L"OnAsyncCallback(%d, %d);, f)", int(id.lVal), c.chosen))) << c.name;
    }
    Variant broken;
    ASSERT_EQ(Call(L"TrackPopupMenu", {Variant(L"<menu>")}, broken), S_OK);
    EXPECT_TRUE(Ran(FormatString(L"OnAsyncCallback(%d, null);, f)", int(broken.lVal))));
}

// Runs the queued page calls only, so that a window drag the call starts stays
// in the queue for the test to see.
bool DragStarted(HWND dialog)
{
    MSG message;
    while (::PeekMessageW(&message, dialog, WM_USER, 0x7FFF, PM_REMOVE)) ::DispatchMessageW(&message);
    bool started = false;
    while (::PeekMessageW(&message, dialog, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE))
        started = started || message.wParam == HTCAPTION;
    return started;
}

// The left button down in the thread's key state, which the drag check reads first.
struct LeftButtonHeld {
    LeftButtonHeld()
    {
        ::GetKeyboardState(saved);
        BYTE keys[256];
        std::copy(std::begin(saved), std::end(saved), keys);
        keys[VK_LBUTTON] = 0x80;
        ::SetKeyboardState(keys);
    }
    ~LeftButtonHeld() { ::SetKeyboardState(saved); }
    BYTE saved[256] = {};
};

TEST_F(HtmlExternalWindow, APressDragsTheWindowOnlyOnceTheMouseLeavesTheDragRectangle)
{
    // What the drag check finds queued: a release ends it without a drag, a move
    // far away is one. The window drag of MoveWindow asks only before Windows 8.
    const struct {
        const char* name;
        const wchar_t* function;
        std::vector<Variant> arguments;
        UINT queued;
        bool dragged;
    } cases[] = {
        {"release", L"MouseDownClient", {}, WM_LBUTTONUP, false},
        {"move away", L"MouseDownClient", {}, WM_MOUSEMOVE, true},
        {"log channel, release", L"js_to_c", {Variant(L"mousedownclient,1")}, WM_LBUTTONUP, false},
        {"MoveWindow, release", L"MoveWindow", {}, WM_LBUTTONUP, ProcessVersionFlags().windows8},
    };
    for (const auto& c : cases) {
        LeftButtonHeld held;
        ::PostMessageW(dialog.m_hWnd, c.queued, 0, MAKELPARAM(30000, 30000));
        Variant reply;
        ASSERT_EQ(Call(c.function, c.arguments, reply, false), S_OK) << c.name;
        EXPECT_EQ(DragStarted(dialog.m_hWnd), c.dragged) << c.name;
        PumpMessages();
    }
}

TEST_F(HtmlExternalWindow, SetFocusGivesTheFocusToTheBrowsersWindow)
{
    const HWND browser = dialog.GetBrowserWindow();
    ASSERT_NE(browser, nullptr);
    dialog.ShowWindow(SW_SHOWNORMAL);
    ::SetFocus(dialog.m_hWnd);
    Variant reply;
    ASSERT_EQ(Call(L"SetFocus", {}, reply), S_OK);
    EXPECT_EQ(reply.boolVal, VARIANT_TRUE);
    EXPECT_EQ(::GetFocus(), browser);
}

} // namespace
