// What a web-page source's page gets from HTML dialogs: a dialog it asks the
// main window for acts as that page, and the keys of dialogs and page sources
// are salted apart.
#include <memory>

#include "HtmlDialogTesting.h"
#include "app/GlobalScriptContext.h"
#include "common/TestFiles.h"
#include "core/PageOrigin.h"
#include "core/StringHelpers.h"
#include "sources/PageCaller.h"
#include "sources/SourceBridgeCalls.h"
#include "sources/SourceWorld.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSourcePlugin.h"

namespace {

// The source's plug-in, asked for any name: notes who the caller on the thread
// is, as a dialog opened there would act.
class CallerJournal : public CVideoSourcePlugin {
public:
    explicit CallerJournal(std::vector<CString>& seen) : m_seen(seen) {}
    HRESULT CallProperty(const wchar_t*, CString&, bool) override
    {
        UINT level = 255;
        CString identity;
        CPageCallerScope::LimitToCaller(level, identity);
        m_seen.push_back(FormatString(L"%u %s", level, identity));
        return S_OK;
    }

private:
    std::vector<CString>& m_seen;
};

class PageDialogs : public StandinTest {
protected:
    void SetUp() override { ASSERT_TRUE(world.OwnWindowAndEngine()); }
    void TearDown() override
    {
        world.source->Disconnect();
        StandinTest::TearDown();
    }
    // Connects the source as a page of that address, stored by a caller of 'level'.
    HRESULT Open(const wchar_t* address, int level = 255)
    {
        world.source->m_type = kSourceWebPage;
        world.source->m_item = address;
        world.source->NotePathStoredAt(level);
        return world.source->Connect();
    }
    // Connects the page at 'address' with the world's item attached to it, then
    // the page asks for a dialog by the control surface and by its item's
    // command; the dialogs that open.
    std::vector<OpenedDialog> PageOpensDialogs(const wchar_t* address, int level, const CString& file)
    {
        EXPECT_EQ(Open(address, level), S_OK);
        CString item;
        FormatGuid(item, world.item->m_id);
        Call(L"AttachVideoItem1", {Variant(item)});
        while (world.dlg.RunNextEvent()) {
        }  // the load and the attach
        Call(L"AppCallFunc", {Variant(L"newdialog"), Variant(L"<p>d</p>")});
        Call(L"SetLocalProperty1", {Variant(L"NewDialog"), Variant(L"<p>d</p>")});
        EXPECT_TRUE(world.dlg.RunNextEvent());  // the page's two calls; each queues its dialog, unless refused
        EXPECT_TRUE(world.dlg.RunNextEvent());
        std::vector<OpenedDialog> opened = RunQueuedDialogs(world.dlg, file);
        world.source->Disconnect();
        return opened;
    }
    // The page calls 'name' with text arguments; the reply.
    Variant Call(const wchar_t* name, std::vector<Variant> arguments, HRESULT expected = S_OK)
    {
        Variant reply;
        EXPECT_EQ(world.source->m_pageCallback->OnExternalCall(BStr(name), arguments.data(), LONG(arguments.size()),
                                                                BStr(L"f1"), 0, reply.Put()),
                  expected)
            << name;
        return reply;
    }
    // The plain text the file of the test holds, for "GetFileContent".
    CString SecretFile()
    {
        const CString file = folder.File(L"secret.txt");
        WriteFileBytes(file, "abc");
        return file;
    }

