// Page functions that reach outside the program: web content (from the
// download tests' loopback server), the browser's downloads and cookies,
// enciphered texts and web addresses.
#include "DownloadServer.h"
#include "HtmlExternalCalls.h"
#include "app/GlobalScriptContext.h"
#include "core/StringEncryptor.h"
#include "core/WebAddressOpener.h"
#include "html/HtmlDialogHelpers.h"
#include "interfaces/BrowserHost.h"

namespace {

class HtmlExternalWeb : public HtmlExternalCalls {};

// Where the next browser download would land, with the dialog value; empty when refused.
CString DownloadTarget(CControlHtmlDlg& dialog, LONG* show)
{
    CString path = L"C:\\in\\file.txt";
    return dialog.m_downloads.Begin(7, path, show) ? path : CString();
}

TEST_F(HtmlExternalWeb, OnlyWebAddressesAreFetchedOrOpened)
{
    Variant reply;
    EXPECT_EQ(Call(L"GetWebContent", {Variant(L"file:///c:/x")}, reply), E_INVALIDARG);
    EXPECT_EQ(reply.vt, VT_EMPTY);
    EXPECT_TRUE(dialog.m_downloaders.empty());
    EXPECT_EQ(Lines(L"OnAsyncCallback"), 0);

    std::vector<CString> opened;
    SetWebAddressOpener([&](const wchar_t* url, int show) { opened.push_back(FormatString(L"%s %d", url, show)); });
    const struct {
        const wchar_t* address;
        bool web;
    } cases[] = {{L"HTTPS://a", true}, {L"http://b", true}, {L"file:///c:/x", false}, {L"https:/c", false}};
    for (const auto& one : cases) {
        Variant answer;
        ASSERT_EQ(Call(L"OpenUrl", {Variant(one.address)}, answer), S_OK);
        EXPECT_EQ(answer.boolVal == VARIANT_TRUE, one.web) << one.address;
    }
    Variant shown;
    ASSERT_EQ(Call(L"OpenUrl", {Variant(L"http://c"), Variant(L"3")}, shown), S_OK);
    SetWebAddressOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<CString>{L"HTTPS://a 1", L"http://b 1", L"http://c 3"}));
}

TEST_F(HtmlExternalWeb, DownloadDetailsResetWhatIsLeftOutAndNeedTheGrantOfAnIdentity)
{
    Variant reply;
    ASSERT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\dl\\\\"), Variant(L"1"), Variant(int32_t(1))}, reply), S_OK);
    EXPECT_EQ(reply.lVal, 1);
    LONG show = 0;
    EXPECT_EQ(DownloadTarget(dialog, &show), L"C:\\dl\\file.txt");
    EXPECT_EQ(show, 1);

    // A page with an identity whose list holds no grant changes nothing.
    ComPtr<CGlobalScriptContext> named;
    ASSERT_EQ(owner.GetScriptDllContext(named, L"X", true), S_OK);
    named->SetPageText(L"<p>X</p>");
    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    Variant refused;
    EXPECT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\other")}, refused), E_ACCESSDENIED);
    EXPECT_EQ(DownloadTarget(dialog, &show), L"C:\\dl\\file.txt");
    dialog.SetIdentity(L"Y", CControlHtmlDlg::kDefaultAccess);
    EXPECT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\other")}, refused), E_FAIL);

    // A folder alone refuses downloads.
    dialog.SetIdentity(L"", CControlHtmlDlg::kDefaultAccess);
    ASSERT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\dl")}, reply), S_OK);
    EXPECT_EQ(DownloadTarget(dialog, &show), L"");
    EXPECT_EQ(show, 0);

    Variant cancel;
    ASSERT_EQ(Call(L"DownloadCancel", {Variant(L"8")}, cancel), S_OK);
    EXPECT_EQ(cancel.lVal, 0);
    ASSERT_EQ(Call(L"DownloadCancel", {Variant(L"7")}, cancel), S_OK);
    EXPECT_EQ(cancel.lVal, 1);
}

