// A source's plug-in grant on the control surface's document roads: callers
// below full access neither bring a grant in with item XML nor read one out of
// the documents served to them; presentation files are on this machine's drives.
#include <vector>

#include "app/GlobalScriptContext.h"
#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/LocalPaths.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/PageCaller.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kGrantedPage[] = L"http://pages.example/tool.html";

class PluginGrantRoads : public StandinTest {
public:  // the roads of the table reach the fixture
    PluginGrantRoads() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"grantroads")) {}
    void SetUp() override
    {
        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
    }
    CString Grant() { return ComputeDllGrant(kGrantedPage, &dlg); }
    // The page item with the grant its address earns.
    CString ItemXml() { return FormatString(L"<item type=\"8\" item=\"%s\" DllGrant=\"%s\"/>", kGrantedPage, Grant()); }
    // The page's source wherever it is shown; none when no scene shows it.
    CVideoSource* PageSource(const wchar_t* address = kGrantedPage)
    {
        CVideoSource* found = nullptr;
        dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
            for (const ComPtr<CVideoItem>& item : scene.m_items)
                if (item->GetSource() && item->GetSource()->m_item == address) found = item->GetSource();
            return !found;
        });
        return found;
    }
    // Whether the source's inline page loads as the program's own: only as a
    // full-access caller stored it.
    static bool ShowsOwnInlinePage(const CVideoSource& source) { return source.m_fullAccessPath == source.m_item; }
    // The next start: the stored presentation read back into the first view.
    void Restart()
    {
        dlg.BuildPresentationXml();
        ASSERT_EQ(dlg.LoadDefaultPresentation(), S_OK);
        dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
    }
    // What Ctrl+V in the first view's workspace does.
    void PressCtrlV()
    {
        dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
        ASSERT_EQ(dlg.m_views[0]->m_currentScene->PasteItems(L"user_paste", nullptr, 1), S_OK);
    }
    HRESULT Get(const wchar_t* name, CString& value, UINT level) { return dlg.AccessProperty(name, value, 1, level); }
    HRESULT Set(const wchar_t* name, const CString& value, UINT level)
    {
        CString written(value);
        return dlg.AccessProperty(name, written, 0, level);
    }
    CString Granted(CVideoSource& source)
    {
        CString granted;
        EXPECT_EQ(source.PropertyCall(L"prop:dlldogrant", granted, 1, 10), S_OK);
        return granted;
    }
    ScratchFolder folder;
    CCorvixMavrenDlg dlg;
};

// Each road that adds or replaces sources from XML.
struct ItemXmlRoad {
    const wchar_t* name;
    HRESULT (*apply)(PluginGrantRoads&, const CString& itemXml, UINT level);
};
const ItemXmlRoad kItemXmlRoads[] = {
    {L"additem", [](PluginGrantRoads& t, const CString& xml, UINT level) { return t.dlg.Call(L"additem", xml, level); }},
    {L"addcollection",
     [](PluginGrantRoads& t, const CString& xml, UINT level) { return t.dlg.Call(L"addcollection", xml, level); }},
    {L"pastesrc",
     [](PluginGrantRoads& t, const CString& xml, UINT level) {
         const HRESULT copied = t.dlg.SetClipboardSourceText(xml);
         return FAILED(copied) ? copied : t.dlg.Call(L"pastesrc", nullptr, level);
     }},
    {L"sceneconfig:",
     [](PluginGrantRoads& t, const CString& xml, UINT level) {
         return t.Set(L"sceneconfig:0", L"<placement>" + xml + L"</placement>", level);
     }},
    {L"sceneconfig",
     [](PluginGrantRoads& t, const CString& xml, UINT level) {
         return t.Set(L"sceneconfig", L"<configuration><placement>" + xml + L"</placement></configuration>", level);
     }},
    {L"loadpresets",
     [](PluginGrantRoads& t, const CString& xml, UINT level) {
         const CString file = t.folder.File(L"granted.MPres");
         WriteFileBytes(file, "<configuration><placement>" + ToUtf8(xml) +
                                  "</placement></configuration>");
         return t.dlg.Call(L"loadpresets", file, level);
     }},
};