    ScratchFolder folder;
    SourceWorld world;
};

// A dialog a page asks the main window for, by the control surface or by an
// item's command, acts as that page: under its origin and at its level, not as
// the program's own (which reads any file). The program's own call opens the
// program's own dialog, unless it gives the dialog a site: that is the site.
TEST_F(PageDialogs, ADialogAPageOpensActsAsThatPage)
{
    const CString file = SecretFile();
    const std::vector<OpenedDialog> pages = PageOpensDialogs(L"http://h/p.html", 255, file);
    ASSERT_EQ(pages.size(), 2u);
    for (const OpenedDialog& opened : pages) {
        EXPECT_EQ(opened.access.identity, L"http://h");
        EXPECT_EQ(opened.access.level, 10u);
        EXPECT_TRUE(FAILED(opened.fileContent));
    }

    const struct {
        const wchar_t* page;
        const wchar_t* identity;
        UINT level;
    } programs[] = {{L"<p>d</p>", L"", 255}, {L"https://login.example/oauth", L"https://login.example", 10}};
    for (const auto& program : programs) {
        ASSERT_EQ(world.dlg.Call(L"newdialog", program.page, 255), S_OK);
        const std::vector<OpenedDialog> own = RunQueuedDialogs(world.dlg, file);
        ASSERT_EQ(own.size(), 1u) << program.page;
        EXPECT_EQ(own[0].access.identity, program.identity) << program.page;
        EXPECT_EQ(own[0].access.level, program.level) << program.page;
        EXPECT_EQ(SUCCEEDED(own[0].fileContent), program.level == 255) << program.page;
    }
}

// A page's call that comes before the browser has reported any page still
// opens a dialog as that page (the one its source loads), never as the
// program's own.
TEST_F(PageDialogs, ADialogAPageOpensBeforeItsFirstReportIsNotTheProgramsOwn)
{
    const CString file = SecretFile();
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    while (world.dlg.RunNextEvent()) {
    }  // the load
    ComPtr<CVideoItemCefBrowserCB> unreported;  // a callback the browser has told nothing yet
    ASSERT_EQ(CVideoItemCefBrowserCB::Create(world.source.Get(), unreported), S_OK);
    ASSERT_EQ(unreported->ShownOrigin(), L"");
    Variant arguments[] = {Variant(L"newdialog"), Variant(L"<p>d</p>")}, reply;
    ASSERT_EQ(unreported->OnExternalCall(BStr(L"AppCallFunc"), arguments, 2, BStr(L"f1"), 0, reply.Put()), S_OK);
    ASSERT_TRUE(world.dlg.RunNextEvent());  // the call queues its dialog
    const std::vector<OpenedDialog> opened = RunQueuedDialogs(world.dlg, file);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].access.identity, L"http://h");
    EXPECT_EQ(opened[0].access.level, 10u);
    EXPECT_TRUE(FAILED(opened[0].fileContent));
    unreported->Detach();
}

// A page without an origin (its own inline content with no base or a blank
// one) is nobody in particular: a dialog it opens acts at its
// level under an identity that no origin has, which holds no grant (not even
// one a user gave a list of that name) and is not the program's own. It reads
// no file and cannot decipher what the program's own dialogs enciphered.
TEST_F(PageDialogs, ADialogAPageWithoutAnOriginOpensIsNotTheProgramsOwn)
{
    const CString file = SecretFile();
    ComPtr<CGlobalScriptContext> named;
    ASSERT_EQ(world.dlg.GetScriptDllContext(named, kNoOriginIdentity, true), S_OK);
    named->SetPageText(L"<p>x</p>");  // what a list's grant is made for
    ASSERT_EQ(world.dlg.SetProperty(FormatString(L"globalscriptdlldogrant:%s", kNoOriginIdentity), L"1", 255), S_OK);

    CTestHtmlDlg own(&world.dlg);
    ASSERT_TRUE(own.Create(CControlHtmlDlg::kTemplateId));
    Variant plain(L"secret"), cipher;
    ASSERT_EQ(own.OnExternalCall(L"EncryptString", &plain, 1, BStr(L"f"), 1, cipher.Put()), S_OK);

    for (const wchar_t* address : {L"htmlurl:about:blank*<p>x</p>", L"htmlurl:*<p>x</p>"}) {
        const std::vector<OpenedDialog> opened = PageOpensDialogs(address, 10, file);
        ASSERT_EQ(opened.size(), 2u) << address;
        for (const OpenedDialog& dialog : opened) {
            EXPECT_EQ(dialog.access.identity, kNoOriginIdentity) << address;
            EXPECT_EQ(dialog.access.level, 10u) << address;
            EXPECT_TRUE(FAILED(dialog.fileContent)) << address;
        }
    }
    // A page of a scheme alone ("data:") has no origin either: its dialogs
    // would otherwise share the scheme's name with every other such page.
    ASSERT_EQ(Open(L"https://site.example/p.html", 10), S_OK);
    while (world.dlg.RunNextEvent()) {
    }  // the load
    world.source->m_pageCallback->OnLoadStart(BStr(L"data:text/html,<p>x</p>"));
    Call(L"AppCallFunc", {Variant(L"newdialog"), Variant(L"<p>d</p>")});
    ASSERT_TRUE(world.dlg.RunNextEvent());
    const std::vector<OpenedDialog> schemeOnly = RunQueuedDialogs(world.dlg, file);
    ASSERT_EQ(schemeOnly.size(), 1u);
    EXPECT_EQ(schemeOnly[0].access.identity, kNoOriginIdentity);
    world.source->Disconnect();
    // What the dialog's key deciphers: checked on a dialog under that identity.
    CTestHtmlDlg originless(&world.dlg);
    originless.SetIdentity(kNoOriginIdentity, 10);
    ASSERT_TRUE(originless.Create(CControlHtmlDlg::kTemplateId));
    Variant deciphered;
    ASSERT_EQ(originless.OnExternalCall(L"DecryptString", &cipher, 1, BStr(L"f"), 1, deciphered.Put()), S_OK);
    EXPECT_NE(deciphered.ToString(), L"secret");
    Variant check;
    EXPECT_TRUE(FAILED(originless.OnExternalCall(L"CheckDllGrant", nullptr, 0, BStr(L"f"), 1, check.Put())));
    originless.DestroyWindow();
    own.DestroyWindow();
}