// A download the dialog first hears of in a progress report (begun for another
// page, or reported after the dialog forgot it) is tracked from then on, so its
// page can cancel it at the next report.
TEST_F(HtmlExternalWeb, ADownloadFirstHeardOfInAReportCanBeCanceled)
{
    auto report = [&](int32_t id) {
        Variant arguments[] = {Variant(id)};
        return page->Fire(BStr(L"DownloadUpdate"), 1, arguments, nullptr);
    };
    auto cancel = [&](const wchar_t* id) {
        Variant answer;
        EXPECT_EQ(Call(L"DownloadCancel", {Variant(id)}, answer), S_OK);
        return answer.lVal;
    };
    EXPECT_EQ(cancel(L"9"), 0);  // never heard of
    EXPECT_EQ(report(9), S_OK);
    EXPECT_EQ(cancel(L"9"), 1);
    EXPECT_EQ(report(9), S_FALSE);  // canceled at this report, and forgotten
    EXPECT_EQ(cancel(L"9"), 0);
    EXPECT_EQ(report(9), S_OK);  // heard of again
    EXPECT_EQ(cancel(L"9"), 1);
    EXPECT_EQ(Lines(L"OnDownloadCancel"), 1);
}

// A download outlives the page that began it: a site shown later hears
// nothing of its address or file; the page that stays hears every report.
TEST_F(HtmlExternalWeb, ADownloadReportsOnlyToThePageItBeganOn)
{
    Variant reply;
    ASSERT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\dl"), Variant(L"0"), Variant(int32_t(1))}, reply), S_OK);
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "the page was left for a site" : "the page stays");
        dialog.OnLoadStart(L"html:x");
        const int32_t id = left ? 12 : 11;
        Variant begin[] = {Variant(id), Variant(L"https://d.example/file.zip"), Variant(L"C:\\tmp\\file.zip")};
        Variant target;
        ASSERT_EQ(page->Fire(BStr(L"DownloadBegin"), 3, begin, target.Put()), S_OK);
        if (left) dialog.OnLoadStart(L"https://site.example/");
        const int before = Lines(L"file.zip");
        Variant update[] = {Variant(id)}, updated;
        page->Fire(BStr(L"DownloadUpdate"), 1, update, updated.Put());
        EXPECT_EQ(Lines(L"file.zip"), before + (left ? 0 : 1));
    }
}