// Each road that adds or replaces sources from XML, at a page's level and at
// full access: the grant comes in at full access only.
TEST_F(PluginGrantRoads, ItemXmlBringsAGrantInAtFullAccessOnly)
{
    for (const ItemXmlRoad& road : kItemXmlRoads) {
        for (const UINT level : {20u, 255u}) {
            ASSERT_EQ(dlg.NewPresentation(), S_OK);
            ASSERT_EQ(road.apply(*this, ItemXml(), level), S_OK) << road.name << " " << level;
            CVideoSource* source = PageSource();
            ASSERT_TRUE(source) << road.name;
            EXPECT_EQ(source->m_dllGrant, level == 255 ? Grant() : CString()) << road.name << " " << level;
            EXPECT_EQ(Granted(*source), level == 255 ? L"1" : L"0") << road.name << " " << level;
        }
    }
}

// The documents and copies served below full access leave the grant out; full
// access and the stored presentation keep it, and a page's own document set
// back leaves the running source granted.
TEST_F(PluginGrantRoads, ServedDocumentsCarryTheGrantAtFullAccessOnly)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    CVideoSource* source = PageSource();
    ASSERT_TRUE(source);
    const CString grant = L"DllGrant=\"" + Grant() + L"\"";
    for (const wchar_t* name : {L"sceneconfig", L"sceneconfig:0", L"sceneconfign:0", L"sceneconfigstats:0"}) {
        CString document;
        ASSERT_EQ(Get(name, document, 20), S_OK) << name;
        EXPECT_LT(document.Find(L"DllGrant"), 0) << name << ": " << document.GetString();
        ASSERT_EQ(Get(name, document, 255), S_OK) << name;
        EXPECT_GE(document.Find(grant), 0) << name;
    }
    ComPtr<CVideoItem> item(source->m_itemList.front());
    CString copy;
    ASSERT_EQ(item->PropertyCall(L"copy", copy, 1, 10), S_OK);
    EXPECT_LT(copy.Find(Grant()), 0) << copy.GetString();
    ASSERT_EQ(item->PropertyCall(L"copy", copy, 1, 255), S_OK);
    EXPECT_GE(copy.Find(grant), 0);
    dlg.BuildPresentationXml();
    EXPECT_GE(dlg.PresentationXml().Find(grant), 0);  // what the program stores for itself

    CString served;
    ASSERT_EQ(Get(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(Set(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(PageSource(), source);
    EXPECT_EQ(source->m_dllGrant, Grant());
    EXPECT_EQ(Granted(*source), L"1");
}

// Pages hear a change of a document as their own level reads it, and the
// clipboard's copies, made by the views at full access, lose their grants
// below it.
TEST_F(PluginGrantRoads, ChangeReportsAndTheClipboardCarryTheGrantAtFullAccessOnly)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    ComPtr<CTestSubscriber> guest(new CTestSubscriber(true)), studio(new CTestSubscriber(true));
    ASSERT_TRUE(guest->m_page && studio->m_page);
    guest->m_level = 20;
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(guest, BStr(L"top"), L""), S_OK);
    ASSERT_EQ(dlg.m_appEventHandlers.AddEventHandler(studio, BStr(L"top"), L""), S_OK);
    CString served;
    ASSERT_EQ(Get(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(dlg.SetProperty(L"sceneconfig:0", served, 20), S_OK);
    const auto heard = [](CTestSubscriber* page) {
        CString all;
        for (const CString& line : Deliveries(page))
            if (line.Find(L"OnPropertyChange") >= 0) all += line;
        return all;
    };
    const CString guestHeard = heard(guest), studioHeard = heard(studio);
    EXPECT_GE(guestHeard.Find(kGrantedPage), 0) << guestHeard.GetString();  // the document itself
    EXPECT_LT(guestHeard.Find(L"DllGrant"), 0) << guestHeard.GetString();
    EXPECT_GE(studioHeard.Find(Grant()), 0) << studioHeard.GetString();
    dlg.m_appEventHandlers.RemoveAllEventHandlers(guest);
    dlg.m_appEventHandlers.RemoveAllEventHandlers(studio);

    CString copy;
    ASSERT_EQ(PageSource()->m_itemList.front()->PropertyCall(L"copy", copy, 1, 255), S_OK);
    ASSERT_EQ(dlg.SetClipboardSourceText(L"note " + copy + copy), S_OK);  // joined copies, as "copy+" makes
    CString clipboard;
    ASSERT_EQ(Get(L"app:clipboard", clipboard, 20), S_OK);
    EXPECT_GE(clipboard.Find(kGrantedPage), 0) << clipboard.GetString();
    EXPECT_LT(clipboard.Find(L"DllGrant"), 0) << clipboard.GetString();
    ASSERT_EQ(Get(L"app:clipboard", clipboard, 255), S_OK);
    EXPECT_EQ(clipboard, L"note " + copy + copy);
}

// A caller below full access that points a running granted page elsewhere
// takes the grant away with the address: pointed back, it has none. Nor does
// such a caller set the script that runs in the granted page.
TEST_F(PluginGrantRoads, ARunningSourceKeepsItsGrantOnlyOnItsOwnAddress)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    const ComPtr<CVideoSource> source(PageSource());
    ASSERT_TRUE(source);
    CString served;
    ASSERT_EQ(Get(L"sceneconfig:0", served, 20), S_OK);
    CString scripted = served;
    ASSERT_EQ(scripted.Replace(L"BrowserJs=\"\"", L"BrowserJs=\"steal();\""), 1);
    ASSERT_EQ(Set(L"sceneconfig:0", scripted, 20), S_OK);
    ASSERT_EQ(PageSource(), source.Get());
    EXPECT_TRUE(source->m_browserJs.IsEmpty());
    EXPECT_EQ(Granted(*source), L"1");

    CString elsewhere = served;
    elsewhere.Replace(kGrantedPage, L"http://elsewhere.example/p.html");
    ASSERT_EQ(Set(L"sceneconfig:0", elsewhere, 20), S_OK);
    ASSERT_EQ(source->m_item, L"http://elsewhere.example/p.html");  // the running source took the address
    EXPECT_TRUE(source->m_dllGrant.IsEmpty());
    EXPECT_FALSE(source->MayCallDlls());
    ASSERT_EQ(Set(L"sceneconfig:0", served, 20), S_OK);
    ASSERT_EQ(source->m_item, kGrantedPage);
    EXPECT_EQ(Granted(*source), L"0");
    EXPECT_FALSE(source->MayCallDlls());
}

// A caller below full access leaves the configuration of a granted page's
// address (what the page reads after the '*') as it is, and the grant with it;
// full access changes it and the grant stays.
TEST_F(PluginGrantRoads, TheConfigurationOfAGrantedAddressChangesAtFullAccessOnly)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    const ComPtr<CVideoSource> source(PageSource());
    ASSERT_TRUE(source);
    CString served;
    ASSERT_EQ(Get(L"sceneconfig:0", served, 20), S_OK);
    const CString configured = CString(kGrantedPage) + L"*mine";
    CString changed = served;
    ASSERT_GT(changed.Replace(CString(L"\"") + kGrantedPage + L"\"", L"\"" + configured + L"\""), 0);
    ASSERT_EQ(Set(L"sceneconfig:0", changed, 20), S_OK);
    EXPECT_EQ(source->m_item, kGrantedPage);
    EXPECT_EQ(Granted(*source), L"1");

    ASSERT_EQ(Get(L"sceneconfig:0", served, 255), S_OK);
    changed = served;
    ASSERT_GT(changed.Replace(CString(L"\"") + kGrantedPage + L"\"", L"\"" + configured + L"\""), 0);
    ASSERT_EQ(Set(L"sceneconfig:0", changed, 255), S_OK);
    EXPECT_EQ(source->m_item, configured);
    EXPECT_EQ(Granted(*source), L"1");
}

// The address properties of the item and of its source: a caller below full
// access that points a granted page elsewhere takes the grant away with the
// address, so that pointed back with a configuration of its own the page has
// none. At full access the grant stays with its address.
TEST_F(PluginGrantRoads, AnAddressPointedAwayAndBackBelowFullAccessHasNoGrant)
{
    using Point = HRESULT (*)(CVideoItem&, const CString& address, UINT level);
    const struct {
        const wchar_t* name;
        Point point;
    } roads[] = {
        {L"item", [](CVideoItem& item, const CString& address, UINT level) {
             CString value = address;
             return item.PropertyCall(L"prop:item", value, 0, level);
         }},
        {L"type", [](CVideoItem& item, const CString& address, UINT level) {
             CString value = L"8," + address;
             return item.PropertyCall(L"prop:type", value, 0, level);
         }},
        {L"srcitem", [](CVideoItem& item, const CString& address, UINT level) {
             CString value = address;
             return item.GetSource()->PropertyCall(L"prop:srcitem", value, 0, level);
         }},
    };
    const CString configured = CString(kGrantedPage) + L"*mine";
    for (const auto& road : roads) {
        for (const UINT level : {20u, 255u}) {
            ASSERT_EQ(dlg.NewPresentation(), S_OK);
            ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
            const ComPtr<CVideoItem> item(PageSource()->m_itemList.front());
            ASSERT_EQ(road.point(*item, L"http://elsewhere.example/p.html", level), S_OK) << road.name;
            ASSERT_FALSE(item->GetSource()->m_dllGranted) << road.name;
            ASSERT_EQ(road.point(*item, configured, level), S_OK) << road.name << " " << level;
            ASSERT_EQ(item->GetSource()->m_item, configured) << road.name;
            EXPECT_EQ(item->GetSource()->m_dllGranted, level == 255) << road.name << " " << level;
            EXPECT_EQ(Granted(*item->GetSource()), level == 255 ? L"1" : L"0") << road.name << " " << level;
        }
    }
}

// An inline page is the program's own only as a full-access caller stored it;
// so it stays when the studio keeps its presentation and reads it back, at
// full access, at the next start.
TEST_F(PluginGrantRoads, AnInlinePageKeepsWhoStoredItAcrossARestart)
{
    constexpr wchar_t kPage[] = L"<p>inline</p>";
    const CString xml = L"<item type=\"8\" item=\"&lt;p&gt;inline&lt;/p&gt;\"/>";
    using Store = HRESULT (*)(PluginGrantRoads&, const CString& itemXml, UINT level);
    const struct {
        const wchar_t* name;
        Store store;
    } roads[] = {
        {L"additem", [](PluginGrantRoads& t, const CString& item, UINT level) { return t.dlg.Call(L"additem", item, level); }},
        {L"sceneconfig:0",
         [](PluginGrantRoads& t, const CString& item, UINT level) {
             return t.Set(L"sceneconfig:0", L"<placement>" + item + L"</placement>", level);
         }},
        {L"srcitem",
         [](PluginGrantRoads& t, const CString&, UINT level) {
             const HRESULT added = t.dlg.Call(L"additem", L"<item type=\"8\" item=\"http://h/p.html\"/>", 255);
             CString page = L"<p>inline</p>";
             CVideoSource* source = t.PageSource(L"http://h/p.html");
             if (FAILED(added) || !source) return E_FAIL;
             return source->PropertyCall(L"prop:srcitem", page, 0, level);
         }},
    };
    for (const auto& road : roads) {
        for (const UINT level : {20u, 255u}) {
            ASSERT_EQ(dlg.NewPresentation(), S_OK);
            ASSERT_EQ(road.store(*this, xml, level), S_OK) << road.name << " " << level;
            ASSERT_TRUE(PageSource(kPage)) << road.name;
            EXPECT_EQ(ShowsOwnInlinePage(*PageSource(kPage)), level == 255) << road.name << " " << level;
            Restart();
            ASSERT_TRUE(PageSource(kPage)) << road.name;
            EXPECT_EQ(ShowsOwnInlinePage(*PageSource(kPage)), level == 255) << road.name << " " << level << " restarted";
        }
    }
}

// Any page may put text on the clipboard ("CopyToClipboard"): pasted with
// Ctrl+V it brings neither a grant nor an inline page of the program's own.
// The program's own copy, told apart by its own format (beside the plain text
// when "copypastetext" is set), keeps both.
TEST_F(PluginGrantRoads, OnlyTheProgramsOwnCopyPastesAGrantOrAnOwnPage)
{
    constexpr wchar_t kPage[] = L"<p>inline</p>";
    const CString inlineXml = L"<item type=\"8\" item=\"&lt;p&gt;inline&lt;/p&gt;\"/>";
    for (const int32_t plainText : {0, 1}) {
        dlg.m_settings.m_copyPasteText = plainText;
        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        ASSERT_EQ(dlg.SetClipboardText(ItemXml() + inlineXml, CF_UNICODETEXT), S_OK);  // as the page call does
        PressCtrlV();
        ASSERT_TRUE(PageSource()) << plainText;
        ASSERT_TRUE(PageSource(kPage)) << plainText;
        EXPECT_TRUE(PageSource()->m_dllGrant.IsEmpty()) << plainText;
        EXPECT_EQ(Granted(*PageSource()), L"0") << plainText;
        EXPECT_FALSE(ShowsOwnInlinePage(*PageSource(kPage))) << plainText;

        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
        ASSERT_EQ(dlg.Call(L"additem", inlineXml, 255), S_OK);
        CString copy, second;
        ASSERT_EQ(PageSource()->m_itemList.front()->PropertyCall(L"copy", copy, 1, 255), S_OK);
        ASSERT_EQ(PageSource(kPage)->m_itemList.front()->PropertyCall(L"copy", second, 1, 255), S_OK);
        ASSERT_EQ(dlg.SetClipboardSourceText(copy + second), S_OK);
        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        PressCtrlV();
        ASSERT_TRUE(PageSource() && PageSource(kPage)) << plainText;
        EXPECT_EQ(Granted(*PageSource()), L"1") << plainText;
        EXPECT_TRUE(ShowsOwnInlinePage(*PageSource(kPage))) << plainText;
    }
}

// Pages of the program's own origin: a file of the program's folder and a page
// the program registered, each with a configuration.
struct OwnOriginPage {
    const wchar_t* name;
    CString address;
};
const std::vector<OwnOriginPage>& OwnOriginPages()
{
    static const std::vector<OwnOriginPage> pages = {
        {L"drive", CCorvixMavrenDlg::GetProgramFolder() + L"\\pages\\tool.html*cfg"},
        {L"registered", L"html:tool*cfg"},
    };
    return pages;
}
CString OwnPageXml(const OwnOriginPage& page, const wchar_t* script, bool grouped = false)
{
    const CString xml = FormatString(L"<item type=\"8\" item=\"%s\" BrowserJs=\"%s\"/>", page.address, script);
    return grouped ? L"<item type=\"12\"><placement>" + xml + L"</placement></item>" : xml;
}
// Item XML below full access brings neither a script nor the program's own
// page in: the page it adds has no rights and no script of the caller's. At
// full access both come in.
TEST_F(PluginGrantRoads, ItemXmlBringsAScriptAndAnOwnPageInAtFullAccessOnly)
{
    dlg.m_pages.html[L"tool"] = L"<p>tool</p>";
    // The page alone, and inside a group.
    for (const ItemXmlRoad& road : kItemXmlRoads) {
        for (const auto& [page, grouped] : {std::pair{OwnOriginPages()[0], false}, std::pair{OwnOriginPages()[1], false},
                                            std::pair{OwnOriginPages()[0], true}}) {
            for (const UINT level : {20u, 255u}) {
                ASSERT_EQ(dlg.NewPresentation(), S_OK);
                dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
                ASSERT_EQ(road.apply(*this, OwnPageXml(page, L"run();", grouped), level), S_OK)
                    << road.name << " " << level << " " << grouped;
                // So it stays at the next start, which reads the presentation at full access.
                for (const bool restarted : {false, true}) {
                    if (restarted) Restart();
                    CVideoSource* source = PageSource(page.address);
                    ASSERT_TRUE(source) << road.name << " " << page.name << " " << level << " " << restarted;
                    const bool full = level == 255;
                    EXPECT_EQ(source->m_browserJs, full ? L"run();" : L"") << road.name << " " << page.name;
                    EXPECT_EQ(StoredRightsOfPage(*source), full ? PageRights::kOwnPage : PageRights::kNone)
                        << road.name << " " << page.name << " " << level << " " << restarted;
                }
            }
        }
    }
}

// A copy made below full access goes to the clipboard in the program's own
// format: Ctrl+V brings its script and address in marked as that caller's, and
// so they stay across a restart. The page then has no rights.
TEST_F(PluginGrantRoads, ACopyBelowFullAccessPastesAsThatCallersContent)
{
    const OwnOriginPage& page = OwnOriginPages()[0];
    ASSERT_EQ(dlg.Call(L"additem", OwnPageXml(page, L"run();"), 255), S_OK);
    ASSERT_TRUE(PageSource(page.address));
    CString copy = L"copy";
    ASSERT_EQ(PageSource(page.address)->m_itemList.front()->PropertyCall(L"copy", copy, 0, 20), S_OK);
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    PressCtrlV();
    for (const bool restarted : {false, true}) {
        if (restarted) Restart();
        CVideoSource* source = PageSource(page.address);
        ASSERT_TRUE(source) << restarted;
        EXPECT_EQ(source->m_browserJs, L"run();") << restarted;
        EXPECT_NE(source->m_fullAccessScript, source->m_browserJs) << restarted;
        EXPECT_EQ(StoredRightsOfPage(*source), PageRights::kNone) << restarted;
    }
}

// Below full access the configuration of a page of the program's own origin
// (what follows its address's '*') stays as it is on every road; a page of no
// rights takes a caller's. At full access it changes.
TEST_F(PluginGrantRoads, TheConfigurationOfAnOwnPageChangesAtFullAccessOnly)
{
    dlg.m_pages.html[L"tool"] = L"<p>tool</p>";
    using Change = HRESULT (*)(PluginGrantRoads&, CVideoItem&, const CString& address, UINT level);
    const struct {
        const wchar_t* name;
        Change change;
    } roads[] = {
        {L"item", [](PluginGrantRoads&, CVideoItem& item, const CString& address, UINT level) {
             CString value = address;
             return item.PropertyCall(L"prop:item", value, 0, level);
         }},
        {L"srcitem", [](PluginGrantRoads&, CVideoItem& item, const CString& address, UINT level) {
             CString value = address;
             return item.GetSource()->PropertyCall(L"prop:srcitem", value, 0, level);
         }},
        {L"sceneconfig:0", [](PluginGrantRoads& t, CVideoItem& item, const CString& address, UINT level) {
             CString served;
             const HRESULT read = t.Get(L"sceneconfig:0", served, level);
             if (FAILED(read)) return read;
             served.Replace(L"\"" + item.GetSource()->m_item + L"\"", L"\"" + address + L"\"");
             return t.Set(L"sceneconfig:0", served, level);
         }},
    };
    const OwnOriginPage noRights = {L"web", L"http://pages.example/tool.html*cfg"};
    std::vector<OwnOriginPage> pages = OwnOriginPages();
    pages.push_back(noRights);
    for (const auto& road : roads) {
        for (const OwnOriginPage& page : pages) {
            for (const UINT level : {20u, 255u}) {
                ASSERT_EQ(dlg.NewPresentation(), S_OK);
                dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
                ASSERT_EQ(dlg.Call(L"additem", OwnPageXml(page, L""), 255), S_OK);
                const ComPtr<CVideoSource> source(PageSource(page.address));
                ASSERT_TRUE(source) << page.name;
                const ComPtr<CVideoItem> item(source->m_itemList.front());
                const CString changed = CString(page.address).Left(CString(page.address).Find(L'*')) + L"*mine";
                const bool refused = level < 255 && &page != &pages.back();
                const HRESULT hr = road.change(*this, *item, changed, level);
                // A scene document keeps what it may not change and applies the rest.
                const HRESULT expected = refused && road.name != CString(L"sceneconfig:0") ? E_ACCESSDENIED : S_OK;
                EXPECT_EQ(hr, expected) << road.name << " " << page.name << " " << level;
                CVideoSource* now = item->GetSource();
                ASSERT_TRUE(now) << road.name;
                EXPECT_EQ(now->m_item, refused ? CString(page.address) : changed)
                    << road.name << " " << page.name << " " << level;
                EXPECT_EQ(StoredRightsOfPage(*now), &page == &pages.back() ? PageRights::kNone : PageRights::kOwnPage)
                    << road.name << " " << page.name << " " << level;
            }
        }
    }
}

// A detour through a type whose path has no configuration part (a screen
// source takes the whole text as its name): turned back into a page with a
// configuration of the caller's, the page is not the program's own.
TEST_F(PluginGrantRoads, AnOwnPageTurnedIntoAnotherTypeAndBackIsNotTheProgramsOwn)
{
    const OwnOriginPage& page = OwnOriginPages()[0];
    const CString mine = CCorvixMavrenDlg::GetProgramFolder() + L"\\pages\\tool.html*mine";
    using Step = HRESULT (*)(PluginGrantRoads&, CVideoItem&, const CString& value);
    const struct {
        const wchar_t* name;
        Step step;
    } roads[] = {
        {L"type", [](PluginGrantRoads&, CVideoItem& item, const CString& value) {
             CString text = value;
             return item.PropertyCall(L"prop:type", text, 0, 20);
         }},
        {L"srctype", [](PluginGrantRoads&, CVideoItem& item, const CString& value) {
             CString text = value;
             return item.GetSource()->PropertyCall(L"prop:srctype", text, 0, 20);
         }},
        {L"sceneconfig:0", [](PluginGrantRoads& t, CVideoItem& item, const CString& value) {
             CString served;
             const HRESULT read = t.Get(L"sceneconfig:0", served, 20);
             if (FAILED(read)) return read;
             const int comma = value.Find(L',');
             const CVideoSource& source = *item.GetSource();
             served.Replace(FormatString(L"type=\"%u\"", source.m_type), L"type=\"" + value.Left(comma) + L"\"");
             if (comma + 1 < value.GetLength())
                 served.Replace(L"\"" + source.m_item + L"\"", L"\"" + value.Mid(comma + 1) + L"\"");
             return t.Set(L"sceneconfig:0", served, 20);
         }},
    };
    for (const auto& road : roads) {
        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        dlg.m_views[0]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(0));
        ASSERT_EQ(dlg.Call(L"additem", OwnPageXml(page, L""), 255), S_OK);
        const ComPtr<CVideoItem> item(PageSource(page.address)->m_itemList.front());
        road.step(*this, *item, L"5,");
        road.step(*this, *item, L"8," + mine);
        CVideoSource* source = item->GetSource();
        ASSERT_TRUE(source) << road.name;
        EXPECT_FALSE(source->m_type == kSourceWebPage && source->m_item == mine &&
                     StoredRightsOfPage(*source) != PageRights::kNone)
            << road.name << ": " << source->m_type << " " << source->m_item.GetString();
    }
}