// What a caller below full access stores at the program's address (inline
// HTML, the local base address) is not the user's own page: the dialogs its
// page opens, before the browser reports the page and after, act as nobody in
// particular, never under the name the user's own inline widgets share. The
// same content the user stored at full access keeps that name, so a widget's
// dialog still reaches what it stored there.
TEST_F(PageDialogs, ContentALowerCallerStoredAtTheProgramsAddressIsNotTheUsersOwn)
{
    const CString file = SecretFile();
    const struct {
        int level;
        const wchar_t* identity;
    } stores[] = {{10, kNoOriginIdentity}, {255, kLocalPageOrigin}};
    for (const auto& store : stores) {
        for (const wchar_t* content :
             {L"<p>w</p>", L"htmlurl:http://127.0.0.1/*<p>w</p>", L"http://127.0.0.1/w.html"}) {
            const CString sample = FormatString(L"%s at %d", content, store.level);
            const std::vector<OpenedDialog> opened = PageOpensDialogs(content, store.level, file);
            ASSERT_EQ(opened.size(), 2u) << sample;
            for (const OpenedDialog& dialog : opened) {
                EXPECT_EQ(dialog.access.identity, store.identity) << sample;
                EXPECT_EQ(dialog.access.level, 10u) << sample;
                EXPECT_TRUE(FAILED(dialog.fileContent)) << sample;
            }
        }
        // A call made before the browser reported the page.
        ComPtr<CVideoItemCefBrowserCB> unreported;
        ASSERT_EQ(CVideoItemCefBrowserCB::Create(world.source.Get(), unreported), S_OK);
        Variant arguments[] = {Variant(L"newdialog"), Variant(L"<p>d</p>")}, reply;
        ASSERT_EQ(unreported->OnExternalCall(BStr(L"AppCallFunc"), arguments, 2, BStr(L"f1"), 0, reply.Put()), S_OK);
        ASSERT_TRUE(world.dlg.RunNextEvent());
        const std::vector<OpenedDialog> early = RunQueuedDialogs(world.dlg, file);
        ASSERT_EQ(early.size(), 1u) << store.level;
        EXPECT_EQ(early[0].access.identity, store.identity) << store.level;
        unreported->Detach();
    }
}

// A site the user's own inline widget opens in a dialog (a login, a chat) is
// that site from its first page on, at a foreign page's level: it reads none of
// the widget's stored values and texts. The widget's own page in a dialog
// still acts as the widget.
TEST_F(PageDialogs, ASiteTheUsersWidgetOpensInADialogIsThatSite)
{
    const CString file = SecretFile();
    ASSERT_EQ(Open(L"<p>w</p>", 255), S_OK);
    while (world.dlg.RunNextEvent()) {
    }  // the load
    Call(L"AppCallFunc", {Variant(L"newdialog"), Variant(L"https://login.example/oauth")});
    Call(L"AppCallFunc", {Variant(L"newdialog"), Variant(L"<p>own</p>")});
    ASSERT_TRUE(world.dlg.RunNextEvent());  // each call queues its dialog
    ASSERT_TRUE(world.dlg.RunNextEvent());
    const std::vector<OpenedDialog> opened = RunQueuedDialogs(world.dlg, file);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].access.identity, L"https://login.example");
    EXPECT_EQ(opened[1].access.identity, kLocalPageOrigin);
    for (const OpenedDialog& dialog : opened) {
        EXPECT_EQ(dialog.access.level, 10u);
        EXPECT_TRUE(FAILED(dialog.fileContent));
    }
}

