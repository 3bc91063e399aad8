// Web-page sources: set-up from the source path, the page's calls (answered at
// once or queued to the UI thread and answered in the calling frame), its
// downloads, grants and content calls.
#include <vector>

#include <algorithm>

#include "app/GlobalScriptContext.h"
#include "common/TestFiles.h"
#include "html/DownloadServer.h"
#include "html/HtmlDialogHelpers.h"
#include "interfaces/BrowserHost.h"
#include "model/SourceGrantXml.h"
#include "core/StringHelpers.h"
#include "scenes/PropertyTable.h"
#include "scenes/TestSubscriber.h"
#include "sources/SourceWorld.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "platform/Variant.h"

namespace {

// A page in the program's folder: as a caller stores it, and as the browser
// reports it.
CString OwnPath(const wchar_t* name) { return CCorvixMavrenDlg::GetProgramFolder() + L"\\p\\" + name; }
CString OwnUrl(const wchar_t* name)
{
    CString address = L"file:///" + OwnPath(name);
    address.Replace(L'\\', L'/');
    return address;
}

class PageSource : public StandinTest {
protected:
    void SetUp() override { ASSERT_TRUE(world.OwnWindowAndEngine()); }
    void TearDown() override
    {
        world.source->Disconnect();
        StandinTest::TearDown();
    }

    // Connects the source as a page of that path (a path change disconnects
    // first). A new path is the program's; the same path keeps who stored it.
    HRESULT Open(const wchar_t* path)
    {
        world.source->Disconnect();
        world.source->m_type = kSourceWebPage;
        if (world.source->m_item != path) {
            world.source->m_item = path;
            world.source->NotePathStoredAt(kDllGrantLevel);
        }
        return world.source->Connect();
    }
    // The same, shown through the web-browser control.
    HRESULT OpenInControl(const wchar_t* path)
    {
        world.source->m_browserType = 1;
        return Open(path);
    }
    ComPtr<IStandinControl> Browser() const { return ControlOf(world.source->m_pageBrowser.Get()); }
    ComPtr<IStandinControl> Control() const { return ControlOf(world.source->m_webBrowser.Get()); }
    std::vector<CString> Journal() const { return JournalOf(Browser()); }
    // Lines of the page's journal that begin with 'prefix'.
    std::vector<CString> Lines(const wchar_t* prefix) const
    {
        std::vector<CString> found;
        for (const CString& line : Journal())
            if (line.Find(prefix) == 0) found.push_back(line);
        return found;
    }

    // The page calls 'name' from frame "f1" with text arguments (null: a null VARIANT).
    HRESULT Call(const wchar_t* name, std::vector<Variant> arguments, Variant* result = nullptr)
    {
        return CallFrom(*world.source, name, std::move(arguments), result);
    }
    // The same from the page of another source.
    static HRESULT CallFrom(CVideoSource& source, const wchar_t* name, std::vector<Variant> arguments,
                            Variant* result = nullptr)
    {
        Variant ignored;
        return source.m_pageCallback->OnExternalCall(BStr(name), arguments.data(), LONG(arguments.size()),
                                                     BStr(L"f1"), 0, result ? result : &ignored);
    }
    // The browser reports that the page now shows 'address'.
    void Navigated(const wchar_t* address) { Navigated(Browser(), address); }
    static void Navigated(const ComPtr<IStandinControl>& browser, const wchar_t* address)
    {
        Variant arguments[] = {Variant(address)};
        browser->Fire(BStr(L"LoadStart"), 1, arguments, nullptr);
    }
    static CString ItemIdOf(const CVideoItem& item)
    {
        CString id;
        FormatGuid(id, item.m_id);
        return id;
    }
    // Runs what the page queued, as the main window's procedure would; then the
    // application events.
    void RunQueued()
    {
        while (world.dlg.RunNextEvent()) {
        }
        MSG message;
        while (PeekMessageW(&message, world.dlg.m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    void Grant() { world.source->m_dllGranted = true; }
    // The browser reports that the page 'browser' shows loaded at 'address';
    // then what that brought runs. The scripts the page ran.
    std::vector<CString> Loaded(const ComPtr<IStandinControl>& browser, const wchar_t* address)
    {
        RunQueued();  // what earlier loads brought
        browser->ClearJournal();
        Variant arguments[] = {Variant(address), Variant(int32_t(200))};
        browser->Fire(BStr(L"LoadStart"), 1, arguments, nullptr);
        browser->Fire(BStr(L"LoadEnd"), 2, arguments, nullptr);
        RunQueued();
        std::vector<CString> scripts;
        for (const CString& line : JournalOf(browser))
            if (line.Find(L"ExecuteScript(") == 0) scripts.push_back(line);
        return scripts;
    }

    SourceWorld world;
    CPageListener ui{world.dlg.m_appEventHandlers};
};

TEST_F(PageSource, TheCallFrameRefusesByNameAndArguments)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    const struct {
        const wchar_t* name;
        std::vector<Variant> arguments;
        HRESULT expected;
    } cases[] = {
        {L"getLocalProperty", {Variant(L"x")}, E_NOTIMPL},
        {L"CookieX", {}, S_FALSE},
        {L"DownloadX", {}, E_NOTIMPL},
        {L"SetRenderParams", {Variant(L"<params/>"), Variant(L"x")}, E_INVALIDARG},
        {L"UpdateSharedHandle", {Variant(1)}, E_NOTIMPL},
        {L"CallDll", {Variant(L"f"), Variant(5)}, S_FALSE},
        {L"GetLocalProperty", {Variant(5)}, E_INVALIDARG},
        {L"DownloadCancel", {}, E_NOTIMPL},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, c.arguments), c.expected) << c.name;

    BStr names;
    ASSERT_EQ(world.source->m_pageCallback->GetExternalNames(names.Put()), S_OK);
    const CString list = names.ToString();
    EXPECT_EQ(list.Left(26), L"SetRenderParams,SetParams,");
    EXPECT_EQ(list.Right(34), L",DownloadCancel,DownloadSetDetails");

    // The unnamed entries, called by their number as the browser calls them.
    ICefBrowserCB* callback = world.source->m_pageCallback.Get();
    using Entry = HRESULT(STDMETHODCALLTYPE*)(ICefBrowserCB*);
    const std::pair<int, HRESULT> entries[] = {{4, S_OK}, {10, S_OK}, {11, S_OK}, {14, S_FALSE}, {16, S_FALSE}};
    for (const auto& [entry, expected] : entries)
        EXPECT_EQ(reinterpret_cast<Entry>((*reinterpret_cast<void***>(callback))[entry])(callback), expected) << entry;
}

TEST_F(PageSource, QueuedCallsAnswerEscapedValuesInTheCallingFrameWithIdsOfOneSequence)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    world.source->CVideoSourcePlace::m_name = L"a b%";
    Variant first, second;
    ASSERT_EQ(Call(L"GetLocalProperty", {Variant(L"prop:name")}, &first), S_OK);
    ASSERT_EQ(first.vt, VT_I4);

    // Another page source takes the next id.
    ComPtr<CVideoSource> other;
    CreateVideoSource(other);
    ComPtr<CVideoItemCefBrowserCB> otherCallback;
    ASSERT_EQ(CVideoItemCefBrowserCB::Create(other.Get(), otherCallback), S_OK);
    int32_t otherId = 0;
    otherCallback->QueueCall(kPageGetProperty, 0, nullptr, nullptr, nullptr, otherId);
    EXPECT_EQ(otherId, first.lVal + 1);
    otherCallback->Detach();

    ASSERT_EQ(Call(L"GetLocalPropertyAsync", {Variant(L"prop:name")}, &second), S_OK);
    EXPECT_EQ(second.lVal, first.lVal + 2);
    RunQueued();
    const auto answers = Lines(L"ExecuteScriptInFrame(OnAsyncCallback");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, \"a%%20b%%25\");, f1)", first.lVal));

    CString escaped;
    ASSERT_EQ(PercentEscapeReply(escaped, L"\u00e9-~ok"), S_OK);
    EXPECT_EQ(escaped, L"%c3%a9-~ok");

    // Detached: what is still queued answers nothing.
    ASSERT_EQ(Call(L"GetLocalProperty", {Variant(L"prop:name")}), S_OK);
    ComPtr<IStandinControl> browser = Browser();
    world.source->m_pageCallback->Detach();
    browser->ClearJournal();
    RunQueued();
    EXPECT_TRUE(JournalOf(browser).empty());
    EXPECT_EQ(Call(L"GetLocalProperty", {Variant(L"prop:name")}), E_FAIL);
}