// Below full access presentations are read and written on this machine's
// drives only: a network path would open a session with the user's credentials.
TEST_F(PluginGrantRoads, PresentationFilesBelowFullAccessAreOnTheDrives)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    for (const wchar_t* path : {L"\\\\pages.example\\share\\p.MPres", L"\\\\?\\UNC\\pages.example\\share\\p.MPres",
                                L"\\\\.\\pipe\\p", L"p.MPres", L"\\\\pages.example\\share\\p.MPres|C:\\media"}) {
        EXPECT_EQ(dlg.Call(L"savepresets", path, 20), E_ACCESSDENIED) << path;
        EXPECT_EQ(dlg.Call(L"loadpresets", path, 20), E_ACCESSDENIED) << path;
        EXPECT_TRUE(PageSource()) << path;  // nothing was replaced
    }
    const CString file = folder.File(L"kept.MPres");
    ASSERT_TRUE(IsDriveLetterPath(file)) << file.GetString();
    ASSERT_EQ(dlg.Call(L"savepresets", file, 20), S_OK);
    EXPECT_NE(ReadFileBytes(file).find("DllGrant"), std::string::npos);  // a saved file keeps the grant
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    ASSERT_EQ(dlg.Call(L"loadpresets", file, 20), S_OK);
    ASSERT_TRUE(PageSource());
    EXPECT_TRUE(PageSource()->m_dllGrant.IsEmpty());
    ASSERT_EQ(dlg.Call(L"loadpresets", file, 255), S_OK);
    EXPECT_EQ(PageSource()->m_dllGrant, Grant());
}

