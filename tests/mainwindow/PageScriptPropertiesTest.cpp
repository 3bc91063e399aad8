// The page and script plug-in groups through the control surface: pages by key
// and the items and panels that show them, the maps pages read back, the
// tutorial configuration, host windows; named script contexts, the scripts
// their properties become, grants, the presentation's properties and the
// clipboard's level.
#include <memory>
#include <vector>

#include "app/GlobalScriptContext.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/BrowserHost.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "sources/ConnectionSeams.h"
#include "sources/SourceBridgeCalls.h"
#include "sources/SourceWorld.h"

namespace {

// A main window with one item showing a web page, and a named script context
// "Ctx" whose page is a stand-in browser.
class PageScriptProperties : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.OwnWindowAndEngine());
        context = AddContext(L"Ctx");
        ASSERT_TRUE(context);
    }
    void TearDown() override
    {
        world.source->Disconnect();
        world.dlg.m_plugins.namedContexts.clear();
        StandinTest::TearDown();
    }
    ComPtr<CGlobalScriptContext> AddContext(const wchar_t* name)
    {
        ComPtr<IBrowserHost> host;
        ComPtr<CGlobalScriptContext> added;
        if (FAILED(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER)) ||
            FAILED(CGlobalScriptContext::CreateInstance(added, &world.dlg)) ||
            FAILED(host->CreateBrowser(added->m_page.m_browser.Put())))
            return nullptr;
        world.dlg.m_plugins.namedContexts[name] = added;
        return added;
    }
    // The item shows the page at 'path', loaded.
    void OpenPage(const wchar_t* path)
    {
        world.source->m_type = kSourceWebPage;
        world.source->m_item = path;
        ASSERT_EQ(world.source->Connect(), S_OK);
        if (world.item->m_holdsSourceUse) return;
        world.item->m_holdsSourceUse = 1;  // as a scene that shows the item loads it
        ++world.source->m_useCount;
    }
    static std::vector<CString> Scripts(ICefBrowser* page)
    {
        std::vector<CString> scripts;
        for (const CString& line : JournalOf(ControlOf(page)))
            if (line.Left(14) == L"ExecuteScript(") scripts.push_back(line.Mid(14, line.GetLength() - 15));
        return scripts;
    }
    std::vector<CString> ContextScripts(CGlobalScriptContext* of) { return Scripts(of->m_page.m_browser.Get()); }
    std::vector<CString> ItemScripts() { return Scripts(world.source->m_pageBrowser.Get()); }

    HRESULT Get(const wchar_t* name, CString& value, UINT level = 255)
    {
        return world.dlg.AccessProperty(name, value, 1, level);
    }
    HRESULT Set(const wchar_t* name, const wchar_t* value, UINT level = 255)
    {
        CString written(value);
        return world.dlg.AccessProperty(name, written, 0, level);
    }
    CCorvixMavrenView& View(size_t index) { return *world.dlg.m_views[index]; }

    SourceWorld world;
    ComPtr<CGlobalScriptContext> context;
};

// ---- Pages ----

TEST_F(PageScriptProperties, APageKeyIsLowerCaseAndItsItemsAndPanelsLoadItAgain)
{
    OpenPage(L"html:intro*x");
    const ComPtr<ICefBrowser> first = world.source->m_pageBrowser;
    ASSERT_TRUE(first);
    ASSERT_EQ(Set(L"html:introduction", L"<p>other</p>"), S_OK);
    EXPECT_EQ(world.source->m_pageBrowser.Get(), first.Get()) << "another key";
    ASSERT_EQ(Set(L"html:Intro", L"<p>hi</p>"), S_OK);
    CString page;
    ASSERT_EQ(Get(L"html:intro", page), S_OK);
    EXPECT_EQ(page, L"<p>hi</p>");
    EXPECT_NE(world.source->m_pageBrowser.Get(), first.Get()) << "the item started over";

    // The properties page of a view in HTML mode and a view's bottom panel.
    for (size_t index : {0u, 1u}) View(index).m_created = 1;
    View(0).m_panelFlags = CCorvixMavrenView::kOptionItemProperties;
    View(1).m_panelFlags = CCorvixMavrenView::kOptionBottomPanel;
    ASSERT_EQ(Set(L"htmlparams:videoitemprop", L"props-config"), S_OK);
    ASSERT_EQ(Set(L"html:VideoItemProp", L"<p>props</p>"), S_OK);
    EXPECT_EQ(View(0).m_video.m_html.m_page, L"html:videoitemprop");
    EXPECT_EQ(View(0).m_video.m_html.m_browserOptions, L"props-config");
    ASSERT_EQ(Set(L"html:bottompanel1", L"https://h/panel.html"), S_OK);
    EXPECT_EQ(View(1).m_html.m_page, L"https://h/panel.html");
    ASSERT_EQ(Set(L"html:bottompanel0", L"https://h/zero.html"), S_OK);
    EXPECT_EQ(View(1).m_html.m_page, L"https://h/panel.html") << "view 0 has no bottom panel";
}

