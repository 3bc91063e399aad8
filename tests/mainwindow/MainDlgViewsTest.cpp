#include "common/Test.h"
#include "mainwindow/CorvixMavrenDlg.h"

TEST(MainDlgPages, PagesResolveByKeyUnderTheFolderUnlessTheyAreAbsolute)
{
    CCorvixMavrenDlg dlg;
    dlg.m_pages.html[L"nosignal"] = L"custom\\nosignal.html";
    dlg.m_pages.html[L"inline"] = L"<p>stored</p>";
    dlg.m_pages.html[L"registered"] = L"<p>registered</p>";
    dlg.m_pages.urls[L"registered"] = L"https://pages.invalid/registered";
    dlg.m_pages.params[L"nosignal"] = L"width=300";
    struct Case {
        const wchar_t* key;
        const wchar_t* defaultPage;
        const wchar_t* page;
        const wchar_t* baseUrl;
        const wchar_t* params;
    };
    const Case cases[] = {
        // Pages are looked up under the lower-case key, window parameters under the key as given.
        {L"NoSignal", L"x.html", L"C:\\pages\\custom\\nosignal.html", L"", L""},
        {L"nosignal", L"x.html", L"C:\\pages\\custom\\nosignal.html", L"", L"width=300"},
        {L"devrestart", L"devrestart.html", L"C:\\pages\\devrestart.html", L"", L""},
        {nullptr, L"D:\\other\\page.html", L"D:\\other\\page.html", L"", L""},
        {nullptr, L"https://example.invalid/", L"https://example.invalid/", L"", L""},
        {nullptr, L"\\\\server\\share\\p.html", L"\\\\server\\share\\p.html", L"", L""},
        {nullptr, L"<p>inline</p>", L"<p>inline</p>", L"http://127.0.0.1/", L""},
        {L"Inline", L"x.html", L"html:Inline", L"", L""},  // the page asks for its own resource
        {L"registered", L"x.html", L"https://pages.invalid/registered", L"", L""},
        {nullptr, L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        CString page, baseUrl, params = L"stale";
        dlg.OpenHtmlWindow(page, c.key, c.defaultPage, baseUrl, params, nullptr, L"C:\\pages");
        EXPECT_EQ(page, c.page) << c.defaultPage;
        EXPECT_EQ(baseUrl, c.baseUrl) << c.defaultPage;
        EXPECT_EQ(params, c.params) << c.defaultPage;
    }
}

TEST(MainDlgPages, InlinePagesGetTheirBaseAddressAndRelativePagesTheProgramFolder)
{
    CCorvixMavrenDlg dlg;
    CString page, baseUrl, params;
    dlg.OpenHtmlWindow(page, nullptr, L"<p/>", baseUrl, params, L"base\\", L"C:\\pages");
    EXPECT_EQ(baseUrl, L"C:\\pages\\base\\");
    dlg.m_pages.urls[L"k"] = L"https://base.invalid/";
    dlg.OpenHtmlWindow(page, L"k", L"<p/>", baseUrl, params, L"base\\", L"C:\\pages");
    EXPECT_EQ(baseUrl, L"https://base.invalid/");

    dlg.OpenHtmlWindow(page, nullptr, L"nocam.html", baseUrl, params, nullptr, nullptr);
    CString expected;
    expected.Format(L"%s\\nocam.html", CCorvixMavrenDlg::GetProgramFolder());
    EXPECT_EQ(page, expected);
    EXPECT_EQ(dlg.GetLocalPagesFolder(), CCorvixMavrenDlg::GetProgramFolder());
    dlg.m_resPath = L"C:\\pages";
    EXPECT_EQ(dlg.GetLocalPagesFolder(), L"C:\\pages");
}
