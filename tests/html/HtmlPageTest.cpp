// Around the HTML dialog's page: page texts, what the creator's page hears of
// the dialog's loads, and where a window.open request goes.
#include <vector>

#include "HtmlDialogTesting.h"
#include "common/LogCapture.h"
#include "app/CorvixScriptDllCtx.h"
#include "core/WebAddressOpener.h"
#include "html/CorvixMavrenOverlayLayer.h"
#include "html/HtmlDialogHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"

namespace {

TEST(HtmlPage, PageTextsAreStoredByKind)
{
    const CString folder = CCorvixMavrenDlg::GetProgramFolder();
    const struct {
        const wchar_t* page;
        CString stored;
    } cases[] = {
        {L"a.html", folder + L"\\a.html"},
        {L"C:\\x", L"C:\\x"},
        {L"http://h/p", L"http://h/p"},
        {L"\\\\s\\p", L"\\\\s\\p"},
        {L":x", folder + L"\\:x"},  // its only colon comes first
        {L"", folder + L"\\"},
        {L"<p>", L"<p>"},
    };
    for (const auto& test : cases) {
        CTestHtmlDlg dialog;
        dialog.SetPage(test.page, L"http://base/");
        EXPECT_EQ(dialog.m_page, test.stored) << test.page;
        EXPECT_EQ(dialog.m_baseAddress, CString(L"http://base/"));
    }
}

class HtmlPageEvents : public StandinTest {
protected:
    void TearDown() override
    {
        SetWebAddressOpener(nullptr);
        SetMonitorDpiFunction(nullptr);
        StandinTest::TearDown();
    }
};

TEST_F(HtmlPageEvents, TheInitialClientSizeIsScaledToTheMonitorDpi)
{
    SetMonitorDpiFunction(&MonitorDpi144);
    CTestHtmlDlg dialog;
    dialog.m_initialSize = {200, 100};
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    RECT client{};
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 150);
}

// A modal dialog whose browser reports a failed load while the dialog waits for
// its first page, and which is closed once the wait is over.
class CFailingLoadDlg : public CTestHtmlDlg {
protected:
    static constexpr UINT kFailLoad = WM_APP + 1;
    BOOL OnInitDialog() override
    {
        PostMessage(kFailLoad);
        return CTestHtmlDlg::OnInitDialog();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kFailLoad) return CTestHtmlDlg::WindowProc(message, wParam, lParam);
        Callback()->OnLoadError(BStr(L"http://h/"), -105, BStr(L"http://h/"), BStr(L"not resolved"));
        PostMessage(WM_CLOSE);
        return 0;
    }
};

TEST_F(HtmlPageEvents, AFailedLoadEndsAModalDialogsWaitAtOnce)
{
    CFailingLoadDlg dialog;
    dialog.m_timeout = 10000;
    dialog.SetPage(L"http://h/");
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_LT(::GetTickCount64() - start, 5000u);
}

// The page chooses the addresses and the text of a load error: the log line
// shows no credentials or stream keys, and the text cannot start a line.
TEST_F(HtmlPageEvents, ALoadErrorIsLoggedWithoutCredentialsOrLinesOfThePages)
{
    CTestHtmlDlg dialog;
    LogCapture log;
    EXPECT_EQ(dialog.Callback()->OnLoadError(BStr(L"rtsp://user:secret@h/live"), -105, BStr(L"rtmp://h/app+streamkey"),
                                            BStr(L"lost\r\n[000000/000000.000] forged")),
              S_OK);
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"Url: rtsp://h/live, code: -105, furl: rtmp://h/app+***, err: lost\\r\\n[000000"),
              std::wstring::npos)
        << text;
    for (const wchar_t* secret : {L"secret", L"streamkey", L"\n["}) EXPECT_EQ(text.find(secret), std::wstring::npos) << secret;
}