// Cookies go to the application's browser host, not to the dialog's own; the
// program's pages touch any site's, a site's page only those of its origin.
TEST_F(HtmlExternalWeb, CookiesGoToTheApplicationsHostAndASitesPageTouchesOnlyItsOwn)
{
    ComPtr<IBrowserHost> application;
    ASSERT_EQ(application.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    SetProcessBrowserHost(application.Get());
    const auto cookieCalls = [](IBrowserHost* host) {
        std::vector<CString> calls;
        for (const CString& line : JournalOf(ControlOf(host)))
            if (StringStartsWith(line, L"Cookie")) calls.push_back(line);
        return calls;
    };
    Variant reply;
    ASSERT_EQ(Call(L"CookieDelete", {}, reply), S_OK);
    EXPECT_EQ(reply.lVal, S_OK);
    ASSERT_EQ(Call(L"CookieSet", {Variant(L"https://a"), Variant(int32_t(1)), Variant(L"v")}, reply), S_OK);
    EXPECT_EQ(cookieCalls(application.Get()),
              (std::vector<CString>{L"CookieDelete(null, null, null)", L"CookieSet(https://a, null, v)"}));
    EXPECT_TRUE(cookieCalls(dialog.m_browserHost.Get()).empty());

    ControlOf(application.Get())->ClearJournal();
    dialog.OnLoadStart(L"https://site.example/page.html");
    const struct {
        const wchar_t* name;
        std::vector<Variant> arguments;
        HRESULT result;
    } cases[] = {
        {L"CookieSet", {Variant(L"https://site.example/x"), Variant(L"n"), Variant(L"v")}, S_OK},
        {L"CookieDelete", {Variant(L"https://site.example:443/"), Variant(L"n")}, S_OK},
        {L"CookieSet", {Variant(L"https://bank.example/"), Variant(L"n"), Variant(L"v")}, E_ACCESSDENIED},
        {L"CookieSet", {Variant(L"http://site.example/"), Variant(L"n"), Variant(L"v")}, E_ACCESSDENIED},
        {L"CookieDelete", {Variant(L"site.example")}, E_ACCESSDENIED},
        {L"CookieDelete", {Variant(L"http://127.0.0.1/")}, E_ACCESSDENIED},  // the program's own
        {L"CookieDelete", {}, E_ACCESSDENIED},                            // every site's
    };
    for (const auto& c : cases) {
        Variant answer;
        ASSERT_EQ(Call(c.name, c.arguments, answer), S_OK) << c.name;
        EXPECT_EQ(answer.lVal, c.result) << c.name << (c.arguments.empty() ? L"" : c.arguments[0].ToString());
    }
    SetProcessBrowserHost(nullptr);
    EXPECT_EQ(cookieCalls(application.Get()),
              (std::vector<CString>{L"CookieSet(https://site.example/x, n, v)",
                                    L"CookieDelete(https://site.example:443/, n, null)"}));
}

TEST_F(HtmlExternalWeb, TextsAreEncipheredForTheIdentity)
{
    const auto crypt = [&](const wchar_t* name, const Variant& text) {
        Variant reply;
        EXPECT_EQ(Call(name, {text}, reply), S_OK);
        return reply;
    };
    dialog.SetIdentity(L"X", CControlHtmlDlg::kDefaultAccess);
    const Variant cipher = crypt(L"EncryptString", Variant(L"plain text"));
    ASSERT_EQ(cipher.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(cipher.bstrVal), 10u);
    EXPECT_NE(CString(cipher.bstrVal, 10), L"plain text");
    EXPECT_EQ(CString(crypt(L"DecryptString", cipher).bstrVal), L"plain text");
    // The encryptor's pass phrase is a setting, by default the built-in text.
    EXPECT_EQ(owner.m_settings.m_cryptPassPhrase, CStringEncryptor::kDefaultPassPhrase);
    owner.m_settings.m_cryptPassPhrase = L"another phrase";
    EXPECT_NE(CString(crypt(L"DecryptString", cipher).bstrVal), L"plain text");
    EXPECT_EQ(CString(crypt(L"DecryptString", crypt(L"EncryptString", Variant(L"plain text"))).bstrVal), L"plain text");
    owner.m_settings.m_cryptPassPhrase = CStringEncryptor::kDefaultPassPhrase;
    // The dialogs' keys take a salt of their own, not the page sources' one.
    owner.m_settings.m_pageKeySalt = L"another salt";
    EXPECT_EQ(CString(crypt(L"DecryptString", cipher).bstrVal), L"plain text");
    owner.m_settings.m_dialogKeySalt = L"another salt";
    EXPECT_NE(CString(crypt(L"DecryptString", cipher).bstrVal), L"plain text");
    owner.m_settings.m_pageKeySalt = kDefaultPageKeySalt;
    owner.m_settings.m_dialogKeySalt = kDefaultDialogKeySalt;
    dialog.SetIdentity(L"Y", CControlHtmlDlg::kDefaultAccess);
    EXPECT_NE(CString(crypt(L"DecryptString", cipher).bstrVal), L"plain text");

    // Switched off, both give their input back, every unit of it.
    owner.m_plugins.enableCrypt = 0;
    Variant zero;
    zero.vt = VT_BSTR;
    zero.bstrVal = SysAllocStringLen(L"a\0b", 3);
    const Variant same = crypt(L"DecryptString", zero);
    ASSERT_EQ(SysStringLen(same.bstrVal), 3u);
    EXPECT_EQ(same.bstrVal[2], L'b');
}

class HtmlExternalWebContent : public HtmlExternalCalls {
protected:
    static void SetUpTestSuite() { s_port = download_server::Start(); }
    static void TearDownTestSuite() { download_server::Quit(s_port); }

    // Waits for the answer of call 'id' in frame "f"; what follows the id.
    CString AnswerOf(int32_t id)
    {
        return download_server::AnswerOf(id, [&] { return JournalOf(page.Get()); });
    }
    bool AnyRunning()
    {
        ScopedLock lock(dialog.m_downloaderLock);
        for (const auto& holder : dialog.m_downloaders)
            if (holder->m_downloader.IsRunning()) return true;
        return false;
    }

    static int s_port;
};
int HtmlExternalWebContent::s_port = 0;

TEST_F(HtmlExternalWebContent, BodiesComeBackAsBase64AndFinishedDownloadsAreDropped)
{
    ASSERT_NE(s_port, 0) << "the test server did not start";
    Variant first, second, third;
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/bytes/3"))}, first), S_OK);
    ASSERT_EQ(first.vt, VT_I4);
    EXPECT_EQ(AnswerOf(first.lVal), L"\"xn6B\");, f)");
    for (int tries = 0; tries < 2400 && AnyRunning(); ++tries) Sleep(25);
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/bytes/0"))}, second), S_OK);
    EXPECT_EQ(second.lVal, first.lVal + 1);
    EXPECT_EQ(dialog.m_downloaders.size(), 1u) << "the finished download was dropped";
    EXPECT_EQ(AnswerOf(second.lVal), L"\"\");, f)");
    // The dialog ends while a download still waits for its server.
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/stall"))}, third), S_OK);
}

// A site's page reads only its own origin, a redirect included, as its browser
// would let it; the program's pages read any site.
TEST_F(HtmlExternalWebContent, ASitesPageReadsOnlyItsOwnOrigin)
{
    ASSERT_NE(s_port, 0) << "the test server did not start";
    const int other = download_server::Start();  // another port: another origin
    ASSERT_NE(other, 0);
    const auto url = [](int port, const wchar_t* path) { return Variant(download_server::Url(port, path)); };
    dialog.OnLoadStart(download_server::Url(s_port, L"/page.html"));
    Variant own, refused, redirected;
    ASSERT_EQ(Call(L"GetWebContent", {url(s_port, L"/bytes/3")}, own), S_OK);
    EXPECT_EQ(AnswerOf(own.lVal), L"\"xn6B\");, f)");
    EXPECT_EQ(Call(L"GetWebContent", {url(other, L"/bytes/3")}, refused), E_ACCESSDENIED);
    EXPECT_EQ(refused.vt, VT_EMPTY);
    const CString away = L"/redirect?to=" + download_server::Url(other, L"/bytes/3");
    ASSERT_EQ(Call(L"GetWebContent", {url(s_port, away)}, redirected), S_OK);
    EXPECT_EQ(AnswerOf(redirected.lVal), FormatString(L"%d);, f)", int(E_ACCESSDENIED)));

    dialog.OnLoadStart(L"html:x");
    Variant any;
    ASSERT_EQ(Call(L"GetWebContent", {url(other, L"/bytes/3")}, any), S_OK);
    EXPECT_EQ(AnswerOf(any.lVal), L"\"xn6B\");, f)");
    download_server::Quit(other);
}

// A body reaches the page that asked for it: the program's page leaves, and
// the site shown when the body comes hears nothing of it.
TEST_F(HtmlExternalWebContent, TheBodyReachesOnlyThePageThatAskedForIt)
{
    ASSERT_NE(s_port, 0) << "the test server did not start";
    dialog.OnLoadStart(L"html:x");
    Variant held, own;
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/held"))}, held), S_OK);
    ASSERT_EQ(held.vt, VT_I4);
    dialog.OnLoadStart(download_server::Url(s_port, L"/page.html"));  // a link to a site
    download_server::Ask(s_port, "/release");
    for (int tries = 0; tries < 2400 && AnyRunning(); ++tries) Sleep(25);
    ASSERT_FALSE(AnyRunning());
    // The site's own call is answered, and is all it heard.
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/bytes/3"))}, own), S_OK);
    EXPECT_EQ(AnswerOf(own.lVal), L"\"xn6B\");, f)");
    const CString heldPrefix = FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d,", int(held.lVal));
    for (const CString& line : JournalOf(page.Get())) EXPECT_FALSE(StringStartsWith(line, heldPrefix)) << line;
}

} // namespace
