// What a dialog's page starts belongs to that page: a queued call, a child
// dialog and the shell's host calls act as the page that made them, never
// above the page shown when they run, and report only to their own page.
#include <thread>

#include "HtmlExternalCalls.h"
#include "app/CorvixHostContextCef.h"
#include "common/ModalWindowDriver.h"
#include "common/TestFiles.h"
#include "views/ScreenSelDlg.h"

namespace {

const wchar_t kSite[] = L"https://site.example/page.html";

class PageWork : public HtmlExternalCalls {
protected:
    // An HTML shell with the host context start-up gives it, its gate installed
    // as start-up installs it; the shell and the main window let go of the
    // context at the end.
    struct HostedShell {
        explicit HostedShell(CCorvixMavrenDlg& studio) : owner(studio)
        {
            EXPECT_TRUE(shell.Create(CControlHtmlDlg::kTemplateId));
            EXPECT_EQ(CCorvixHostContextCef::CreateInstance(host), S_OK);
            host->SetTarget(shell.m_browser.Get(), [this] { return shell.ShowsFullAccessPage(); });
            shell.SetHostContext(host.Get());
            owner.SetHostContext(host.Get());
        }
        ~HostedShell()
        {
            owner.SetHostContext(nullptr);
            shell.SetHostContext(nullptr);
        }
        CCorvixMavrenDlg& owner;
        CTestHtmlDlg shell{&owner};
        ComPtr<CCorvixHostContextCef> host;
    };

    // The browser reports that the dialog shows 'address' (a link, history.back()).
    void Show(CTestHtmlDlg& on, const CString& address) { ASSERT_EQ(on.Callback()->OnLoadStart(BStr(address)), S_OK); }
    void Show(const CString& address) { Show(dialog, address); }
    static CString OwnPage() { return CCorvixMavrenDlg::GetProgramFolder() + L"\\index.html"; }

    // The answer of the asynchronous call that replied 'reply', or empty.
    CString AnswerOf(const Variant& reply)
    {
        EXPECT_EQ(reply.vt, VT_I4);
        const CString prefix = FormatString(L"OnAsyncCallback(%d, ", int(reply.lVal));
        for (const CString& line : Statements()) {
            if (!StringStartsWith(line, prefix)) continue;
            const CString answer = line.Mid(prefix.GetLength());  // then ", <frame>)"
            return answer.Left(answer.ReverseFind(L','));
        }
        return CString();
    }
    // Whether the page's "GetScreenPixel" of the point answers a colour.
    bool ReadsPixel(int x, int y)
    {
        Variant colour;
        EXPECT_EQ(Call(L"GetScreenPixel", {Variant(FormatString(L"%d", x)), Variant(FormatString(L"%d", y))}, colour),
                  S_OK);
        return colour.vt == VT_BSTR;
    }
    CString ProtectedValue()
    {
        Variant value;
        EXPECT_EQ(Call(L"GetProtectedProperty", {Variant(L"k")}, value), S_OK);
        return value.vt == VT_BSTR && value.bstrVal ? CString(value.bstrVal) : CString();
    }
};

// A call the page queued and left: it runs when the dialog shows the page it
// went back to, as the page that made it, and its answer is not heard there.
TEST_F(PageWork, AQueuedCallActsAsThePageThatMadeItWhateverPageIsShownWhenItRuns)
{
    for (const bool fromSite : {false, true}) {
        SCOPED_TRACE(fromSite ? "the site's call" : "the program's own call");
        Show(OwnPage());
        if (fromSite) Show(kSite);
        Variant written;
        ASSERT_EQ(Call(L"AppSetPropertyAsync", {Variant(L"protectedprop:k"), Variant(fromSite ? L"site" : L"own")},
                       written, false),
                  S_OK);
        if (fromSite) Show(OwnPage());  // history.back() before the window's thread reaches the call
        PumpMessages();
        EXPECT_EQ(ProtectedValue(), L"own");  // the site's write, at its level, was refused
        EXPECT_EQ(AnswerOf(written), fromSite ? L"" : L"0);");
    }
}

// The site's child dialog acts as the site; its presentation property is its
// own, never the user's widget's, whichever page is shown when the calls run.
TEST_F(PageWork, AChildAndAPresentationPropertyAPageQueuedAreThatPages)
{
    ScratchFolder folder;
    const CString file = folder.File(L"secret.txt");
    WriteFileBytes(file, "abc");
    dialog.SetIdentity(L"widget", CControlHtmlDlg::kDefaultAccess);  // as a plug-in list's window is made
    Show(OwnPage());
    Show(kSite);
    Variant reply;
    ASSERT_EQ(Call(L"SetPresProperty", {Variant(L"streamkey"), Variant(L"site's")}, reply, false), S_OK);
    ASSERT_EQ(Call(L"NewDialog", {Variant(L"<p>d</p>")}, reply, false), S_OK);
    Show(OwnPage());
    const std::vector<OpenedDialog> opened = RunQueuedDialogs(dialog, file);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].access.identity, L"");  // not the program's own, nor the widget
    EXPECT_NE(opened[0].access.identity, L"widget");
    EXPECT_EQ(opened[0].access.level, CControlHtmlDlg::kForeignAccess);
    EXPECT_TRUE(FAILED(opened[0].fileContent));

    Variant read;
    ASSERT_EQ(Call(L"GetPresProperty", {Variant(L"streamkey")}, read), S_OK);
    EXPECT_EQ(AnswerOf(read), L"\"\");");  // the widget's key was never written
    Variant own;
    ASSERT_EQ(Call(L"SetPresProperty", {Variant(L"streamkey"), Variant(L"mine")}, own), S_OK);
    ASSERT_EQ(Call(L"GetPresProperty", {Variant(L"streamkey")}, read), S_OK);
    EXPECT_EQ(AnswerOf(read), L"\"mine\");");
}