TEST_F(PageSource, AnUnknownAttachedItemAnswersNullAndItsContentNever)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    RunQueued();  // what the page's load brings
    Variant attached, read, inner;
    ASSERT_EQ(Call(L"AttachVideoItem1", {Variant(L"{00000000-0000-0000-0000-000000000001}")}, &attached), S_OK);
    EXPECT_EQ(attached.vt, VT_BOOL);
    ASSERT_EQ(Call(L"GetLocalProperty1", {Variant(L"prop:name")}, &read), S_OK);
    ASSERT_EQ(Call(L"CallInner1", {Variant(L"f")}, &inner), S_OK);
    Browser()->ClearJournal();
    RunQueued();
    EXPECT_EQ(Journal(), (std::vector<CString>{FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, null);, f1)",
                                                            read.lVal)}));
}

// "-1" in a scene-configuration name is the scene of the page's item: a user
// scene by its number, a keyed scene by its id; a scene of no list has none.
TEST_F(PageSource, TheConfigurationOfTheItemsOwnSceneIsTheScenesItStandsIn)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    RunQueued();
    ComPtr<CVideoPlaceConfig> second, keyed, loose;
    ASSERT_EQ(world.dlg.m_scenes.GetSceneById(second, L"1", true), S_OK);
    ASSERT_EQ(world.dlg.m_scenes.GetSceneById(keyed, L"ik1", true), S_OK);
    ASSERT_EQ(world.dlg.m_scenes.CreateScene(loose), S_OK);
    const struct {
        CVideoPlaceConfig* scene;
        const wchar_t* asked;
        const wchar_t* meant;  // null: the page gets null
    } cases[] = {
        {keyed.Get(), L"presetconfig:-1", L"sceneconfig:ik1"},
        {keyed.Get(), L"presetconfign:-1", L"sceneconfig:ik1"},
        {second.Get(), L"presetconfig:-1", L"sceneconfig:1"},
        {loose.Get(), L"presetconfig:-1", nullptr},
    };
    for (const auto& c : cases) {
        world.item->m_scene->m_items.remove_if(
            [&](const ComPtr<CVideoItem>& shown) { return shown.Get() == world.item.Get(); });
        c.scene->m_items.push_back(world.item);
        world.item->BindOwnerFromSource(c.scene);
        CString expected = L"null";
        if (c.meant) {
            BStr document;
            ASSERT_EQ(world.dlg.GetProperty(c.meant, document.Put(), 10), S_OK);
            ASSERT_EQ(PercentEscapeReply(expected, document.Get()), S_OK);
            expected = L"\"" + expected + L"\"";
        }
        Variant id;
        ASSERT_EQ(Call(L"AppGetProperty", {Variant(c.asked)}, &id), S_OK);
        Browser()->ClearJournal();
        RunQueued();
        EXPECT_EQ(Lines(L"ExecuteScriptInFrame(OnAsyncCallback"),
                  std::vector<CString>{FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, %s);, f1)", id.lVal,
                                                    expected.GetString())})
            << c.asked << " " << (c.meant ? c.meant : L"null");
    }
}

TEST_F(PageSource, DownloadsAreRedirectedOnlyWhenEnabledAndGranted)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    auto begin = [&](LONG id, const wchar_t* target, Variant& left) {
        Variant arguments[] = {Variant(int32_t(id)), Variant(L"http://h/f.bin"), Variant(target)};
        return Browser()->Fire(BStr(L"DownloadBegin"), 3, arguments, left.Put());
    };
    Variant left;
    EXPECT_EQ(begin(3, L"x/y\\f.bin", left), S_FALSE);
    EXPECT_EQ(left.ToString(), L"x/y\\f.bin");
    EXPECT_TRUE(Lines(L"ExecuteScript(OnDownloadBegin").empty());

    // The folder and the enabling need the grant.
    EXPECT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\dl\\\\"), Variant(L"0"), Variant(L"1")}), E_ACCESSDENIED);
    Grant();
    ASSERT_EQ(Call(L"DownloadSetDetails", {Variant(L"C:\\dl\\\\"), Variant(L"0"), Variant(L"1")}), S_OK);
    EXPECT_EQ(begin(7, L"x/y\\f.bin", left), S_OK);
    EXPECT_EQ(left.ToString(), L"C:\\dl\\f.bin");
    for (const wchar_t* unsafe : {L"a\\..", L"a\\", L"c:stream"}) {
        EXPECT_EQ(begin(8, unsafe, left), S_OK);
        EXPECT_EQ(left.ToString(), unsafe);
    }

    Variant canceled;
    ASSERT_EQ(Call(L"DownloadCancel", {Variant(L"7")}, &canceled), S_OK);
    EXPECT_EQ(canceled.lVal, 1);
    Browser()->ClearJournal();
    Variant id[] = {Variant(7)};
    EXPECT_EQ(Browser()->Fire(BStr(L"DownloadUpdate"), 1, id, nullptr), 1);
    EXPECT_EQ(Lines(L"ExecuteScript(OnDownloadCancel"),
              (std::vector<CString>{L"ExecuteScript(OnDownloadCancel('{\"Id\":7,\"URL\":\"http://h/f.bin\"}');)"}));
    EXPECT_EQ(Browser()->Fire(BStr(L"DownloadUpdate"), 1, id, nullptr), 0);  // no longer tracked
    // A report does not track it again: canceling it is refused and nothing more is canceled.
    ASSERT_EQ(Call(L"DownloadCancel", {Variant(L"7")}, &canceled), S_OK);
    EXPECT_EQ(canceled.lVal, 0);
    EXPECT_EQ(Browser()->Fire(BStr(L"DownloadUpdate"), 1, id, nullptr), 0);
    EXPECT_EQ(Lines(L"ExecuteScript(OnDownloadCancel").size(), 1u);
}

TEST_F(PageSource, GrantProtectedCallsAskForTheGrantAndWaitForIt)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    ScratchFolder folder;
    const CString file = folder.File(L"abc.txt");
    WriteFileBytes(file, "abc");
    for (const wchar_t* name : {L"CallDllEx", L"GetFileContent"})
        EXPECT_EQ(Call(name, {Variant(file)}), E_ACCESSDENIED) << name;
    EXPECT_EQ(Call(L"LoadDll", {Variant(L"a.dll")}), E_ACCESSDENIED);
    EXPECT_EQ(world.source->m_pendingDllList, L"a.dll");
    Variant check;
    ASSERT_EQ(Call(L"CheckDllGrant", {}, &check), S_OK);
    EXPECT_EQ(check.ToString(), L"0");
    RunQueued();
    EXPECT_EQ(ui.Scripts(L"OnDllGrantRequestForSource").size(), 3u);

    Grant();
    Variant content;
    ASSERT_EQ(Call(L"GetFileContent", {Variant(file)}, &content), S_OK);
    EXPECT_EQ(content.ToString(), L"YWJj");
    // A file that gives nothing gives a null text.
    const CString empty = folder.File(L"empty.txt");
    WriteFileBytes(empty, "");
    for (const CString& path : {empty, folder.File(L"missing.txt")}) {
        Variant none;
        ASSERT_EQ(Call(L"GetFileContent", {Variant(path)}, &none), S_OK);
        EXPECT_EQ(none.vt, VT_BSTR);
        EXPECT_EQ(none.bstrVal, nullptr);
    }
    // The waiting list is loaded by the first granted plug-in call, as the main
    // window loads plug-ins: unsigned ones and relative paths by its settings.
    world.dlg.m_plugins.dllAllowUnsigned = 1;
    world.dlg.m_plugins.dllBaseFolder = folder.File(L"plugins");
    EXPECT_EQ(Call(L"CallDllEx", {Variant(L"f")}), E_NOTIMPL);
    EXPECT_TRUE(world.source->m_pendingDllList.IsEmpty());
    ASSERT_TRUE(world.source->m_customDllContext);
    CGlobalScriptContext& context = *world.source->m_customDllContext;
    EXPECT_EQ(context.GetDllList(), L"a.dll");
    EXPECT_EQ(context.m_allowUnsigned, 1);
    EXPECT_EQ(context.m_baseFolder, folder.File(L"plugins"));
}

