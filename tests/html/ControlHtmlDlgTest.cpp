// The HTML dialog: who its page acts as, navigation, the close sequence,
// downloads, device notifications and the item attach slots.
#include <dbt.h>
#include <shlwapi.h>

#include "HtmlDialogTesting.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

namespace {

TEST(HtmlDialogAccess, OriginsOfAddresses)
{
    const struct {
        const wchar_t* address;
        const wchar_t* origin;
    } cases[] = {
        // A folder of this machine other than the program's is an origin of its
        // own, its subfolders others; another machine is its own origin.
        {L"C:\\dir\\page.html", L"file:///c:/dir"},
        {L"C:\\Dir\\sub\\..\\other.html", L"file:///c:/dir"},
        {L"C:\\dir\\sub\\page.html", L"file:///c:/dir/sub"},
        {L"C:\\page.html", L"file:///c:"},
        {L"\\\\Server\\share\\page.html", L"file://server"},
        {L"file://server/share/page.html", L"file://server"},
        {L"file:////server/share/page.html", L"file://server"},
        {L"FILE://localhost/C:/dir/page.html", L"file:///c:/dir"},
        {L"file:///C:/dir/page.html", L"file:///c:/dir"},
        {L"file:///C:/dir%20two/page.html", L"file:///c:/dir two"},
        {L"file:///C:/dir/page.html?/../../x/#/y", L"file:///c:/dir"},
        {L"C:/dir%20two/page.html#/../../x/", L"file:///c:/dir two"},
        // The device forms open the path after their prefix: no one origin for them all.
        {L"\\\\?\\C:\\dir\\page.html", L"file:///c:/dir"},
        {L"\\\\.\\C:\\Dir\\sub\\page.html", L"file:///c:/dir/sub"},
        {L"//?/C:/dir/page.html", L"file:///c:/dir"},
        {L"file:////%3F/C:/dir/page.html", L"file:///c:/dir"},
        {L"\\\\?\\UNC\\Server\\share\\page.html", L"file://server"},
        {L"html:settings", L"local"},
        // Without a scheme the browser fetches an address from the web, unless
        // it names a file of the program's folder (below).
        {L"no-such-page.html", L"http://no-such-page.html"},
        {L"evil.example/p.html?q", L"http://evil.example"},
        {L"//evil.example/p.html", L"file://evil.example"},
        {L"http://127.0.0.1/x.html", L"local"},
        {L"HTTPS://Evil.Example:443/a?b", L"https://evil.example"},
        {L"http://user@host:8080/p", L"http://host:8080"},
        {L"http://127.0.0.1:8080/", L"http://127.0.0.1:8080"},
        {L"data:text/html,<p>", L"data:"},
        {L"about:blank", L""},
        {L"", L""},
    };
    for (const auto& test : cases) EXPECT_EQ(CControlHtmlDlg::OriginOf(test.address), CString(test.origin)) << test.address;

    // The test program is a file of its own folder; a step out of the folder is not.
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    const CString file = PathFindFileNameW(path);
    EXPECT_EQ(CControlHtmlDlg::OriginOf(file), CString(L"local"));
    EXPECT_EQ(CControlHtmlDlg::OriginOf(L"x/../" + file), CString(L"local"));
    EXPECT_NE(CControlHtmlDlg::OriginOf(L"../" + file), CString(L"local"));

    // By its full path too, in any form the browser reports; a step out of the
    // folder, or one hidden in a query or fragment, is not the program's.
    const CString folder = CCorvixMavrenDlg::GetProgramFolder();
    CString slashed = folder;
    slashed.Replace(L'\\', L'/');
    const CString drive = folder.Left(2);
    CString upper = folder;
    upper.MakeUpper();
    const struct {
        CString address;
        bool own;
    } paths[] = {
        {folder + L"\\index.html", true},
        {folder + L"\\pages\\a.html", true},
        {L"\\\\?\\" + folder + L"\\pages\\a.html", true},
        {L"\\\\?\\" + folder + L"\\..\\index.html", false},
        // "\\?\" is opened as written: a folder whose name is the program's with
        // trailing dots or spaces is another folder, and no ".." or '/' is resolved.
        {L"\\\\?\\" + folder + L".\\index.html", false},
        {L"\\\\?\\" + folder + L" \\index.html", false},
        {L"\\\\?\\" + folder + L"\\pages\\..\\index.html", false},
        {L"\\\\?\\" + folder + L"\\pages/../index.html", false},
        {L"\\\\?\\" + folder + L"\\pages.\\a.html", true},
        {L"//?/" + slashed + L"./index.html", false},
        {L"\\\\.\\" + folder + L"\\pages\\a.html", true},
        // "\\.\" is resolved as the file system resolves it: ".." climbs to the
        // device root above the drive, a folder's trailing dot goes.
        {L"\\\\.\\" + drive + L"\\..\\" + folder.Mid(3) + L"\\index.html", false},
        {L"\\\\.\\" + folder + L"\\pages\\..\\index.html", true},
        {L"\\\\.\\" + folder + L".\\index.html", true},
        {L"file:///" + slashed + L"/pages/a.html", true},
        {upper + L"\\PAGES\\A.HTML", true},
        {folder + L"/pages/../index.html", true},
        {folder + L"/../index.html", false},
        {L"file:///" + slashed + L"/pages/%2e%2e/index.html", true},
        {L"file:///" + slashed + L"/%2E%2E/index.html", false},
        {folder + L"\\..\\index.html", false},
        {folder + L"x\\index.html", false},
        {L"file:///" + drive + L"/elsewhere/x.html?/../.." + slashed.Mid(2) + L"/index.html", false},
        {L"file:///" + drive + L"/elsewhere/x.html#/../.." + slashed.Mid(2) + L"/index.html", false},
        {drive + L"index.html", false},  // relative to whatever folder the process is in
    };
    for (const auto& one : paths)
        EXPECT_EQ(CControlHtmlDlg::OriginOf(one.address) == L"local", one.own) << one.address;
    CString dotted = folder + L".";
    dotted.MakeLower();
    dotted.Replace(L'\\', L'/');
    EXPECT_EQ(CControlHtmlDlg::OriginOf(L"\\\\?\\" + folder + L".\\index.html"), L"file:///" + dotted);
}

CString Describe(CControlHtmlDlg& dialog)
{
    const CHtmlAccess access = dialog.GetAccess();
    return FormatString(L"%u %s", access.level, access.identity);
}

TEST(HtmlDialogAccess, APageOfAnotherOriginActsAsAWebPageUntilItsOwnComesBack)
{
    CTestHtmlDlg shell;
    shell.SetPage(CCorvixMavrenDlg::GetProgramFolder() + L"\\index.html");
    EXPECT_EQ(Describe(shell), CString(L"255 "));
    shell.OnLoadStart(L"https://evil.example/landing");
    EXPECT_EQ(Describe(shell), CString(L"10 https://evil.example"));
    shell.OnLoadStart(L"about:blank");
    EXPECT_EQ(Describe(shell), CString(L"10 https://evil.example"));

    // A window the foreign page opens acts as that page does, whatever it loads;
    // given or led to the program's own address it is not the user's own page there.
    CTestHtmlDlg popup;
    shell.CopyAccessTo(popup);
    EXPECT_EQ(Describe(popup), CString(L"10 https://evil.example"));
    popup.SetPage(L"html:x");
    EXPECT_EQ(Describe(popup), CString(L"10 null"));
    for (const wchar_t* own : {L"html:x", L"http://127.0.0.1/x.html"}) {
        popup.OnLoadStart(own);
        EXPECT_EQ(Describe(popup), CString(L"10 null")) << own;
    }
    popup.OnLoadStart(L"https://evil.example/again");
    EXPECT_EQ(Describe(popup), CString(L"10 https://evil.example"));

    shell.OnLoadStart(L"html:x");
    EXPECT_EQ(Describe(shell), CString(L"255 "));
    // A page on another machine, or in another folder of this one, is not the
    // program's own: a site that leads there gains nothing.
    for (const wchar_t* elsewhere : {L"file://server/share/page.html", L"file:///C:/Users/u/Downloads/x.html"}) {
        shell.OnLoadStart(L"https://evil.example/landing");
        shell.OnLoadStart(elsewhere);
        EXPECT_EQ(Describe(shell), L"10 " + CControlHtmlDlg::OriginOf(elsewhere)) << elsewhere;
        EXPECT_NE(CControlHtmlDlg::OriginOf(elsewhere), CString(L"local")) << elsewhere;
    }
    shell.OnLoadStart(L"html:x");
    EXPECT_EQ(Describe(shell), CString(L"255 "));

    // The shell's own popup that is given a site is that site, before the
    // browser reports the page and after.
    CTestHtmlDlg web;
    shell.CopyAccessTo(web);
    EXPECT_EQ(Describe(web), CString(L"255 "));
    web.SetPage(L"https://x.example/");
    EXPECT_EQ(Describe(web), CString(L"10 https://x.example"));
    web.OnLoadStart(L"https://x.example/");
    EXPECT_EQ(Describe(web), CString(L"10 https://x.example"));
    // A page of a scheme alone names no site: it is nobody in particular.
    for (const wchar_t* schemeOnly : {L"data:text/html,<p>x</p>", L"javascript:void(0)"}) {
        web.OnLoadStart(schemeOnly);
        EXPECT_EQ(Describe(web), CString(L"10 null")) << schemeOnly;
        shell.OnLoadStart(schemeOnly);
        EXPECT_EQ(Describe(shell), CString(L"10 null")) << schemeOnly;
    }
}

// A dialog opened for a caller below full access acts as the caller only on
// the program's own pages and the caller's origin: any other page it is given
// is that page's origin from the first on, and so is its child dialog's.
TEST(HtmlDialogAccess, ADialogForACallerActsAsItOnlyOnItsOwnPages)
{
    const struct {
        const wchar_t* identity;
        const wchar_t* page;
        const wchar_t* acts;
    } cases[] = {
        {L"local", L"<p>d</p>", L"10 local"},
        {L"local", L"html:item", L"10 local"},
        {L"local", L"https://login.example/oauth", L"10 https://login.example"},
        {L"local", L"data:text/html,<p>d</p>", L"10 null"},
        {L"https://site.example", L"https://site.example/p.html", L"10 https://site.example"},
        {L"https://site.example", L"<p>d</p>", L"10 https://site.example"},
        {L"https://site.example", L"https://other.example/", L"10 https://other.example"},
        {L"null", L"https://site.example/", L"10 https://site.example"},
    };
    for (const auto& c : cases) {
        CTestHtmlDlg dialog;
        dialog.ActForCaller(c.identity, CControlHtmlDlg::kForeignAccess);
        dialog.SetLevelCap(CControlHtmlDlg::kForeignAccess);
        dialog.SetPage(c.page);
        EXPECT_EQ(Describe(dialog), CString(c.acts)) << c.identity << " " << c.page;
        dialog.OnLoadStart(c.page[0] == L'<' ? L"http://127.0.0.1/" : c.page);
        EXPECT_EQ(Describe(dialog), CString(c.acts)) << c.identity << " " << c.page << " loaded";
    }

    // The widget's own dialog opens a child on a site: the child is the site.
    CTestHtmlDlg widget;
    widget.ActForCaller(L"local", CControlHtmlDlg::kForeignAccess);
    widget.SetLevelCap(CControlHtmlDlg::kForeignAccess);
    widget.SetPage(L"<p>w</p>");
    for (const auto& [page, acts] : {std::pair{L"https://login.example/oauth", L"10 https://login.example"},
                                     std::pair{L"<p>c</p>", L"10 local"}}) {
        CTestHtmlDlg child;
        widget.CopyAccessTo(child);
        child.SetPage(page);
        EXPECT_EQ(Describe(child), CString(acts)) << page;
    }
}

// A dialog made for a caller of its own: led to the program's address, a
// site's dialog or the dialog of content a lower caller stored acts as nobody in
// particular; a dialog of the user's own inline widget keeps the program's
// origin there.
TEST(HtmlDialogAccess, OnlyADialogOfTheUsersOwnIsTheProgramsOwnOriginAtItsAddress)
{
    const struct {
        const wchar_t* identity;
        const wchar_t* page;
        const wchar_t* atOwnAddress;
    } cases[] = {
        {L"https://site.example", L"https://site.example/p.html", L"10 null"},
        {L"file:///c:/users/u/pages", L"file:///C:/Users/u/pages/p.html", L"10 null"},
        {L"null", L"https://site.example/p.html", L"10 null"},
        {L"local", L"https://site.example/p.html", L"10 local"},
    };
    for (const auto& c : cases) {
        CTestHtmlDlg dialog;
        dialog.SetIdentity(c.identity, CControlHtmlDlg::kForeignAccess);
        dialog.SetLevelCap(CControlHtmlDlg::kForeignAccess);
        dialog.SetPage(c.page);
        dialog.OnLoadStart(L"http://127.0.0.1/x.html");
        EXPECT_EQ(Describe(dialog), CString(c.atOwnAddress)) << c.identity;
        CTestHtmlDlg opened;
        dialog.CopyAccessTo(opened);
        EXPECT_EQ(Describe(opened), CString(c.atOwnAddress)) << c.identity;
    }
}

TEST(HtmlDialogAccess, IdentityLevelAndCap)
{
    CTestHtmlDlg plugin;
    plugin.SetIdentity(L"ctx", CControlHtmlDlg::kDefaultAccess);
    EXPECT_EQ(Describe(plugin), CString(L"20 ctx"));

    // A dialog a level-10 caller opened, and the blank window it opens.
    CTestHtmlDlg dialog;
    dialog.SetLevelCap(10);
    dialog.SetPage(L"html:item");
    EXPECT_EQ(Describe(dialog), CString(L"10 "));
    CTestHtmlDlg blank;
    dialog.CopyAccessTo(blank);
    blank.OnLoadStart(L"about:blank");
    EXPECT_EQ(Describe(blank), CString(L"10 "));
}

class HtmlDialog : public StandinTest {};

TEST_F(HtmlDialog, NavigationForms)
{
    CTestHtmlDlg dialog;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    const ComPtr<IStandinControl> browser = FindStandin(L"browser");
    const struct {
        const wchar_t* page;
        const wchar_t* line;
    } cases[] = {
        {L"C:\\dir\\a b.html", L"LoadUrl(C:/dir/a%20b.html)"},
        {L"\\\\server\\p.html", L"LoadUrl(//server/p.html)"},
        {L"html:page", L"LoadUrl(html:page)"},
        {L"<p>x</p>", L"LoadHtml(http://127.0.0.1/, <p>x</p>)"},
    };
    for (const auto& test : cases) {
        browser->ClearJournal();
        dialog.SetPage(test.page);
        dialog.Navigate(0);
        EXPECT_TRUE(JournalHas(browser.Get(), test.line)) << test.page;
    }
    dialog.SetPage(L"<p>y</p>", L"http://base/");
    browser->ClearJournal();
    dialog.Navigate(0);
    EXPECT_TRUE(JournalHas(browser.Get(), L"LoadHtml(http://base/, <p>y</p>)"));

    // A load that fails does not keep the caller waiting.
    ScriptStandin(browser.Get(), L"hr:LoadHtml", L"0x80004005");
    const DWORD start = GetTickCount();
    EXPECT_EQ(dialog.Navigate(5000), E_FAIL);
    EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST_F(HtmlDialog, TheCloseSequenceTellsThePageAndTheOpenerAndEndsTheShell)
{
    CTestHtmlDlg opener, child;
    ASSERT_TRUE(opener.Create(CControlHtmlDlg::kTemplateId));
    const ComPtr<IStandinControl> openerPage = FindStandin(L"browser");
    ASSERT_TRUE(child.Create(CControlHtmlDlg::kTemplateId));
    const ComPtr<IStandinControl> childPage = FindStandin(L"browser");
    child.m_opener = &opener;
    child.m_openerFrame = BStr(L"frame1");
    child.m_windowName = L"a'b";
    opener.m_childWindows[L"a'b"] = &child;
    child.ShowWindow(SW_SHOW);
    child.FireClose();
    EXPECT_TRUE(JournalHas(childPage.Get(), L"ExecuteScript(OnClose();)"));
    EXPECT_TRUE(JournalHas(openerPage.Get(), L"ExecuteScriptInFrame(OnCloseWindow('a\\'b');, frame1)"));
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_EQ(child.m_stopDraining, 1);

    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    opener.m_shell = 1;
    opener.FireClose();  // its page may ignore "OnClose();"
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    opener.m_childWindows.clear();  // the opener owns what it lists; this child is the test's
}

TEST_F(HtmlDialog, DownloadsFollowThePagesSettings)
{
    CTestHtmlDlg dialog;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    const ComPtr<IStandinControl> browser = FindStandin(L"browser");
    browser->ClearJournal();  // activation is told to the page as the window opens
    Variant target;
    EXPECT_EQ(FireStandin(browser.Get(), L"DownloadBegin", {Variant(int32_t(1)), Variant(L"http://h/f"),
                                                            Variant(L"C:\\t\\f.zip")}, &target), S_FALSE);
    EXPECT_STREQ(target.bstrVal, L"C:\\t\\f.zip");
    for (const CString& line : JournalOf(browser.Get())) EXPECT_EQ(line.Find(L"ExecuteScript"), -1) << line.GetString();

    dialog.m_downloads.SetDetails(L"D:\\downloads\\", 0, 1);
    const struct {
        const wchar_t* suggested;
        const wchar_t* kept;
    } cases[] = {
        {L"C:\\t\\f.zip", L"D:\\downloads\\f.zip"},
        {L"C:\\t/..", L"C:\\t/.."},
        {L"C:\\t\\a:b", L"C:\\t\\a:b"},
    };
    int32_t id = 2;
    for (const auto& test : cases) {
        Variant kept;
        EXPECT_EQ(FireStandin(browser.Get(), L"DownloadBegin", {Variant(id++), Variant(L"http://h/f"),
                                                                Variant(test.suggested)}, &kept), S_OK);
        EXPECT_STREQ(kept.bstrVal, test.kept);
    }
    EXPECT_TRUE(dialog.CancelDownload(2));
    EXPECT_FALSE(dialog.CancelDownload(99));
    EXPECT_EQ(FireStandin(browser.Get(), L"DownloadUpdate", {Variant(int32_t(2))}), S_FALSE);
    EXPECT_FALSE(dialog.CancelDownload(2));
}

TEST_F(HtmlDialog, DeviceChangesOfInterfacesReachTheSubscribedFrames)
{
    CTestHtmlDlg dialog;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    const ComPtr<IStandinControl> browser = FindStandin(L"browser");
    dialog.m_deviceSubscribers = {L"f1"};
    dialog.m_deviceNotification = HDEVNOTIFY(LONG_PTR(1));
    DEV_BROADCAST_HDR volume{sizeof(volume), DBT_DEVTYP_VOLUME, 0};
    browser->ClearJournal();
    dialog.SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, LPARAM(&volume));
    EXPECT_TRUE(JournalOf(browser.Get()).empty());

    DEV_BROADCAST_DEVICEINTERFACE_W device{};
    device.dbcc_size = sizeof(device);
    device.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    device.dbcc_classguid = GUID{0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    device.dbcc_name[0] = L'n';
    dialog.SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, LPARAM(&device));
    EXPECT_TRUE(JournalHas(browser.Get(),
                           L"ExecuteScriptInFrame(OnDeviceChange(\"{65E8773D-8F56-11D0-A3B9-00A0C9223196}\", \"n\");, f1)"));
    dialog.m_deviceNotification = nullptr;
}

TEST(HtmlDialogItems, TheUpdateLockIsRaisedWhileASlotIsWantedAndHolds)
{
    ComPtr<CVideoItem> first, second;
    ASSERT_EQ(CreateVideoItem(first), S_OK);
    ASSERT_EQ(CreateVideoItem(second), S_OK);
    {
        CTestHtmlDlg dialog;
        CItemAttachSlot& slot = dialog.m_slots[0];
        slot.Attach(first.Get());
        EXPECT_EQ(first->m_updateLock, 0);
        slot.SetWanted(true);
        EXPECT_EQ(first->m_updateLock, 1);
        slot.SetWanted(true);
        EXPECT_EQ(first->m_updateLock, 1);
        slot.Attach(second.Get());  // the count moves with the item
        EXPECT_EQ(first->m_updateLock, 0);
        EXPECT_EQ(second->m_updateLock, 1);
        EXPECT_EQ(slot.GetObject().Get(), second.Get());
        dialog.m_slots[1].Attach(first.Get());
        EXPECT_EQ(first->m_updateLock, 0);  // not wanted
    }
    EXPECT_EQ(second->m_updateLock, 0);  // destruction lets go
    first->AddRef();
    EXPECT_EQ(first->Release(), 1u);  // only the test's reference is left
}

} // namespace