// A child's load reports and its result reach the page that opened it, and no
// site the opener was led to meanwhile.
TEST_F(PageWork, AChildReportsOnlyToThePageThatOpenedIt)
{
    for (const bool openerLeft : {false, true}) {
        SCOPED_TRACE(openerLeft ? "the opener was led to a site" : "the opener stays");
        Show(OwnPage());
        page->ClearJournal();
        Variant reply;
        ASSERT_EQ(Call(L"NewDialog", {Variant(L"<p>sign in</p>")}, reply, false), S_OK);
        ModalWindowDriver driver(
            [&](HWND shown) { return IsWindowOf<CControlHtmlDlg>(shown) && shown != dialog.m_hWnd; },
            [&](HWND shown) {
                auto* child = dynamic_cast<CControlHtmlDlg*>(CWnd::FromHandlePermanent(shown));
                if (openerLeft) Show(kSite);
                child->OnLoadStart(L"https://login.example/done?code=123");
                Variant token(L"token=abc"), set;
                child->OnExternalCall(L"SetDialogResult", &token, 1, BStr(L"f"), 1, set.Put());
                ::PostMessageW(shown, WM_CLOSE, 0, 0);
            });
        PumpMessages();
        ASSERT_TRUE(driver.Acted());
        EXPECT_EQ(Lines(L"code=123"), openerLeft ? 0 : 1);
        EXPECT_EQ(Lines(L"OnDialogResult(\"token=abc\")"), openerLeft ? 0 : 1);
    }
}

// The shell runs host functions, and takes their answers, only on its own page.
TEST_F(PageWork, TheShellRunsAndAnswersHostCallsOnlyOnItsOwnPage)
{
    HostedShell hosted(owner);
    CTestHtmlDlg& shell = hosted.shell;
    Variant pending;
    ASSERT_EQ(Call(L"CallHostFunc", {Variant(L"Sum"), Variant(L"a")}, pending), S_OK);
    ASSERT_EQ(pending.vt, VT_I4);
    Show(shell, kSite);
    Variant refused;
    ASSERT_EQ(Call(L"CallHostFunc", {Variant(L"Sum"), Variant(L"b")}, refused), S_OK);
    EXPECT_EQ(refused.vt, VT_NULL);  // on the window's thread; from the browser's, "OnAsyncCallback(id, null);"
    Variant forged;
    ASSERT_EQ(Call(shell, L"_resultHostCallback", {Variant(int32_t(1)), Variant(L"forged")}, forged), S_OK);
    EXPECT_EQ(forged.lVal, E_ACCESSDENIED);
    EXPECT_EQ(Lines(L"forged"), 0);

    Show(shell, OwnPage());
    Variant answered;
    ASSERT_EQ(Call(shell, L"_resultHostCallback", {Variant(int32_t(1)), Variant(L"own")}, answered), S_OK);
    EXPECT_EQ(Lines(FormatString(L"OnAsyncCallback(%d,'own');", int(pending.lVal))), 1);
}