// With the grant "LoadDll" makes the page's own list what is loaded: the
// plug-ins named load and the others go, all of them for an empty list.
TEST_F(PageSource, AGrantedLoadReplacesThePagesPluginsAndAnEmptyListUnloadsThem)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    CString folder = L"Z:" CORVIX_TEST_PLUGIN_DIR;
    folder.Replace(L'/', L'\\');
    world.dlg.m_plugins.dllAllowUnsigned = 1;
    world.dlg.m_plugins.dllBaseFolder = folder;
    Grant();
    Variant loaded, answer, unloaded;
    ASSERT_EQ(Call(L"LoadDll", {Variant(L"TestScriptPluginA.dll")}, &loaded), S_OK);
    EXPECT_EQ(loaded.boolVal, VARIANT_TRUE);
    ASSERT_EQ(Call(L"CallDllEx", {Variant(L"A.name")}, &answer), S_OK);
    EXPECT_EQ(answer.ToString(), L"A");
    ASSERT_EQ(Call(L"LoadDll", {Variant(L"")}, &unloaded), S_OK);
    EXPECT_EQ(unloaded.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Call(L"CallDllEx", {Variant(L"A.name")}), E_NOTIMPL);
}

// "CallDll" reaches the plug-ins from the program's own pages; a page from
// anywhere else needs the grant first, as the grant-protected calls do.
// Addresses without a scheme are fetched from the web.
TEST_F(PageSource, OnlyThePagesOfTheProgramsOwnOriginCallThePluginsWithoutTheGrant)
{
    world.dlg.m_pages.html[L"tool"] = L"<p>tool</p>";
    for (const CString& page : {OwnPath(L"tool.html*cfg"), CString(L"html:tool")}) {
        ASSERT_EQ(Open(page), S_OK) << page;
        EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL) << page;  // asked; no plug-in answers here
    }
    RunQueued();
    EXPECT_TRUE(ui.Scripts(L"OnDllGrantRequestForSource").empty());
    const wchar_t* const foreign[] = {L"http://h/p.html", L"C:\\p\\tool.html", L"file://server/share/p.html", L"evil.example/p.html",
                                      L"//evil.example/p.html", L"\\\\evil.example\\share\\p.html"};
    for (const wchar_t* page : foreign) {
        ASSERT_EQ(Open(page), S_OK) << page;
        EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_ACCESSDENIED) << page;
    }
    RunQueued();
    EXPECT_EQ(ui.Scripts(L"OnDllGrantRequestForSource").size(), std::size(foreign));
    Grant();
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL);
}

// The page is judged where the browser says it is: the program's own page that
// is led elsewhere acts as that place until it comes back.
TEST_F(PageSource, AnOwnPageThatNavigatesAwayIsJudgedWhereItIs)
{
    ASSERT_EQ(Open(OwnPath(L"tool.html")), S_OK);
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL);
    Navigated(L"https://evil.example/landing");
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_ACCESSDENIED);
    Navigated(L"about:blank");
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_ACCESSDENIED);
    Navigated(L"C:/p/tool.html");  // a folder of the machine other than the program's
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_ACCESSDENIED);
    Navigated(OwnUrl(L"tool.html"));
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL);
}

// Inline content loads under the local address; it is the program's own only
// when the program or a full-access caller stored it.
TEST_F(PageSource, InlinePagesAreTheProgramsOwnOnlyAsAFullAccessCallerStoredThem)
{
    world.source->m_type = kSourceWebPage;
    for (const wchar_t* page : {L"<p>x</p>", L"htmlurl:http://127.0.0.1/*<p>x</p>"}) {
        for (const int level : {10, 255}) {
            CString path(page);
            ASSERT_EQ(world.source->PropertyCall(L"prop:srcitem", path, 0, level), S_OK) << page;
            ASSERT_EQ(Open(page), S_OK) << page;
            Navigated(L"http://127.0.0.1/");
            EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), level == 255 ? E_NOTIMPL : E_ACCESSDENIED)
                << page << " " << level;
        }
    }
}

// A second page in the world's scene at an address the program stored, by
// default granted by the program at it.
struct GrantedPage {
    static constexpr wchar_t kAddress[] = L"http://granted.example/tool.html";
    explicit GrantedPage(SourceWorld& world, const wchar_t* address = kAddress, bool grant = true)
    {
        CreateVideoSource(source);
        source->m_owner = &world.dlg;
        source->m_objectId = L"obj-granted";
        CreateVideoItem(item);
        world.scene->m_items.push_back(item);
        item->BindOwnerFromSource(world.scene.Get());
        item->AttachSource(source.Get());
        source->m_type = kSourceWebPage;
        source->m_item = address;
        source->NotePathStoredAt(kDllGrantLevel);
        CString granted = L"1";
        if (grant) {
            EXPECT_EQ(source->PropertyCall(L"prop:dlldogrant", granted, 0, 255), S_OK);
        }
        EXPECT_EQ(source->Connect(), S_OK);
    }
    ~GrantedPage()
    {
        source->Disconnect();
        item->AttachSource(nullptr);
    }
    CString ItemId() const
    {
        CString id;
        FormatGuid(id, item->m_id);
        return id;
    }
    // What the page itself hears from "CheckDllGrant".
    CString Checked() const
    {
        Variant check;
        source->m_pageCallback->OnExternalCall(BStr(L"CheckDllGrant"), nullptr, 0, BStr(L"f1"), 0, &check);
        return check.ToString();
    }
    ComPtr<IStandinControl> Browser() const { return ControlOf(source->m_pageBrowser.Get()); }

    ComPtr<CVideoSource> source;
    ComPtr<CVideoItem> item;
};

// Another page that attaches the granted page's item and points it at an
// address of its own gets no grant with it. What follows the granted
// address's '*' is the configuration the granted page reads: only the grant's
// level changes it, and the grant stays with it across a reload.
TEST_F(PageSource, TheGrantStaysWithTheAddressItWasGivenTo)
{
    GrantedPage granted(world);
    ASSERT_EQ(granted.Checked(), L"1");
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    ASSERT_EQ(Call(L"AttachVideoItem1", {Variant(granted.ItemId())}), S_OK);
    const CString state = CString(GrantedPage::kAddress) + L"*state";
    Variant refused;
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:srcitem"), Variant(state)}, &refused), S_OK);
    RunQueued();
    EXPECT_EQ(granted.source->m_item, GrantedPage::kAddress);
    EXPECT_EQ(Lines(FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d,", refused.lVal)),
              (std::vector<CString>{FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, %d);, f1)", refused.lVal,
                                                 int(E_ACCESSDENIED))}));

    CString programs = state;
    ASSERT_EQ(granted.source->PropertyCall(L"prop:srcitem", programs, 0, 255), S_OK);
    ASSERT_EQ(granted.source->m_item, state);
    ASSERT_EQ(granted.source->SetProperty(L"refresh", L"", 255), S_OK);
    ASSERT_EQ(granted.source->Connect(), S_OK);
    EXPECT_EQ(granted.Checked(), L"1");
    Variant configuration;
    ASSERT_EQ(CallFrom(*granted.source, L"GetConfiguration", {}, &configuration), S_OK);
    EXPECT_EQ(configuration.ToString(), L"state");

    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:srcitem"), Variant(L"http://h/p.html")}), S_OK);
    RunQueued();
    ASSERT_EQ(granted.source->m_item, L"http://h/p.html");
    EXPECT_FALSE(granted.source->MayCallDlls());
    ASSERT_EQ(granted.source->Connect(), S_OK);
    EXPECT_EQ(granted.Checked(), L"0");

    // Pointed back at the granted address with a configuration of its own, the
    // page finds no grant there.
    const CString forged = CString(GrantedPage::kAddress) + L"*mine";
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:srcitem"), Variant(forged)}), S_OK);
    RunQueued();
    EXPECT_FALSE(granted.source->MayCallDlls());
    ASSERT_EQ(granted.source->Connect(), S_OK);
    EXPECT_EQ(granted.Checked(), L"0");
}