// Below full access a presentation is read from XML text or from a file whose
// path and media folder are on this machine's drives, by "loadpresets" and by a
// set of "sceneconfig" alike; full access reads any path.
TEST_F(PluginGrantRoads, PresentationsReadBelowFullAccessComeFromTheDrives)
{
    ASSERT_EQ(dlg.Call(L"additem", ItemXml(), 255), S_OK);
    const CString file = folder.File(L"read.MPres");
    ASSERT_EQ(dlg.Call(L"savepresets", file, 255), S_OK);
    using Read = HRESULT (*)(PluginGrantRoads&, const CString& text, UINT level);
    const struct {
        const wchar_t* name;
        Read read;
    } roads[] = {
        {L"loadpresets", [](PluginGrantRoads& t, const CString& text, UINT level) {
             return t.dlg.Call(L"loadpresets", text, level);
         }},
        {L"sceneconfig", [](PluginGrantRoads& t, const CString& text, UINT level) {
             return t.Set(L"sceneconfig", text, level);
         }},
    };
    const CString refused[] = {
        L"\\\\pages.example\\share\\p.MPres", L"\\\\.\\pipe\\p", L"\\\\?\\" + file,
        file + L"|\\\\pages.example\\share", file + L"|//pages.example/share", file + L"|\\\\.\\pipe\\p",
    };
    for (const auto& road : roads) {
        for (const CString& text : refused) {
            EXPECT_EQ(road.read(*this, text, 20), E_ACCESSDENIED) << road.name << " " << text.GetString();
            EXPECT_TRUE(PageSource()) << road.name;  // nothing was replaced
        }
        const struct {
            CString text;
            UINT level;
        } accepted[] = {
            {file, 20}, {file + L"|" + folder.Path(), 20},
            {L"\\\\?\\" + file, 255}, {file + L"|\\\\?\\" + folder.Path(), 255},
        };
        for (const auto& one : accepted) {
            ASSERT_EQ(dlg.NewPresentation(), S_OK);
            EXPECT_EQ(road.read(*this, one.text, one.level), S_OK) << road.name << " " << one.text.GetString();
            EXPECT_TRUE(PageSource()) << road.name << " " << one.text.GetString();
        }
    }
}

// A caller's path is logged with its line breaks escaped: it cannot write a
// line that looks like the program's own.
TEST_F(PluginGrantRoads, CallersPathsCannotForgeLogLines)
{
    const CString forged = folder.File(L"missing.MPres\r\n[161216/101010.000] forged");
    for (const wchar_t* command : {L"loadpresets", L"savepresets"}) {
        LogCapture log;
        EXPECT_TRUE(FAILED(dlg.Call(command, forged, 20))) << command;
        const std::wstring text = log.Text();
        EXPECT_EQ(text.find(L"\n[161216"), std::wstring::npos) << text;
        EXPECT_NE(text.find(L"\\r\\n[161216/101010.000] forged"), std::wstring::npos) << text;
    }
}

} // namespace