TEST_F(HtmlPageEvents, AnOverlayLayerKeepsTheFlagsOfThePopupsOptions)
{
    CCorvixMavrenDlg owner;
    CTestHtmlDlg parent(&owner);
    ASSERT_TRUE(parent.Create(CControlHtmlDlg::kTemplateId));
    CHtmlWindowParams fast;
    fast.flags = kWindowFrameRate60;
    parent.SetNamedWindowParams(L"overlay", fast);
    ASSERT_EQ(parent.Callback()->OnNewWindow(BStr(L"about:blank"), NewStandinBrowser().Get(), BStr(L"overlay"), 0,
                                             BStr(L"f")),
              0);
    ASSERT_NE(owner.m_overlayLayers[0], nullptr);
    EXPECT_EQ(owner.m_overlayLayers[0]->m_flags, uint32_t(kWindowFrameRate60));

    // Without options the layer has no flags.
    ASSERT_EQ(parent.Callback()->OnNewWindow(BStr(L"about:blank"), NewStandinBrowser().Get(), BStr(L"overlaym"), 0,
                                             BStr(L"f")),
              0);
    ASSERT_NE(owner.m_overlayLayers[1], nullptr);
    EXPECT_EQ(owner.m_overlayLayers[1]->m_flags, 0u);
    for (auto& layer : owner.m_overlayLayers) layer.Reset();
}

TEST_F(HtmlPageEvents, TheCreatorHearsOfLoadsAndTitlesInItsCallingFrame)
{
    CTestHtmlDlg creator;
    ASSERT_TRUE(creator.Create(CControlHtmlDlg::kTemplateId));
    const ComPtr<IStandinControl> creatorPage = FindStandin(L"browser");
    CTestHtmlDlg dialog;
    dialog.m_creator = &creator;
    ASSERT_EQ(CControlHtmlDlg::CHtmlUIEvent::Create(dialog.m_creatingEvent), S_OK);
    ASSERT_EQ(dialog.m_creatingEvent->SetCaller(BStr(L"f1").Get()), S_OK);

    dialog.OnLoadStart(L"http://h/a'b");
    dialog.OnTitleChange(L"a\"b");
    dialog.OnLoadEnd(L"u", 404);
    EXPECT_TRUE(JournalHas(creatorPage.Get(), L"ExecuteScriptInFrame(OnDialogLoadStart(\"http://h/a\\'b\");, f1)"));
    EXPECT_TRUE(JournalHas(creatorPage.Get(), L"ExecuteScriptInFrame(OnDialogTitleChange(\"a\\\"b\");, f1)"));
    EXPECT_TRUE(JournalHas(creatorPage.Get(), L"ExecuteScriptInFrame(OnDialogLoadEnd(\"u\", 404);, f1)"));

    // Each page start gives the page a new plug-in context; the old one is let go.
    const ComPtr<CCorvixScriptDllCtx> first = dialog.GetScriptContext();
    ASSERT_NE(first, nullptr);
    dialog.OnLoadStart(L"http://h/next");
    EXPECT_NE(dialog.GetScriptContext(), first);

    // A creator acting at a foreign page's level hears no folder of the
    // machine: a page of the program's folder, a file address or a title that
    // is one start, end and are named with an empty text; web addresses as they are.
    creator.SetIdentity(L"https://site.example", CControlHtmlDlg::kForeignAccess);
    creatorPage->ClearJournal();
    const CString file = CCorvixMavrenDlg::GetProgramFolder() + L"\\x.html";
    CString address = L"file:///" + file;
    address.Replace(L'\\', L'/');
    dialog.OnBeforeNavigation(file);
    dialog.OnLoadStart(address);
    dialog.OnTitleChange(address);
    dialog.OnLoadEnd(L"\\\\server\\share\\x.html", 200);
    dialog.OnLoadStart(L"https://site.example/p");
    EXPECT_EQ(JournalOf(creatorPage.Get()),
              (std::vector<CString>{L"ExecuteScriptInFrame(OnDialogBeforeNavigation(\"\");, f1)",
                                    L"ExecuteScriptInFrame(OnDialogLoadStart(\"\");, f1)",
                                    L"ExecuteScriptInFrame(OnDialogTitleChange(\"\");, f1)",
                                    L"ExecuteScriptInFrame(OnDialogLoadEnd(\"\", 200);, f1)",
                                    L"ExecuteScriptInFrame(OnDialogLoadStart(\"https://site.example/p\");, f1)"}));

    // Without a creator nobody is told.
    creatorPage->ClearJournal();
    CTestHtmlDlg alone;
    alone.OnLoadStart(L"u");
    alone.OnTitleChange(L"t");
    alone.OnLoadEnd(L"u", 200);
    EXPECT_TRUE(JournalOf(creatorPage.Get()).empty());
}