// Script text runs with the rights of the page it runs in: a page below the
// grant sets it on its own source only and calls into no page with more
// rights, neither by name nor through the content's settings, nor reads what
// the content's getters answer; no call names a function that runs its
// argument as script.
TEST_F(PageSource, APageRunsNoScriptInAPageWithRightsItLacks)
{
    GrantedPage granted(world);
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    ASSERT_EQ(Call(L"AttachVideoItem1", {Variant(granted.ItemId())}), S_OK);
    RunQueued();  // the attach and what the loads bring
    ASSERT_EQ(CallFrom(*granted.source, L"SetBrowserProperty", {Variant(L"Mode"), Variant(L"secret")}), S_OK);
    Browser()->ClearJournal();
    granted.Browser()->ClearJournal();
    Variant own, other, configuration, setting, inner, getter;
    ASSERT_EQ(Call(L"SetLocalProperty", {Variant(L"prop:BrowserJs"), Variant(L"mine();")}, &own), S_OK);
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:BrowserJs"), Variant(L"steal();")}, &other), S_OK);
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:BrowserConfiguration"), Variant(L"c")}, &configuration),
              S_OK);
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:BrowserProp:Mode"), Variant(L"m")}, &setting), S_OK);
    ASSERT_EQ(Call(L"CallInner1", {Variant(L"f"), Variant(L"x")}, &inner), S_OK);
    ASSERT_EQ(Call(L"GetLocalProperty1", {Variant(L"prop:BrowserProp:Mode")}, &getter), S_OK);
    RunQueued();
    EXPECT_EQ(world.source->m_browserJs, L"mine();");
    EXPECT_TRUE(granted.source->m_browserJs.IsEmpty());
    EXPECT_TRUE(JournalOf(granted.Browser()).empty());
    EXPECT_EQ(Lines(L"ExecuteScriptInFrame(OnAsyncCallback"),
              (std::vector<CString>{FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, 0);, f1)", own.lVal),
                                    FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, %d);, f1)", other.lVal,
                                                 int(E_ACCESSDENIED)),
                                    FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, %d);, f1)",
                                                 configuration.lVal, int(E_ACCESSDENIED)),
                                    FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, %d);, f1)", setting.lVal,
                                                 int(E_ACCESSDENIED)),
                                    FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, null);, f1)", inner.lVal),
                                    FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, null);, f1)",
                                                 getter.lVal)}));

    // With the grant the page reaches the other granted page; full access always.
    Grant();
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:BrowserJs"), Variant(L"shared();")}), S_OK);
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:BrowserConfiguration"), Variant(L"c")}), S_OK);
    ASSERT_EQ(Call(L"CallInner1", {Variant(L"f"), Variant(L"x")}), S_OK);
    ASSERT_EQ(Call(L"GetLocalProperty1", {Variant(L"prop:BrowserProp:Mode")}, &getter), S_OK);
    RunQueued();
    EXPECT_EQ(Lines(FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, ", getter.lVal)),
              std::vector<CString>{FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, \"secret\");, f1)",
                                                getter.lVal)});
    EXPECT_EQ(granted.source->m_browserJs, L"shared();");
    EXPECT_EQ(JournalOf(granted.Browser()), (std::vector<CString>{L"ExecuteScript(shared();)",
                                                                  L"ExecuteScript(SetConfiguration('c');)",
                                                                  L"ExecuteScript(f('x');)"}));
    // At the granted page's next load the script a page stored stays still;
    // the program's runs.
    EXPECT_TRUE(Loaded(granted.Browser(), GrantedPage::kAddress).empty());
    EXPECT_EQ(granted.source->SetProperty(L"prop:BrowserJs", L"program();", 255), S_OK);
    EXPECT_EQ(granted.source->m_browserJs, L"program();");
    EXPECT_EQ(Loaded(granted.Browser(), GrantedPage::kAddress), std::vector<CString>{L"ExecuteScript(program();)"});

    CString result;
    for (const wchar_t* name : {L"eval", L"Function", L"setTimeout", L"window.setInterval", L"execScript", L"EVAL"})
        EXPECT_EQ(world.source->InvokeContentFunction(result, name, L"alert(1)"), E_ACCESSDENIED) << name;
    EXPECT_EQ(world.source->InvokeContentFunction(result, L"evaluate", L"x"), S_OK);
}

// A script a page stores for its own page runs at its loads only while the
// page has no rights: not once the page leads itself to a page of the
// program's own origin, and a drive path the page points its own source at is
// not the program's own. The program's script runs in its own page.
TEST_F(PageSource, APagesScriptRunsAtLoadsOnlyWithoutRights)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    ASSERT_EQ(Call(L"SetLocalProperty", {Variant(L"prop:BrowserJs"), Variant(L"mine();")}), S_OK);
    RunQueued();
    EXPECT_EQ(Loaded(Browser(), L"http://h/p.html"), std::vector<CString>{L"ExecuteScript(mine();)"});
    EXPECT_TRUE(Loaded(Browser(), OwnUrl(L"tool.html")).empty());
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL);  // where it is now, the program's own

    ASSERT_EQ(Call(L"SetLocalProperty", {Variant(L"prop:srcitem"), Variant(OwnPath(L"tool.html"))}), S_OK);
    RunQueued();
    ASSERT_EQ(world.source->m_item, OwnPath(L"tool.html"));
    ASSERT_EQ(world.source->Connect(), S_OK);
    EXPECT_EQ(Loaded(Browser(), OwnUrl(L"tool.html")), std::vector<CString>{L"ExecuteScript(mine();)"});
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_ACCESSDENIED);

    ASSERT_EQ(world.source->SetProperty(L"prop:BrowserJs", L"program();", 255), S_OK);
    ASSERT_EQ(Open(OwnPath(L"own.html")), S_OK);
    EXPECT_EQ(Loaded(Browser(), OwnUrl(L"own.html")), std::vector<CString>{L"ExecuteScript(program();)"});
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL);
}

// A page's calls act with the rights it had when it made them: a page that
// queues its own script, or a call into its content, and then leads itself to a
// page of the program's own origin before the call runs, does not run it there.
TEST_F(PageSource, AQueuedCallRunsWithTheRightsOfThePageThatMadeIt)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    RunQueued();
    for (const auto& [name, value] : {std::pair{L"prop:BrowserJs", L"mine();"},
                                      std::pair{L"prop:BrowserConfiguration", L"mine"}}) {
        ASSERT_EQ(Call(L"SetLocalProperty", {Variant(name), Variant(value)}), S_OK) << name;
        Navigated(OwnUrl(L"tool.html"));
        Browser()->ClearJournal();
        RunQueued();
        EXPECT_TRUE(Lines(L"ExecuteScript(").empty()) << name;
        Navigated(L"http://h/p.html");
    }
    Variant id;
    ASSERT_EQ(Call(L"CallInner", {Variant(L"f"), Variant(L"x")}, &id), S_OK);
    Navigated(OwnUrl(L"tool.html"));
    Browser()->ClearJournal();
    RunQueued();
    EXPECT_TRUE(Lines(L"ExecuteScript(").empty());
    // Where it is now, it calls with the program's own page rights.
    EXPECT_EQ(Call(L"CallDll", {Variant(L"f")}), E_NOTIMPL);
}