TEST_F(PageScriptProperties, PageMapsAreWhatPagesReadBack)
{
    ASSERT_EQ(Set(L"videoitemprop:Team", L"red"), S_OK);
    ASSERT_EQ(Set(L"protectedprop:token", L"t1"), S_OK);
    EXPECT_EQ(source_bridge::LookUpOwnerMap(*world.source, L"team", false), L"red");
    EXPECT_EQ(source_bridge::LookUpOwnerMap(*world.source, L"token", true), L"t1");
    EXPECT_EQ(source_bridge::LookUpOwnerMap(*world.source, L"token", false), L"") << "each map its own";
    ASSERT_EQ(Set(L"videoitemprop:team", L""), S_OK);
    EXPECT_EQ(source_bridge::LookUpOwnerMap(*world.source, L"team", false), L"");

    ASSERT_EQ(Set(L"videoitemhtmlparams", L"<params cookies=\"1\"/>"), S_OK);
    EXPECT_EQ(connection_seams::PageSourceHtmlParams(&world.dlg), L"<params cookies=\"1\"/>");
    CString value;
    EXPECT_EQ(Get(L"htmlcall:anything", value), E_NOTIMPL);
    EXPECT_EQ(Set(L"htmlcall:anything", L"x"), S_OK);
}

TEST_F(PageScriptProperties, TheTutorialConfigurationReachesThePageAndItsAddress)
{
    OpenPage(L"page.html*old");
    View(0).m_created = 1;
    View(0).m_tutorialItem = world.item;
    ASSERT_EQ(Set(L"tutorialconfig", L"cfg"), S_OK);
    EXPECT_EQ(ItemScripts(), (std::vector<CString>{L"SetConfiguration('cfg');"}));
    EXPECT_EQ(world.source->m_item, L"page.html*cfg");
    CString value;
    ASSERT_EQ(Get(L"tutorialconfig", value), S_OK);
    EXPECT_EQ(value, L"cfg");
    ASSERT_EQ(Set(L"tutorialconfig", L""), S_OK);
    EXPECT_EQ(world.source->m_item, L"page.html");
}

TEST_F(PageScriptProperties, AHostWindowIsNoneOrAWindow)
{
    TestWindows windows;
    const HWND host = windows.New();
    CString expected, value;
    expected.Format(L"%I64d", int64_t(reinterpret_cast<INT_PTR>(host)));
    ASSERT_EQ(Set(L"hosthwnd:1", expected), S_OK);
    EXPECT_EQ(View(1).m_host, host);
    ASSERT_EQ(Get(L"hosthwnd:1", value), S_OK);
    EXPECT_EQ(value, expected);

    DestroyWindow(host);
    EXPECT_EQ(Set(L"hosthwnd:1", expected), E_INVALIDARG) << "gone";
    EXPECT_EQ(Set(L"hosthwnd", L"12345"), E_INVALIDARG);
    EXPECT_EQ(world.dlg.m_embeddedHost, nullptr);
    EXPECT_EQ(Set(L"hosthwnd:1", L"0"), S_OK);
    EXPECT_EQ(View(1).m_host, nullptr);
}

