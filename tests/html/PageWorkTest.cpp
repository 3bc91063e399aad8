// What a dialog's page starts belongs to that page: a queued call, a child
// dialog and the shell's host calls act as the page that made them, never
// above the page shown when they run, and report only to their own page.
#include "HtmlExternalCalls.h"
#include "app/CorvixHostContextCef.h"
#include "common/TestFiles.h"

namespace {

const wchar_t kSite[] = L"https://site.example/page.html";

class PageWork : public HtmlExternalCalls {
protected:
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
    CTestHtmlDlg shell{&owner};
    ASSERT_TRUE(shell.Create(CControlHtmlDlg::kTemplateId));
    ComPtr<CCorvixHostContextCef> host;
    ASSERT_EQ(CCorvixHostContextCef::CreateInstance(host), S_OK);
    // As start-up installs it.
    host->SetTarget(shell.m_browser.Get(),
                    [&shell] { return shell.GetAccess().level >= CControlHtmlDlg::kFullAccess; });
    shell.SetHostContext(host.Get());
    owner.SetHostContext(host.Get());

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
    owner.SetHostContext(nullptr);
    shell.SetHostContext(nullptr);
}

// Below full access the page reads no pixel outside its own window and does
// not move the cursor.
TEST_F(PageWork, ASitesPageReadsOnlyItsOwnWindowsPixelsAndLeavesTheCursor)
{
    dialog.SetWindowPos(HWND_TOP, 100, 100, 200, 150, SWP_SHOWWINDOW);
    const auto pixel = [&](int x, int y) {
        Variant colour;
        EXPECT_EQ(Call(L"GetScreenPixel", {Variant(FormatString(L"%d", x)), Variant(FormatString(L"%d", y))}, colour),
                  S_OK);
        return colour.vt == VT_BSTR;
    };
    ::SetCursorPos(5, 5);
    Show(OwnPage());
    const bool screenReadable = pixel(5, 5);  // where the screen can be read at all
    Show(kSite);
    EXPECT_FALSE(pixel(5, 5));
    if (screenReadable) {
        EXPECT_TRUE(pixel(150, 150));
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