// The configuration of a page of the program's own origin (what follows its
// address's '*') changes below full access only by the page itself or a page
// with its rights; pointed elsewhere and back by another page, with a
// configuration of its own, the page is no longer the program's own.
TEST_F(PageSource, AnOwnPagesConfigurationChangesOnlyWithItsRights)
{
    const CString kOwn = OwnPath(L"tool.html*cfg");
    GrantedPage own(world, kOwn, false);
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    ASSERT_EQ(Call(L"AttachVideoItem1", {Variant(own.ItemId())}), S_OK);
    Variant refused;
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:srcitem"), Variant(OwnPath(L"tool.html*mine"))}, &refused),
              S_OK);
    RunQueued();
    EXPECT_EQ(own.source->m_item, kOwn);
    EXPECT_EQ(Lines(FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d,", refused.lVal)),
              (std::vector<CString>{FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, %d);, f1)", refused.lVal,
                                                 int(E_ACCESSDENIED))}));

    // The page saves its own configuration and stays the program's own.
    ASSERT_EQ(CallFrom(*own.source, L"SetLocalProperty", {Variant(L"prop:srcitem"), Variant(OwnPath(L"tool.html*saved"))}),
              S_OK);
    RunQueued();
    EXPECT_EQ(own.source->m_item, OwnPath(L"tool.html*saved"));
    ASSERT_EQ(own.source->Connect(), S_OK);
    EXPECT_EQ(CallFrom(*own.source, L"CallDll", {Variant(L"f")}), E_NOTIMPL);

    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:srcitem"), Variant(L"http://h/q.html")}), S_OK);
    RunQueued();
    ASSERT_EQ(Call(L"SetLocalProperty1", {Variant(L"prop:srcitem"), Variant(OwnPath(L"tool.html*mine"))}), S_OK);
    RunQueued();
    ASSERT_EQ(own.source->m_item, OwnPath(L"tool.html*mine"));
    ASSERT_EQ(own.source->Connect(), S_OK);
    EXPECT_EQ(CallFrom(*own.source, L"CallDll", {Variant(L"f")}), E_ACCESSDENIED);
}

// A site an own or granted page leads the browser to is not that page: it does
// not choose the page's configuration, which the page itself still does once
// it is back.
TEST_F(PageSource, ASiteThePageLeadsToDoesNotChooseItsConfiguration)
{
    GrantedPage granted(world);
    const CString kOwn = OwnPath(L"tool.html*cfg");
    GrantedPage own(world, kOwn, false);
    const struct {
        GrantedPage& page;
        CString shown;         // where the browser reports the page at first
        CString address;       // without its configuration
    } cases[] = {{granted, GrantedPage::kAddress, GrantedPage::kAddress},
                 {own, OwnUrl(L"tool.html"), OwnPath(L"tool.html")}};
    for (const auto& c : cases) {
        const CString stored = c.page.source->m_item;
        Navigated(c.page.Browser(), L"https://evil.example/landing");
        ASSERT_EQ(CallFrom(*c.page.source, L"SetLocalProperty", {Variant(L"prop:srcitem"), Variant(c.address + L"*evil")}),
                  S_OK);
        RunQueued();
        EXPECT_EQ(c.page.source->m_item, stored) << c.shown;

        Navigated(c.page.Browser(), c.shown);
        ASSERT_EQ(CallFrom(*c.page.source, L"SetLocalProperty", {Variant(L"prop:srcitem"), Variant(c.address + L"*saved")}),
                  S_OK);
        RunQueued();
        EXPECT_EQ(c.page.source->m_item, c.address + L"*saved") << c.shown;
    }
}

// The grant is the granted address's: once its page leads the browser to
// another site, that site holds it on no road that asks for it (the page's
// calls, what they queue, "CheckDllGrant", the download folder); a page of the
// granted origin holds it again.
TEST_F(PageSource, TheGrantHoldsOnlyWhileThePageShownIsOfTheGrantedOrigin)
{
    ScratchFolder folder;
    const CString file = folder.File(L"secret.txt");
    WriteFileBytes(file, "abc");
    GrantedPage granted(world);
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    ASSERT_EQ(CallFrom(*granted.source, L"AttachVideoItem1", {Variant(ItemIdOf(*world.item))}), S_OK);
    RunQueued();
    const struct {
        const wchar_t* name;
        std::vector<Variant> arguments;
        HRESULT granted;
    } calls[] = {
        {L"GetFileContent", {Variant(file)}, S_OK},
        {L"CallDll", {Variant(L"f")}, E_NOTIMPL},  // asked; no plug-in answers here
        {L"CallDllEx", {Variant(L"f")}, E_NOTIMPL},
        {L"DownloadSetDetails", {Variant(L"C:\\dl"), Variant(L"0"), Variant(L"1")}, S_OK},
    };
    int scripts = 0;
    const auto holds = [&](const wchar_t* shown, bool expected) {
        Navigated(granted.Browser(), shown);
        EXPECT_EQ(granted.Checked(), expected ? L"1" : L"0") << shown;
        EXPECT_EQ(RightsOfPage(*granted.source), expected ? PageRights::kGranted : PageRights::kNone) << shown;
        for (const auto& c : calls)
            EXPECT_EQ(CallFrom(*granted.source, c.name, c.arguments), expected ? c.granted : E_ACCESSDENIED)
                << c.name << " " << shown;
        // A queued call that sets the script of another page takes the grant.
        const CString script = FormatString(L"s%d();", ++scripts);
        ASSERT_EQ(CallFrom(*granted.source, L"SetLocalProperty1", {Variant(L"prop:BrowserJs"), Variant(script)}), S_OK);
        RunQueued();
        EXPECT_EQ(world.source->m_browserJs == script, expected) << shown;
    };
    holds(GrantedPage::kAddress, true);
    holds(L"http://granted.example/other.html", true);
    holds(L"https://evil.example/landing", false);
    holds(L"http://granted.example.evil.example/", false);
    holds(GrantedPage::kAddress, true);
}

// A grant given to a page on the drives is its folder's: another folder of the
// machine, one below it included, does not hold it.
TEST_F(PageSource, AGrantedDrivePageKeepsItsGrantOnlyInItsFolder)
{
    GrantedPage granted(world, L"C:\\pages\\tool.html");
    const struct {
        const wchar_t* shown;
        bool holds;
    } cases[] = {
        {L"file:///C:/pages/tool.html", true},
        {L"file:///C:/Pages/other.html#x", true},
        {L"file:///C:/Users/u/Downloads/x.html", false},
        {L"file:///C:/pages/sub/x.html", false},
        {L"file:///C:/pages.html", false},
        {L"file:///C:/pages/tool.html", true},
    };
    for (const auto& c : cases) {
        Navigated(granted.Browser(), c.shown);
        EXPECT_EQ(granted.Checked(), c.holds ? L"1" : L"0") << c.shown;
        EXPECT_EQ(RightsOfPage(*granted.source), c.holds ? PageRights::kGranted : PageRights::kNone) << c.shown;
    }
}

// A configuration full access gives a shown page stays: the reload it brings
// does not write the running one back over it.
TEST_F(PageSource, AConfigurationGivenToAShownPageStays)
{
    ASSERT_EQ(Open(L"C:\\p\\tool.html*cfg"), S_OK);
    world.item->m_holdsSourceUse = 1;  // as a scene that shows the item loads it
    ++world.source->m_useCount;
    for (const wchar_t* name : {L"prop:item", L"prop:srcitem"}) {
        CString changed = FormatString(L"C:\\p\\tool.html*%s", name);
        ASSERT_EQ(world.item->PropertyCall(name, changed, 0, 255), S_OK) << name;
        EXPECT_EQ(world.source->m_item, changed) << name;
        ASSERT_TRUE(world.source->m_pageCallback) << name;
        Variant configuration;
        ASSERT_EQ(Call(L"GetConfiguration", {}, &configuration), S_OK);
        EXPECT_EQ(configuration.ToString(), changed.Mid(changed.Find(L'*') + 1)) << name;
    }
}

TEST_F(PageSource, SetUpLoadsWhatThePathNames)
{
    EXPECT_EQ(Open(L"htmlurl:http://b/*<p>x</p>"), S_OK);
    EXPECT_EQ(Lines(L"Load"), (std::vector<CString>{L"LoadHtml(http://b/, <p>x</p>)"}));
    EXPECT_EQ(Open(L"htmlurl:http://b/<p>x</p>"), E_FAIL);

    ASSERT_EQ(Open(L"C:\\p\\a b.html*cfg"), S_OK);
    EXPECT_EQ(Lines(L"Load"), (std::vector<CString>{L"LoadUrl(C:/p/a%20b.html)"}));
    Variant configuration;
    ASSERT_EQ(Call(L"GetConfiguration", {}, &configuration), S_OK);
    EXPECT_EQ(configuration.ToString(), L"cfg");
    EXPECT_EQ(StandinDocumentValue(Browser(), -1, L"window\\transparent"), L"1");
    EXPECT_EQ(Lines(L"SetScaleFactor"), (std::vector<CString>{L"SetScaleFactor(1)"}));
}