TEST_F(PageScriptProperties, MixPreviewAndOverlayValues)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        const wchar_t* answer;
    } cases[] = {
        {L"mixpreview:enable", L"1", L"1"},
        {L"mixpreview:enable", L"99", L"0"},
        {L"mixpreview:scale", L"0.25", L"0.250000"},
        {L"mixpreview:border", L"4294967297", L"1"},
        {L"srcmouseeventrate", L"30", L"30.000000"},
        {L"randomnoise", L"5", L"1"},
        {L"htmloverlay", L"", L""},
    };
    for (const auto& c : cases) {
        CString value;
        ASSERT_EQ(Set(c.name, c.value), S_OK) << c.name;
        ASSERT_EQ(Get(c.name, value), S_OK) << c.name;
        EXPECT_EQ(value, c.answer) << c.name << " " << c.value;
    }
    EXPECT_FALSE(View(0).m_overlayItem);
    EXPECT_EQ(Set(L"mixpreview:other", L"1"), E_NOTIMPL);
}

// The overlay page is for the operator: its item is drawn invisible, so the
// stream, the recording and the virtual camera never show it.
TEST_F(PageScriptProperties, TheHtmlOverlayStaysOutOfTheOutputs)
{
    ASSERT_EQ(Set(L"htmloverlay", L"https://example.invalid/overlay.html"), S_OK);
    const ComPtr<CVideoItem> overlay = View(0).m_overlayItem;
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->GetSource()->m_invisible, 1);
    EXPECT_NE(overlay->m_objectXml.Find(L"invisible=\"1\""), -1) << overlay->m_objectXml.GetString();
    ASSERT_EQ(Set(L"htmloverlay", L""), S_OK);
}

// ---- Script contexts ----