// Work that waits for the user (a menu, the screen-area picker) acts no higher
// than the page shown: the shell led to a site meanwhile neither acts at full
// access nor runs a host function another page asks for.
TEST_F(PageWork, WorkThatWaitsForTheUserActsNoHigherThanThePageShownMeanwhile)
{
    HostedShell hosted(owner);
    CTestHtmlDlg& shell = hosted.shell;
    const CString menu = L"<menu x=\"20\" y=\"20\"><item id=\"7\" text=\"First\"/></menu>";
    const struct {
        const char* name;
        const wchar_t* function;
        std::vector<Variant> arguments;
        bool (*shown)(HWND);
        UINT closing;  // the message that dismisses it
        WPARAM key;
    } waits[] = {
        {"a popup menu", L"TrackPopupMenu", {Variant(menu)}, &IsPopupMenu, WM_KEYDOWN, VK_ESCAPE},
        {"the screen-area picker", L"SelScreenArea", {}, &IsWindowOf<CScreenSelDlg>, WM_RBUTTONUP, 0},
    };
    for (const auto& wait : waits) {
        for (const bool led : {false, true}) {
            SCOPED_TRACE(testing::Message() << wait.name << (led ? ", the shell led to a site" : ", the shell stays"));
            Show(shell, OwnPage());
            ControlOf(shell.m_browser.Get())->ClearJournal();
            Variant moved, saved;
            ModalWindowDriver driver(wait.shown, [&](HWND window) {
                if (led) Show(shell, kSite);
                Call(shell, L"SetCursorPos", {Variant(L"40"), Variant(L"30")}, moved, false);
                Call(L"CallHostFunc", {Variant(L"SaveToken"), Variant(L"secret-token")}, saved, false);
                ::PostMessageW(window, wait.closing, wait.key, 0);
            });
            Variant id;
            ASSERT_EQ(Call(shell, wait.function, wait.arguments, id), S_OK);
            ASSERT_TRUE(driver.Acted());
            EXPECT_EQ(moved.vt, led ? VT_I4 : VT_BOOL);
            EXPECT_EQ(saved.vt, led ? VT_NULL : VT_I4);
            bool ran = false;  // the host function, in the page the shell shows
            for (const CString& line : JournalOf(ControlOf(shell.m_browser.Get())))
                ran = ran || line.Find(L"secret-token") >= 0;
            EXPECT_EQ(ran, !led);
        }
    }
}

// The eyedropper hears the pointer anywhere on the desktop: only the program's
// own pages start it, and a load start ends it.
TEST_F(PageWork, OnlyTheProgramsOwnPagesRunTheEyedropperAndItEndsWithThem)
{
    Show(kSite);
    Variant refused;
    ASSERT_EQ(Call(L"SetCapture", {}, refused), S_OK);
    EXPECT_EQ(refused.vt, VT_I4);
    EXPECT_EQ(refused.lVal, E_ACCESSDENIED);
    EXPECT_FALSE(dialog.m_eyedropper.ThreadExists());

    for (const bool led : {false, true}) {
        SCOPED_TRACE(led ? "the dialog led to a site" : "the page stays");
        Show(OwnPage());
        Variant started;
        ASSERT_EQ(Call(L"SetCapture", {}, started), S_OK);
        EXPECT_EQ(started.vt, VT_BOOL);
        ASSERT_TRUE(dialog.m_eyedropper.ThreadExists());
        if (led) Show(kSite);
        EXPECT_EQ(dialog.m_eyedropper.ThreadExists(), !led);
        page->ClearJournal();
        // A report the hook posted before the load start.
        dialog.SendMessage(CControlHtmlDlgHook::kMessage, CControlHtmlDlgHook::kMove, MAKELPARAM(3, 4));
        EXPECT_EQ(Lines(L"OnMouseMove(3,4);"), led ? 0 : 1);
    }
    Variant stopped;
    ASSERT_EQ(Call(L"ResetCapture", {}, stopped), S_OK);
}