// The load state follows what the browser reports; pages cannot set it.
TEST_F(PageSource, TheLoadStatusFollowsTheBrowserAndIsOnlyRead)
{
    CString status;
    EXPECT_EQ(world.source->PropertyCall(L"BrowserLoadStatus", status, 1, 255), NTE_NOT_SUPPORTED);  // no page
    ASSERT_EQ(Open(L"https://example.invalid/"), S_OK);
    const auto read = [&] {
        CString value;
        EXPECT_EQ(world.source->PropertyCall(L"BrowserLoadStatus", value, 1, 255), S_OK);
        return value;
    };
    Navigated(L"https://example.invalid/");
    EXPECT_EQ(read(), L"not_loaded");
    CString value(L"loaded");
    EXPECT_EQ(world.source->PropertyCall(L"BrowserLoadStatus", value, 0, 255), E_INVALIDARG);
    EXPECT_EQ(read(), L"not_loaded");
    Variant failed[] = {Variant(L"https://example.invalid/"), Variant(int32_t(-105)), Variant(L"x"), Variant(L"y")};
    Browser()->Fire(BStr(L"LoadError"), 4, failed, nullptr);
    EXPECT_EQ(read(), L"load_error");
}

// After its '*' an "htmlurl:" path holds the page itself, not a configuration:
// saving the content state keeps it, while a page file keeps the configuration
// its content gives.
TEST_F(PageSource, TheInlinePageOfAnAddressSurvivesDisconnectAndSave)
{
    const CString inlinePage = L"htmlurl:http://b/*<p>x</p>";
    ASSERT_EQ(OpenInControl(inlinePage), S_OK);
    ScriptStandin(Control(), L"answer:GetConfiguration", L"cfg");
    world.source->SaveContentState();
    EXPECT_EQ(world.source->m_item, inlinePage);
    world.source->Disconnect();
    EXPECT_EQ(world.source->m_item, inlinePage);

    ASSERT_EQ(OpenInControl(L"C:\\p\\a.html*old"), S_OK);
    ScriptStandin(Control(), L"answer:GetConfiguration", L"cfg");
    world.source->Disconnect();
    EXPECT_EQ(world.source->m_item, L"C:\\p\\a.html*cfg");
}

// Cookies go to the application's browser host, the one that start-up made,
// and a page changes only those of its own origin; the plug-in version is the
// file's or its load error.
TEST_F(PageSource, CookiesOfThePagesOwnOriginGoToTheApplicationsBrowserHostAndVersionsToThePluginHost)
{
    ComPtr<IBrowserHost> host;
    ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    SetProcessBrowserHost(host.Get());
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    // The main window's own dialogs may have made hosts before: count from here.
    LONG hostsBefore = 0;
    StandinRegistry()->GetCount(BStr(L"host"), &hostsBefore);
    Variant set, deleted, foreign, all;
    ASSERT_EQ(Call(L"CookieSet", {Variant(L"http://h:80/x"), Variant(int32_t(1)), Variant(L"v")}, &set), S_OK);
    ASSERT_EQ(Call(L"CookieDelete", {Variant(L"http://h/")}, &deleted), S_OK);
    ASSERT_EQ(Call(L"CookieSet", {Variant(L"https://a"), Variant(L"n"), Variant(L"v")}, &foreign), S_OK);
    ASSERT_EQ(Call(L"CookieDelete", {}, &all), S_OK);
    SetProcessBrowserHost(nullptr);
    EXPECT_EQ(set.vt, VT_I4);
    EXPECT_EQ(set.lVal, S_OK);
    EXPECT_EQ(foreign.lVal, E_ACCESSDENIED);
    EXPECT_EQ(all.lVal, E_ACCESSDENIED);
    std::vector<CString> calls;
    for (const CString& line : JournalOf(ControlOf(host.Get())))
        if (StringStartsWith(line, L"Cookie")) calls.push_back(line);
    EXPECT_EQ(calls, (std::vector<CString>{L"CookieSet(http://h:80/x, null, v)", L"CookieDelete(http://h/, null, null)"}));
    LONG hosts = 0;
    StandinRegistry()->GetCount(BStr(L"host"), &hosts);
    EXPECT_EQ(hosts, hostsBefore);  // no host of the call's own

    Variant version;
    ASSERT_EQ(Call(L"GetDllVersion", {Variant(L"missing-plugin.dll")}, &version), S_OK);
    EXPECT_EQ(version.ToString(), L"load error 2");
}

// A page names a plug-in inside the plug-in folder; with the grant also a
// library on this machine's drives; never a network or device path, nor a
// device by its reserved name, which the system opens in any folder.
TEST_F(PageSource, VersionProbesReachThePluginFolderAndWithTheGrantTheDrives)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    const struct {
        const wchar_t* path;
        bool ungranted, granted;  // the probe is made
    } cases[] = {
        {L"missing-plugin.dll", true, true},
        {L"sub\\missing-plugin.dll", true, true},
        {L"C:\\windows\\missing-plugin.dll", false, true},
        {L"..\\missing-plugin.dll", false, false},
        {L"sub\\...\\missing-plugin.dll", false, false},
        {L"\\missing-plugin.dll", false, false},
        {L"C:missing-plugin.dll", false, false},
        {L"\\\\pages.example\\share\\missing-plugin.dll", false, false},
        {L"//pages.example/share/missing-plugin.dll", false, false},
        {L"\\\\.\\pipe\\missing-plugin", false, false},
        {L"\\\\?\\C:\\windows\\missing-plugin.dll", false, false},
        {L"NUL", false, false},
        {L"con.dll", false, false},
        {L"sub\\COM1.dll", false, false},
        {L"sub/lpt1 .txt.dll", false, false},
        {L"CONOUT$", false, false},
        {L"C:\\windows\\aux.dll", false, false},
        {L"CON\\.", false, false},
        {L"sub/nul/./.", false, false},
        {L"C:\\windows\\PRN\\.", false, false},
        {L"console.dll", true, true},
        {L"nul\\missing-plugin.dll", true, true},
        {L"com10.dll", true, true},
    };
    for (const bool granted : {false, true}) {
        if (granted) Grant();
        for (const auto& one : cases) {
            Variant version;
            const bool made = granted ? one.granted : one.ungranted;
            EXPECT_EQ(Call(L"GetDllVersion", {Variant(one.path)}, &version), made ? S_OK : E_ACCESSDENIED)
                << one.path << " granted " << granted;
            EXPECT_EQ(StringStartsWith(version.ToString(), L"load error "), made) << one.path;
        }
    }
}

TEST_F(PageSource, SetUpWritesTheCookieAndWindowSettings)
{
    const struct {
        int32_t cookieFlags, transparent, fps60;
        const wchar_t *cookiePath, *persist, *localContext, *window, *frameRate;
    } cases[] = {
        {6, 1, 0, L"C:\\c", L"<missing>", L"1", L"1", L"<missing>"},
        {1, 0, 1, L"<missing>", L"1", L"<missing>", L"0", L"60"},
    };
    for (const auto& c : cases) {
        world.source->m_browserCookieFlags = c.cookieFlags;
        world.source->m_browserCookiePath = L"C:\\c";
        world.source->m_browserTransparent = c.transparent;
        world.source->m_browser60fps = c.fps60;
        ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
        EXPECT_EQ(StandinDocumentValue(Browser(), -1, L"cookiepath"), c.cookiePath) << c.cookieFlags;
        EXPECT_EQ(StandinDocumentValue(Browser(), -1, L"cookiepersist"), c.persist) << c.cookieFlags;
        EXPECT_EQ(StandinDocumentValue(Browser(), -1, L"localrequestctx"), c.localContext) << c.cookieFlags;
        EXPECT_EQ(StandinDocumentValue(Browser(), -1, L"window\\transparent"), c.window) << c.cookieFlags;
        EXPECT_EQ(StandinDocumentValue(Browser(), -1, L"windowless_frame_rate"), c.frameRate) << c.cookieFlags;
    }
}