// The page bridge of an embedded browser calls the source as its content,
// under the same rule: content a lower caller stored at the program's address
// is nobody in particular. The web-browser control's content is the page it
// shows once it shows one with an origin.
TEST_F(PageDialogs, TheBridgesContentCallsAreNotTheUsersOwnForContentALowerCallerStored)
{
    std::vector<CString> seen;
    world.source->m_plugin = std::make_unique<CallerJournal>(seen);
    world.source->m_type = kSourceWebPage;
    const struct {
        const wchar_t* content;
        int level;
        const wchar_t* caller;
    } cases[] = {
        {L"<p>w</p>", 10, L"10 null"},
        {L"http://127.0.0.1/w.html", 10, L"10 null"},
        {L"https://site.example/w.html", 10, L"10 https://site.example"},
        {L"<p>w</p>", 255, L"10 local"},
        {L"data:text/html,<p>w</p>", 255, L"10 null"},
    };
    for (const auto& c : cases) {
        world.source->m_item = c.content;
        world.source->NotePathStoredAt(c.level);
        seen.clear();
        CString value;
        EXPECT_EQ(source_bridge::GetLocalProperty(*world.source, L"who", value), S_OK) << c.content;
        EXPECT_EQ(source_bridge::SetLocalProperty(*world.source, L"who", L"1"), S_OK) << c.content;
        EXPECT_EQ(seen, (std::vector<CString>{c.caller, c.caller})) << c.content << " at " << c.level;
    }

    // Through the web-browser control the content is the page the control
    // shows: a site the user's own inline page led it to is that site.
    world.source->m_plugin.reset();
    world.source->m_browserType = 1;
    ASSERT_EQ(Open(L"<p>w</p>", 255), S_OK);
    world.source->m_plugin = std::make_unique<CallerJournal>(seen);
    const ComPtr<IStandinControl> control = ControlOf(world.source->m_webBrowser.Get());
    ASSERT_TRUE(control);
    const struct {
        const wchar_t* shown;
        const wchar_t* caller;
    } shown[] = {{L"about:blank", L"10 local"}, {L"https://site.example/x.html", L"10 https://site.example"}};
    for (const auto& s : shown) {
        ScriptStandin(control.Get(), L"location", s.shown);
        seen.clear();
        EXPECT_EQ(source_bridge::SetLocalProperty(*world.source, L"who", L"1"), S_OK) << s.shown;
        EXPECT_EQ(seen, (std::vector<CString>{s.caller})) << s.shown;
    }
    world.source->m_plugin.reset();
}

// The function black list's entries for the control surface's dialog commands
// hold the item's commands of the same names: a page's own item opens nothing
// that the page's own "newdialog" may not.
TEST_F(PageDialogs, TheFunctionBlackListHoldsThePagesItemCommand)
{
    const CString file = SecretFile();
    world.dlg.SetBlackLists(nullptr, nullptr, nullptr, L"newdialog|newautodialog");
    EXPECT_TRUE(PageOpensDialogs(L"http://h/p.html", 10, file).empty());
    CString page = L"<p>d</p>";
    for (const wchar_t* command : {L"NewDialog", L"NewAutoDialog"})
        EXPECT_EQ(world.item->PropertyCall(command, page, 0, 255), E_ACCESSDENIED) << command;
    int queued = 0;
    while (world.dlg.PopEvent()) ++queued;
    EXPECT_EQ(queued, 0);

    world.dlg.SetBlackLists(nullptr, nullptr, nullptr, L"");
    EXPECT_EQ(PageOpensDialogs(L"http://h/p.html", 10, file).size(), 2u);
}

// A page source pointed at a site's bare origin reads nothing that site's page
// enciphered in a dialog; each reads its own texts.
TEST_F(PageDialogs, APageSourceReadsNoTextASitesPageEncipheredInADialog)
{
    CTestHtmlDlg dialog(&world.dlg);
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    dialog.OnLoadStart(L"https://site.example/page.html");
    ASSERT_EQ(dialog.GetAccess().identity, L"https://site.example");
    const auto crypt = [](ICefBrowserCB* callback, const wchar_t* name, const CString& text) {
        Variant argument(text), reply;
        EXPECT_EQ(callback->OnExternalCall(BStr(name), &argument, 1, BStr(L"f"), 0, reply.Put()), S_OK) << name;
        return reply.ToString();
    };
    const CString inDialog = crypt(dialog.Callback(), L"EncryptString", L"secret");
    ASSERT_EQ(crypt(dialog.Callback(), L"DecryptString", inDialog), L"secret");

    ASSERT_EQ(Open(L"https://site.example"), S_OK);
    ICefBrowserCB* page = world.source->m_pageCallback.Get();
    EXPECT_NE(crypt(page, L"DecryptString", inDialog), L"secret");
    EXPECT_EQ(crypt(page, L"DecryptString", crypt(page, L"EncryptString", L"secret")), L"secret");
    dialog.DestroyWindow();
}

} // namespace
