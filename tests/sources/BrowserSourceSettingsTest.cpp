#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "sources/SourceSideFiles.h"
#include "sources/VideoSource.h"

namespace {

void Apply(CVideoSource& source, const wchar_t* xml)
{
    CKRXMLParser document;
    ASSERT_EQ(S_OK, document.Load(xml, FALSE));
    source.ApplySideFileSettings(document);
}

} // namespace

TEST(BrowserSourceSettings, SettingsFromTheDocument)
{
    ComPtr<CVideoSource> source;
    ASSERT_EQ(S_OK, CreateVideoSource(source));
    source->m_browserCookieFlags = 2 | 4 | 1;
    source->m_refreshOnScnLoad = 1;
    Apply(*source, L"<config><ConfigToShowOnAdd>setup.html</ConfigToShowOnAdd>"
                   L"<RefreshOnSceneLoad> on </RefreshOnSceneLoad><RefreshOnSourceShow> On </RefreshOnSourceShow>"
                   L"<RightClickEnabled>TRUE</RightClickEnabled><BrowserCookiePath>c:\\jar</BrowserCookiePath>"
                   L"<BrowserCookiePersist>0</BrowserCookiePersist><BrowserLocalRequestCtx>x</BrowserLocalRequestCtx>"
                   L"</config>");
    EXPECT_EQ(source->m_configSideFile, L"setup.html");
    EXPECT_EQ(source->m_refreshOnScnLoad, 0);  // only the source-show flag is trimmed
    EXPECT_EQ(source->m_refreshOnSrcShow, 1);
    EXPECT_EQ(source->m_browserRightClick, 1);
    EXPECT_EQ(source->m_browserCookiePath, L"c:\\jar");
    EXPECT_EQ(source->m_browserCookieFlags, 2);  // persist cleared, a non-number counts 0

    // Missing elements change nothing; an empty page name keeps the one there.
    Apply(*source, L"<config><ConfigToShowOnAdd/><UseBrowserCookiePath>7</UseBrowserCookiePath></config>");
    EXPECT_EQ(source->m_configSideFile, L"setup.html");
    EXPECT_EQ(source->m_refreshOnSrcShow, 1);
    EXPECT_EQ(source->m_browserCookieFlags, 2);
}

TEST(BrowserSourceSettings, ShowConfigOnAddOpensTheItemConfigurationOnce)
{
    CCorvixMavrenDlg window;
    window.m_hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window.m_hWnd);
    ComPtr<CVideoSource> source;
    ASSERT_EQ(S_OK, CreateVideoSource(source));
    source->m_owner = &window;
    auto* item = reinterpret_cast<CVideoItem*>(0x1234);
    source->m_itemList.push_back(item);

    source->m_showConfigRequest = true;
    Apply(*source, L"<c><ShowConfigOnAdd>no</ShowConfigOnAdd></c>");
    EXPECT_TRUE(source->m_showConfigRequest);
    for (int round = 0; round < 2; ++round) Apply(*source, L"<c><ShowConfigOnAdd>YES</ShowConfigOnAdd></c>");
    EXPECT_FALSE(source->m_showConfigRequest);
    int posted = 0;
    MSG message{};
    while (PeekMessageW(&message, window.m_hWnd, 0, 0, PM_REMOVE)) {
        if (message.message == CVideoSource::kOpenItemConfigMessage && message.wParam == WPARAM(item)) ++posted;
    }
    EXPECT_EQ(posted, 1);

    source->m_itemList.clear();
    DestroyWindow(window.m_hWnd);
    window.m_hWnd = nullptr;
}

TEST(BrowserSourceSettings, PageCookieParameters)
{
    const struct {
        const wchar_t* xml;
        int32_t flags;
        const wchar_t* path;
    } cases[] = {
        {L"<p cookiepath=\"c:\\cookies\"/>", 1 | 2, L"c:\\cookies"},
        {L"<p cookiepersist=\"0\" localrequestctx=\"3\"/>", 4, L"old"},
        {L"<p/>", 1, L"old"},
        {L"not xml", 1, L"old"},
    };
    for (const auto& c : cases) {
        ComPtr<CVideoSource> source;
        ASSERT_EQ(S_OK, CreateVideoSource(source));
        source->m_browserCookieFlags = 1;
        source->m_browserCookiePath = L"old";
        ApplyPageCookieParams(*source, c.xml);
        EXPECT_EQ(source->m_browserCookieFlags, c.flags) << testing::PrintToString(CString(c.xml));
        EXPECT_EQ(source->m_browserCookiePath, c.path);
    }
}

// The side files of a page: the ".cfg" page wins over "_config", and the settings
// document is found from the path before its '*'; a plug-in's come from the
// main window's named pages, and a page name is resolved first.
TEST(BrowserSourceSettings, SideFilesNextToThePage)
{
    ScratchFolder folder;
    for (const wchar_t* name : {L"show.swf", L"show.cfg", L"show_config.swf", L"page.HTML", L"page_config.HTML"})
        WriteFileBytes(folder.File(name), "x");
    WriteFileBytes(folder.File(L"show.xml"), "<c><RightClickEnabled>yes</RightClickEnabled></c>");

    CCorvixMavrenDlg window;
    ASSERT_EQ(S_OK, window.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER));
    // Named pages of the main window: a plug-in's settings and configuration page
    // (keys in lower case), and a name that stands for the movie.
    window.m_pages.html[L"plugin_xml:myplug"] = L"<c><RightClickEnabled>yes</RightClickEnabled></c>";
    window.m_pages.html[L"plugin_config:myplug"] = L"<p>setup</p>";
    window.m_pages.html[L"movie"] = folder.File(L"show.swf");
    const struct {
        uint32_t type;
        CString item;
        CString configSideFile;
        int32_t rightClick;
    } cases[] = {
        {kSourceFlash, folder.File(L"show.swf*param=1"), folder.File(L"show.cfg"), 1},
        {kSourceWebPage, L"html:plugin:MyPlug*x", L"html:plugin_config:myplug", 1},
        {kSourceWebPage, L"html:plugin:other", L"", 0},
        {kSourceFlash, L"html:Movie*x", folder.File(L"show.cfg"), 1},
        {kSourceWebPage, L"htmlurl:" + folder.File(L"page.HTML") + L"*x", folder.File(L"page_config.HTML"), 0},
        {kSourceWebPage, folder.File(L"show.txt"), L"", 0},
        {kSourceMediaFile, folder.File(L"show.swf"), L"", 0},  // only pages and movies look
    };
    for (const auto& c : cases) {
        ComPtr<CVideoSource> source;
        ASSERT_EQ(S_OK, CreateVideoSource(source));
        source->m_owner = &window;
        source->m_type = c.type;
        source->m_item = c.item;
        source->Connect();
        EXPECT_EQ(source->m_configSideFile, c.configSideFile) << testing::PrintToString(c.item);
        EXPECT_EQ(source->m_browserRightClick, c.rightClick) << testing::PrintToString(c.item);
    }
    if (auto registry = StandinRegistry()) registry->Reset();
}