TEST_F(PageSource, BrowserTypeOneNavigatesTheControlToAddressesOnly)
{
    const struct {
        const wchar_t* path;
        std::vector<CString> navigated;
    } cases[] = {
        {L"http://h/p.html", {L"Navigate(http://h/p.html)"}},
        {L"C:\\p\\a b.html*cfg", {L"Navigate(C:\\p\\a b.html)"}},
        {L"<p>x</p>", {}},
        {L"htmlurl:http://b/*<p>x</p>", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(OpenInControl(c.path), S_OK) << c.path;
        ASSERT_TRUE(Control()) << c.path;
        EXPECT_EQ(JournalOf(Control()), c.navigated) << c.path;
        EXPECT_FALSE(world.source->m_pageBrowser) << c.path;
        ComPtr<IUnknown> external;
        EXPECT_EQ(world.EngineObject()->FindObject(BStr(L"bound:ActiveX:External"), external.Put()), S_OK) << c.path;
    }
    // Disconnecting lets the control go.
    ComPtr<IStandinControl> control = Control();
    world.source->Disconnect();
    EXPECT_EQ(control->IsAlive(), S_FALSE);
    EXPECT_EQ(OpenInControl(L"htmlurl:http://b/<p>x</p>"), E_FAIL);
}

TEST_F(PageSource, ContentCallsOfTheControlGoToItsPagesScriptObject)
{
    ASSERT_EQ(OpenInControl(L"http://h/p.html"), S_OK);
    ComPtr<IStandinControl> control = Control();
    control->ClearJournal();
    ScriptStandin(control, L"answer:f", L"done");
    ScriptStandin(control, L"answer:GetConfiguration", L"cfg");
    CString result = L"kept";
    EXPECT_EQ(world.source->InvokeContentFunction(result, L"f();g", nullptr), E_INVALIDARG);
    ASSERT_EQ(world.source->InvokeContentFunction(result, L"f", L"a'b\\c"), S_OK);
    EXPECT_EQ(result, L"done");  // the function's own answer
    CString value;
    ASSERT_EQ(world.source->CallContentGetSet(value, true, nullptr), S_OK);
    EXPECT_EQ(value, L"cfg");
    value = L"x'y";
    EXPECT_EQ(world.source->CallContentGetSet(value, false, nullptr), S_OK);
    EXPECT_EQ(world.source->SetContentVolume(50), S_OK);
    EXPECT_EQ(world.source->ExecuteScript(L"f();"), E_UNEXPECTED);  // scripts run in page browsers only
    EXPECT_EQ(JournalOf(control), (std::vector<CString>{L"Call(f, a'b\\c)", L"Call(GetConfiguration)",
                                                        L"Call(SetConfiguration, x'y)", L"Call(SetVolume, 50)"}));
    ScriptStandin(control, L"hr:GetConfiguration", L"0x80020009");
    EXPECT_EQ(world.source->CallContentGetSet(value, true, nullptr), HRESULT(0x80020009));

    // A document that is no HTML document has no script to call.
    StandinRegistry()->ScriptNext(BStr(L"webcontrol"), BStr(L"document"), BStr(L"plain"));
    ASSERT_EQ(OpenInControl(L"http://h/p.html"), S_OK);
    EXPECT_EQ(world.source->InvokeContentFunction(result, L"f", nullptr), E_NOTIMPL);
    EXPECT_EQ(world.source->SetContentVolume(50), E_NOTIMPL);
}

// Mouse input goes to the window of the document shown now: set-up stores it, the
// item's replacement pages follow their own document, and a document without a
// window leaves none.
TEST_F(PageSource, TheControlsDocumentWindowIsTakenAnewWithTheReplacementPages)
{
    const auto handle = [](INT_PTR value) { return reinterpret_cast<HWND>(value); };
    StandinRegistry()->ScriptNext(BStr(L"webcontrol"), BStr(L"documentwindow"), BStr(L"4660"));
    ASSERT_EQ(OpenInControl(L"http://h/p.html"), S_OK);
    EXPECT_EQ(world.source->m_browserWindow, handle(4660));

    SourceWorld replacement;
    ASSERT_TRUE(replacement.OwnWindowAndEngine());
    replacement.source->m_browserType = 1;
    replacement.source->m_type = kSourceWebPage;
    replacement.source->m_item = L"http://h/r.html";
    ASSERT_EQ(replacement.source->Connect(), S_OK);
    world.item->m_children.push_back(replacement.item);
    const ComPtr<IStandinControl> replacementControl = ControlOf(replacement.source->m_webBrowser.Get());
    ScriptStandin(replacementControl, L"documentwindow", L"4662");
    ScriptStandin(Control(), L"documentwindow", L"4661");
    EXPECT_EQ(world.source->UpdateBrowserWindowHandle(), S_OK);
    EXPECT_EQ(replacement.source->m_browserWindow, handle(4662));
    EXPECT_EQ(world.source->m_browserWindow, handle(4661));

    // A replacement without a window does not hold up the item's own page.
    ScriptStandin(replacementControl, L"documentwindow", L"0");
    ScriptStandin(Control(), L"documentwindow", L"4663");
    EXPECT_EQ(world.source->UpdateBrowserWindowHandle(), S_OK);
    EXPECT_EQ(replacement.source->m_browserWindow, nullptr);
    EXPECT_EQ(world.source->m_browserWindow, handle(4663));

    ScriptStandin(Control(), L"documentwindow", L"0");
    EXPECT_EQ(world.source->UpdateBrowserWindowHandle(), E_FAIL);
    EXPECT_EQ(world.source->m_browserWindow, nullptr);
    world.item->m_children.clear();
    replacement.source->Disconnect();
    world.source->Disconnect();
    EXPECT_EQ(world.source->UpdateBrowserWindowHandle(), E_UNEXPECTED);
}

TEST_F(PageSource, ThePageTakesTheSourcesVolumeItself)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    Browser()->ClearJournal();
    world.source->m_volume = 30;
    world.source->m_keepAudio = 1;
    EXPECT_EQ(world.source->ApplyVolume(), S_OK);
    EXPECT_EQ(Lines(L"ExecuteScript(SetVolume"), std::vector<CString>{L"ExecuteScript(SetVolume(30);)"});
    world.source->m_mute = 1;
    world.source->ApplyVolume();
    EXPECT_EQ(Lines(L"ExecuteScript(SetVolume").back(), L"ExecuteScript(SetVolume(0);)");
}

TEST_F(PageSource, TheConfigurationPageComesFromTheContentThatIsShown)
{
    CString page = L"kept";
    const auto read = [&] { return world.source->PropertyCall(L"prop:ConfigurationPage", page, 1, 255); };
    EXPECT_EQ(read(), E_UNEXPECTED);  // no content
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    EXPECT_EQ(read(), E_FAIL);  // the page set none
    world.source->SetPageSetting(L"ConfigurationPage", L"cfg.html");
    EXPECT_EQ(read(), S_OK);
    EXPECT_EQ(page, L"cfg.html");

    ASSERT_EQ(OpenInControl(L"http://h/p.html"), S_OK);
    ScriptStandin(Control(), L"answer:GetConfigurationPage", L"setup.html");
    EXPECT_EQ(read(), S_OK);
    EXPECT_EQ(page, L"setup.html");
    ScriptStandin(Control(), L"hr:GetConfigurationPage", L"0x80020009");
    EXPECT_EQ(read(), HRESULT(0x80020009));
}

TEST_F(PageSource, LocalPropertyUpdatesReachThePageWithTheValueRead)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    world.source->CVideoSourcePlace::m_name = L"n";
    CString id;
    FormatGuid(id, world.item->m_id);
    EXPECT_EQ(world.item->UpdateLocalProperty(L"", L"x"), E_INVALIDARG);
    EXPECT_EQ(world.item->UpdateLocalProperty(L"prop:nosuch", nullptr), kPropertyNotFound);
    CString visible;
    ASSERT_EQ(world.item->PropertyCall(L"prop:visible", visible, 1, 255), S_OK);
    Browser()->ClearJournal();
    EXPECT_EQ(world.item->UpdateLocalProperty(L"k", L"it's"), S_OK);
    EXPECT_EQ(world.item->UpdateLocalProperty(L"prop:name", nullptr), S_OK);   // the source's
    EXPECT_EQ(world.item->UpdateLocalProperty(L"prop:visible", nullptr), S_OK);  // the item's
    EXPECT_EQ(Journal(), (std::vector<CString>{
                             L"ExecuteScript(UpdateLocalProperty('k', 'it\\'s', '');)",
                             FormatString(L"ExecuteScript(UpdateLocalProperty('prop:name', 'n', '%s');)", id),
                             FormatString(L"ExecuteScript(UpdateLocalProperty('prop:visible', '%s', '%s');)",
                                          visible, id)}));

    ASSERT_EQ(OpenInControl(L"http://h/p.html"), S_OK);
    Control()->ClearJournal();
    EXPECT_EQ(world.item->UpdateLocalProperty(L"k", L"it's"), S_OK);
    EXPECT_EQ(JournalOf(Control()), (std::vector<CString>{L"Call(UpdateLocalProperty, k, it's, )"}));
}