TEST_F(HtmlPageEvents, WindowOpenRequestsGoWhereTheirTargetAndOptionsSay)
{
    CCorvixMavrenDlg owner;
    std::vector<CString> opened;
    SetWebAddressOpener([&](const wchar_t* url, int show) { opened.push_back(FormatString(L"%s %d", url, show)); });

    CHtmlWindowParams nopopups, external;
    nopopups.nopopups = 1;
    external.flags = kWindowExternalPopup;
    external.showcmd = SW_SHOWMAXIMIZED;
    const struct {
        const wchar_t* url;
        const wchar_t* target;
        HRESULT result;
        const wchar_t* systemBrowser;  // null: nothing opened there
        size_t windows;                // child windows afterwards
    } cases[] = {
        {L"http://x", L"_blank", 1, L"http://x 1", 0},
        {L"ftp://x", L"_blank", 1, nullptr, 0},
        {L"HTTPS://x", L"", 1, L"HTTPS://x 1", 0},
        {L"about:blank", L"", 0, nullptr, 1},
        {L"http://x", L"w", 0, nullptr, 0},  // nopopups
        {L"http://x", L"ext", 1, L"http://x 3", 0},
        {L"http://x", L"named", 0, nullptr, 1},
        {nullptr, L"named", 1, nullptr, 0},  // no address: the browser drops the request
    };
    for (const auto& test : cases) {
        CTestHtmlDlg parent(&owner);
        ASSERT_TRUE(parent.Create(CControlHtmlDlg::kTemplateId));
        parent.SetIdentity(L"ctx", 30);
        parent.SetNamedWindowParams(L"w", nopopups);
        parent.SetNamedWindowParams(L"ext", external);
        opened.clear();
        const ComPtr<ICefBrowser> browser = NewStandinBrowser();
        EXPECT_EQ(parent.Callback()->OnNewWindow(BStr(test.url), browser.Get(), BStr(test.target), 0, BStr(L"frm")),
                  test.result)
            << test.url << " " << test.target;
        PumpMessages();
        EXPECT_EQ(opened.size(), test.systemBrowser ? 1u : 0u) << test.url << " " << test.target;
        if (test.systemBrowser && !opened.empty()) {
            EXPECT_EQ(opened[0], CString(test.systemBrowser));
        }
        ASSERT_EQ(parent.m_childWindows.size(), test.windows) << test.url << " " << test.target;
        if (test.windows) {
            CControlHtmlDlg* child = parent.m_childWindows.begin()->second;
            EXPECT_EQ(parent.m_childWindows.begin()->first, CString(test.target));
            EXPECT_NE(child->m_hWnd, nullptr);
            EXPECT_EQ(child->m_opener, &parent);
            EXPECT_EQ(child->m_openerFrame.ToString(), CString(L"frm"));
            EXPECT_EQ(child->m_windowName, CString(test.target));
            // The popup is the page it opens: the opener's on a blank page.
            EXPECT_EQ(child->GetAccess().identity, CString(test.url == CString(L"about:blank") ? L"ctx" : test.url));
            EXPECT_EQ(child->m_browser.Get(), browser.Get());
        }
    }

    // No owner, or a parent that is closing: nothing opens.
    CTestHtmlDlg orphan;
    EXPECT_EQ(orphan.Callback()->OnNewWindow(BStr(L"about:blank"), NewStandinBrowser().Get(), BStr(L"w"), 0, BStr(L"f")), 1);
    CTestHtmlDlg closing(&owner);
    ASSERT_TRUE(closing.Create(CControlHtmlDlg::kTemplateId));
    closing.m_destroyed = 1;
    EXPECT_EQ(closing.Callback()->OnNewWindow(BStr(L"about:blank"), NewStandinBrowser().Get(), BStr(L"w"), 0, BStr(L"f")),
              E_FAIL);
    PumpMessages();
    EXPECT_TRUE(closing.m_childWindows.empty());
    closing.m_destroyed = 0;
}

} // namespace