TEST_F(PageScriptProperties, ContextPropertiesBecomeEscapedScriptsOfPlainNames)
{
    ASSERT_EQ(Set(L"globalscriptprop:Ctx:Title", L"a'b\\c\nd"), S_OK);
    EXPECT_EQ(ContextScripts(context.Get()), (std::vector<CString>{L"SetTitle('a\\'b\\\\c\\nd');"}));

    EXPECT_EQ(Set(L"globalscriptprop:Ctx:x');alert(1);//", L"v"), E_INVALIDARG);
    EXPECT_EQ(Set(L"globalprop:x');alert(1);//", L"v"), E_INVALIDARG);
    EXPECT_EQ(ContextScripts(context.Get()).size(), 1u) << "nothing more ran";

    // The transition modifier's own ':' does not name the context.
    const ComPtr<CGlobalScriptContext> a = AddContext(L"a");
    ASSERT_EQ(Set(L"tr:Ctx:P|globalscriptprop:a:b", L"1"), S_OK);
    EXPECT_EQ(ContextScripts(a.Get()), (std::vector<CString>{L"Setb('1');"}));
    EXPECT_EQ(Set(L"globalscriptprop:none:b", L"1"), E_INVALIDARG);
    EXPECT_EQ(Set(L"globalscriptprop:Ctx:", L"1"), E_INVALIDARG);
    EXPECT_EQ(Set(L"globalscriptprop:Ctx", L"1"), E_INVALIDARG);
    EXPECT_EQ(Set(L"globalscriptprop:Ctx::Title", L"1"), E_INVALIDARG);
    // The property is the piece before any further ':'.
    ASSERT_EQ(Set(L"globalscriptprop:a:b:c", L"2"), S_OK);
    EXPECT_EQ(ContextScripts(a.Get()), (std::vector<CString>{L"Setb('1');", L"Setb('2');"}));

    CString value;
    EXPECT_EQ(Get(L"globalscriptprop:Ctx:Title", value), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    context->m_properties[L"Title"] = L"kept";
    for (const wchar_t* name : {L"globalscriptprop:Ctx:Title", L"globalscriptprop:Ctx:Title:x"}) {
        ASSERT_EQ(Get(name, value), S_OK) << name;
        EXPECT_EQ(value, L"kept") << name;
    }
}

TEST_F(PageScriptProperties, AGlobalPropertyReachesEveryContextAndEveryItem)
{
    OpenPage(L"http://h/p.html");
    const ComPtr<CGlobalScriptContext> other = AddContext(L"other");
    ASSERT_EQ(Set(L"globalprop:Score", L"it's 3"), S_OK);
    const std::vector<CString> expected{L"SetScore('it\\'s 3');"};
    EXPECT_EQ(ContextScripts(context.Get()), expected);
    EXPECT_EQ(ContextScripts(other.Get()), expected);
    EXPECT_EQ(ItemScripts(), expected);
    CString value;
    EXPECT_EQ(Get(L"globalprop:Score", value), E_NOTIMPL);
}

TEST_F(PageScriptProperties, ContextsAreMadeReadAndRemovedByTheirNamesAsGiven)
{
    CString value;
    EXPECT_EQ(Get(L"globalscript:", value), E_INVALIDARG);
    EXPECT_EQ(Set(L"globalscript:", L"x"), E_INVALIDARG);
    ASSERT_EQ(Set(L"globalscript:New", L"html:start"), S_OK);
    ASSERT_EQ(Get(L"globalscript:New", value), S_OK);
    EXPECT_EQ(value, L"html:start");
    EXPECT_EQ(Get(L"globalscript:new", value), E_INVALIDARG) << "names keep their case";
    ASSERT_EQ(Set(L"globalscriptparams:New", L"<p/>"), S_OK);
    ASSERT_EQ(Get(L"globalscriptparams:New", value), S_OK);
    EXPECT_EQ(value, L"<p/>");
    ASSERT_EQ(Set(L"globalscript:New", L""), S_OK);
    EXPECT_EQ(Get(L"globalscript:New", value), E_INVALIDARG);
}

TEST_F(PageScriptProperties, GrantsNeedFullAccessToReadAndAnIdentityToCheck)
{
    CString value;
    EXPECT_EQ(Get(L"globalscriptdlldogrant:Ctx", value), E_UNEXPECTED) << "no page yet";
    context->SetPageText(L"html:tool");
    ASSERT_EQ(Get(L"globalscriptdlldogrant:Ctx", value, 0), S_OK);
    EXPECT_EQ(value, L"0");
    ASSERT_EQ(Set(L"globalscriptdlldogrant:Ctx", L"1"), S_OK);
    ASSERT_EQ(Get(L"globalscriptdlldogrant:Ctx", value, 0), S_OK);
    EXPECT_EQ(value, L"1");
    ASSERT_EQ(Get(L"globalscriptdllgrant:Ctx", value), S_OK);
    EXPECT_EQ(value, ComputeDllGrant(L"html:tool", &world.dlg));
    context->SetPageText(L"html:changed");
    ASSERT_EQ(Get(L"globalscriptdlldogrant:Ctx", value), S_OK);
    EXPECT_EQ(value, L"0");

    for (const wchar_t* name : {L"globalscriptdllgrant:Ctx", L"tr:x|globalscriptdllgrant:Ctx", L"globalscriptwnd:Ctx",
                                L"tr:x|globalscriptwnd:Ctx"})
        EXPECT_EQ(Get(name, value, 20), E_ACCESSDENIED) << name;
    EXPECT_EQ(Get(L"app:clipboard", value, 10), E_ACCESSDENIED);
    EXPECT_EQ(Get(L"app:clipboard", value, 20), S_OK);
}

TEST_F(PageScriptProperties, PresentationPropertiesAndCameras)
{
    CString value;
    EXPECT_EQ(Get(L"presproperty:grp", value), E_INVALIDARG);
    EXPECT_EQ(Set(L"presproperty::key", L"v"), E_INVALIDARG);
    ASSERT_EQ(Set(L"presproperty:Grp:Key", L"v"), S_OK);
    EXPECT_EQ(world.dlg.m_scenes.m_scriptProperties[L"Grp"].m_properties[L"Key"], L"v");
    ASSERT_EQ(Get(L"presproperty:Grp:Key", value), S_OK);
    EXPECT_EQ(value, L"v");
    ASSERT_EQ(Set(L"presproperty:Grp:Key", L""), S_OK);
    EXPECT_TRUE(world.dlg.m_scenes.m_scriptProperties.empty());

    EXPECT_EQ(Get(L"prescam:@device:pnp:Cam", value), E_INVALIDARG);
    ASSERT_EQ(Set(L"prescam:@device:pnp:Cam", L"<camera width=\"640\" height=\"480\" camctrl=\"x\"/>"), S_OK);
    ASSERT_EQ(Get(L"prescam:@device:pnp:cam", value), S_OK);
    EXPECT_NE(value.Find(L"width=\"640\""), -1) << value;
    EXPECT_EQ(value.Find(L"camctrl=\"x\""), -1) << "only the capture format is taken";
}

} // namespace