TEST_F(PageSource, ContentCallsCheckNamesAndEscapeArguments)
{
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    CString result = L"kept";
    EXPECT_EQ(world.source->InvokeContentFunction(result, L"f();g", nullptr), E_INVALIDARG);
    EXPECT_TRUE(Lines(L"ExecuteScript(").empty());
    ScriptStandin(Browser(), L"react:f", L"done");
    ASSERT_EQ(world.source->InvokeContentFunction(result, L"f", L"a'b\nc"), S_OK);
    EXPECT_EQ(Lines(L"ExecuteScript("), (std::vector<CString>{L"ExecuteScript(f('a\\'b\\nc');)"}));
    EXPECT_EQ(result, L"done");  // the page answered through SetBrowserProperty

    CString value;
    EXPECT_EQ(world.source->CallContentGetSet(value, true, nullptr), S_OK);  // stored at set-up, empty
    EXPECT_EQ(world.source->CallContentGetSet(value, true, L"Other"), E_FAIL);

    // The page's key texts round-trip.
    Variant encrypted, decrypted;
    ASSERT_EQ(Call(L"EncryptString", {Variant(L"secret")}, &encrypted), S_OK);
    ASSERT_EQ(encrypted.vt, VT_BSTR);
    EXPECT_NE(encrypted.ToString(), L"secret");
    std::vector<Variant> back{Variant()};
    back[0].vt = VT_BSTR;
    back[0].bstrVal = SysAllocStringLen(encrypted.bstrVal, SysStringLen(encrypted.bstrVal));
    ASSERT_EQ(Call(L"DecryptString", back, &decrypted), S_OK);
    EXPECT_EQ(decrypted.ToString(), L"secret");
}

TEST_F(PageSource, AnUnsizedPageTakesItsFirstUserItemsSizeOnScreen)
{
    // The second item is in a scene of no list (a keyed or nested one counts too),
    // first while the main window marks it as its own: holding or blank.
    ComPtr<CVideoPlaceConfig> other;
    ASSERT_EQ(world.dlg.m_scenes.CreateScene(other), S_OK);
    ComPtr<CVideoItem> second;
    CreateVideoItem(second);
    other->m_items.push_back(second);
    second->BindOwnerFromSource(other.Get());
    second->AttachSource(world.source.Get());
    // The first item follows its scene's preset, whose box is not the item's own.
    const float own[] = {0.0f, 0.0f, 0.25f, 0.5f}, inPreset[] = {0.0f, 0.0f, 0.5f, 0.25f};
    std::copy(std::begin(own), std::end(own), world.item->m_position);
    const GUID presetId{0x9E, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    world.scene->m_presetId = presetId;
    const ComPtr<CVideoItemPreset> preset = world.item->FindOrCreatePreset(presetId);
    ASSERT_TRUE(preset);
    std::copy(std::begin(inPreset), std::end(inPreset), preset->m_position);
    world.source->m_type = kSourceWebPage;
    for (bool* mark : {&other->m_holding, &other->m_blank}) {
        *mark = true;
        EXPECT_EQ(world.source->UpdateContentSize(), S_OK);
        EXPECT_EQ(world.source->m_contentSize.cx, 0);  // one regular item: no size of its own
        *mark = false;
    }
    EXPECT_EQ(world.source->UpdateContentSize(), S_OK);
    EXPECT_EQ(world.source->m_contentSize.cx, 960);
    EXPECT_EQ(world.source->m_contentSize.cy, 270);
    RunQueued();
    const auto fired = ui.Scripts(L"videoitem:browsersizeforce");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0].Find(L"960,270;0,0"), 0);
    second->AttachSource(nullptr);
}

// "GetWebContent" of a page source, answered by the loopback test server.
class PageWebContent : public PageSource {
protected:
    static void SetUpTestSuite() { s_port = download_server::Start(); }
    static void TearDownTestSuite() { download_server::Quit(s_port); }

    // What follows the id in the page's answer to call 'id' in frame "f1".
    CString AnswerOf(int32_t id)
    {
        return download_server::AnswerOf(id, [&] { return Journal(); });
    }

    static int s_port;
};
int PageWebContent::s_port = 0;

TEST_F(PageWebContent, TheContentComesBackThroughTheCallbackInTheCallingFrame)
{
    ASSERT_NE(s_port, 0) << "the test server did not start";
    ASSERT_EQ(Open(download_server::Url(s_port, L"/p.html")), S_OK);  // a page of the server's own origin
    Variant id;
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/bytes/3"))}, &id), S_OK);
    ASSERT_EQ(id.vt, VT_I4);
    EXPECT_EQ(AnswerOf(id.lVal), L"\"xn6B\");, f1)");
    {
        ScopedLock hold(world.source->m_webContentLock);
        EXPECT_EQ(world.source->m_webContentDownloads.size(), 1u);
    }
    Variant refused;
    EXPECT_EQ(Call(L"GetWebContent", {Variant(L"file:///c:/x")}, &refused), E_INVALIDARG);
    EXPECT_EQ(refused.vt, VT_EMPTY);

    // The page's downloads go with its connection.
    world.source->Disconnect();
    ScopedLock hold(world.source->m_webContentLock);
    EXPECT_TRUE(world.source->m_webContentDownloads.empty());
}

// A site the user shows reads only its own origin, as its browser would let it:
// not another site, a loopback service or the intranet from the user's machine.
TEST_F(PageWebContent, ASitesPageReadsOnlyItsOwnOrigin)
{
    ASSERT_NE(s_port, 0) << "the test server did not start";
    ASSERT_EQ(Open(L"http://h/p.html"), S_OK);
    Variant refused;
    EXPECT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/bytes/3"))}, &refused), E_ACCESSDENIED);
    EXPECT_EQ(refused.vt, VT_EMPTY);
    // The server's own page, led away by a redirect, is refused the other origin.
    ASSERT_EQ(Open(download_server::Url(s_port, L"/p.html")), S_OK);
    const int other = download_server::Start();
    ASSERT_NE(other, 0);
    Variant redirected;
    const CString away = L"/redirect?to=" + download_server::Url(other, L"/bytes/3");
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, away))}, &redirected), S_OK);
    EXPECT_EQ(AnswerOf(redirected.lVal), FormatString(L"%d);, f1)", int(E_ACCESSDENIED)));
    download_server::Quit(other);
}

// The content a page asked for answers only that page: once the source is led
// to another page (its load start) the page's downloads have ended, and none
// of them answers the page that follows.
TEST_F(PageWebContent, ADownloadEndsWithThePageThatAskedForIt)
{
    ASSERT_NE(s_port, 0) << "the test server did not start";
    ASSERT_EQ(Open(download_server::Url(s_port, L"/p.html")), S_OK);
    Variant id;
    ASSERT_EQ(Call(L"GetWebContent", {Variant(download_server::Url(s_port, L"/stall"))}, &id), S_OK);
    ASSERT_EQ(id.vt, VT_I4);
    {
        ScopedLock hold(world.source->m_webContentLock);
        ASSERT_EQ(world.source->m_webContentDownloads.size(), 1u);
    }
    ASSERT_EQ(world.source->m_pageCallback->OnLoadStart(BStr(L"https://b.example/page.html")), S_OK);
    ScopedLock hold(world.source->m_webContentLock);
    EXPECT_TRUE(world.source->m_webContentDownloads.empty());
}

} // namespace