// The page's top frame names no frame: its eyedropper still reports to it and
// ends with its hook. A load start the browser's thread reports stops the hook
// and the window's thread lets go of the capture.
TEST_F(PageWork, ATopFramesEyedropperRunsToItsEndAndALoadStartLetsGoOfTheCapture)
{
    Show(OwnPage());
    const auto start = [&](BSTR frame) {
        Variant started;
        ASSERT_EQ(dialog.Callback()->OnExternalCall(BStr(L"SetCapture"), nullptr, 0, frame, 0, started.Put()), S_OK);
        ASSERT_EQ(started.vt, VT_BOOL);
        ASSERT_TRUE(dialog.m_eyedropper.ThreadExists());
        dialog.SendMessage(CControlHtmlDlgHook::kMessage, CControlHtmlDlgHook::kMove, MAKELPARAM(3, 4));
        EXPECT_EQ(::GetCapture(), dialog.m_hWnd);
    };
    const BStr empty(L"");
    for (BSTR frame : {static_cast<BSTR>(nullptr), empty.Get()}) {
        SCOPED_TRACE(frame ? "an empty frame name" : "a null frame name");
        page->ClearJournal();
        start(frame);
        EXPECT_EQ(Lines(L"OnMouseMove(3,4);"), 1);
        dialog.SendMessage(CControlHtmlDlgHook::kMessage, CControlHtmlDlgHook::kPick, MAKELPARAM(5, 6));
        EXPECT_EQ(Lines(L"OnEyedropApply(5,6);"), 1);
        EXPECT_FALSE(dialog.m_eyedropper.ThreadExists());
        EXPECT_NE(::GetCapture(), dialog.m_hWnd);
    }

    start(nullptr);
    std::thread browser([&] { EXPECT_EQ(dialog.Callback()->OnLoadStart(BStr(OwnPage())), S_OK); });
    browser.join();
    EXPECT_FALSE(dialog.m_eyedropper.ThreadExists());
    PumpMessages();
    EXPECT_NE(::GetCapture(), dialog.m_hWnd);
    page->ClearJournal();
    dialog.SendMessage(CControlHtmlDlgHook::kMessage, CControlHtmlDlgHook::kMove, MAKELPARAM(3, 4));
    EXPECT_EQ(Lines(L"OnMouseMove"), 0);
}

// A site that grows its window reads the points it now covers as they are
// now, never from a capture an earlier read left; the program's own page
// reuses a capture of the monitor for a second.
TEST_F(PageWork, ASitesPixelComesFromACaptureTakenAtTheCall)
{
    // What an earlier read left (the screen cannot be read headless): one
    // colour over the window and what lay beside it.
    std::vector<BYTE> earlier(size_t(400) * 300 * 4);
    for (size_t at = 0; at < earlier.size(); at += 4) earlier[at] = 0x10, earlier[at + 1] = 0x20, earlier[at + 2] = 0x30;
    const CString earlierColour = FormatString(L"%08X", unsigned(RGB(0x30, 0x20, 0x10)));
    for (const bool site : {false, true}) {
        SCOPED_TRACE(site ? "a site" : "the program's own page");
        dialog.SetWindowPos(HWND_TOP, 100, 100, 200, 150, SWP_SHOWWINDOW);
        Show(OwnPage());
        if (site) Show(kSite);
        dialog.m_clock.Set(5000);
        dialog.m_captureBits = earlier.data();
        dialog.m_captureRect = RECT{100, 100, 500, 400};
        dialog.m_captureTime = 5000;
        dialog.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER);
        Variant colour;
        ASSERT_EQ(Call(L"GetScreenPixel", {Variant(L"350"), Variant(L"250")}, colour), S_OK);
        EXPECT_EQ(colour.vt == VT_BSTR && CString(colour.bstrVal) == earlierColour, !site);
    }
    dialog.m_captureBits = nullptr;
}

// Below full access the page reads no pixel outside its own window and does
// not move the cursor.
TEST_F(PageWork, ASitesPageReadsOnlyItsOwnWindowsPixelsAndLeavesTheCursor)
{
    dialog.SetWindowPos(HWND_TOP, 100, 100, 200, 150, SWP_SHOWWINDOW);
    ::SetCursorPos(5, 5);
    Show(OwnPage());
    const bool screenReadable = ReadsPixel(5, 5);  // where the screen can be read at all
    Show(kSite);
    EXPECT_FALSE(ReadsPixel(5, 5));
    if (screenReadable) {
        EXPECT_TRUE(ReadsPixel(150, 150));
    }
    Variant moved;
    ASSERT_EQ(Call(L"SetCursorPos", {Variant(L"40"), Variant(L"30")}, moved), S_OK);
    EXPECT_EQ(moved.vt, VT_I4);
    EXPECT_EQ(moved.lVal, E_ACCESSDENIED);
    POINT cursor{};
    ASSERT_TRUE(::GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 5);
}

} // namespace
