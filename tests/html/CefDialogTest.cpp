// The browser dialog base: the configuration document a browser is created
// from, the callback object's conversions, re-parenting, and both paint paths.
#include <map>

#include "HtmlDialogTesting.h"
#include "html/AcceleratedPaint.h"

namespace {

class BrowserConfiguration : public StandinTest {};

struct ConfigurationCase {
    const wchar_t* name;
    const wchar_t* defaultText;  // null: the stand-in's own
    uint32_t flags;
    const wchar_t* options;
    std::map<CString, CString> expected;  // "<missing>" for an absent attribute
};

// A dialog without a window: the browser is attached as a popup.
TEST_F(BrowserConfiguration, DocumentsBeforeTheWindow)
{
    const ConfigurationCase cases[] = {
        {L"empty default", L"", 0, L"",
         {{L"file_access_from_file_urls_allowed", L"1"}, {L"web_security_disabled", L"1"},
          {L"file_access_from_file_urls", L"1"}, {L"web_security", L"0"}, {L"accelerated_compositing", L"1"},
          {L"windowless_frame_rate", L"<missing>"}, {L"exclusivezoom", L"<missing>"},
          {L"window\\type", L"popup"}, {L"window\\stylerem", L"268435456"}, {L"window\\parent", L"0"},
          {L"window\\x", L"0"}, {L"window\\y", L"0"}, {L"window\\cx", L"1"}, {L"window\\cy", L"1"},
          {L"window\\transparent", L"<missing>"}}},
        {L"60 fps and exclusive zoom", nullptr, 0x80000 | 0x1000000, L"",
         {{L"windowless_frame_rate", L"60"}, {L"exclusivezoom", L"1"}}},
        {L"cookie attributes", L"<browser keep=\"k\"><window type=\"x\"/></browser>", 0,
         L"<options cookiepath=\"\" cookiepersist=\"1\"/>",
         {{L"keep", L"k"}, {L"cookiepath", L""}, {L"cookiepersist", L"1"}, {L"localrequestctx", L"<missing>"},
          {L"window\\type", L"popup"}}},
        {L"options that do not parse", nullptr, 0, L"<options",
         {{L"cookiepath", L"<missing>"}, {L"web_security", L"0"}}},
    };
    for (const ConfigurationCase& test : cases) {
        CTestHtmlDlg dialog;
        dialog.m_windowFlags = test.flags;
        dialog.SetConfiguration(test.options);
        const ComPtr<ICefBrowser> browser = NewStandinBrowser();
        const ComPtr<IStandinControl> control = ControlOf(browser.Get());
        if (test.defaultText) ScriptStandin(control.Get(), L"defaultconfig", test.defaultText);
        dialog.AttachBrowser(browser.Get());
        ASSERT_TRUE(JournalHas(control.Get(), L"Create(doc#0)")) << test.name;
        for (const auto& [path, value] : test.expected)
            EXPECT_EQ(StandinDocumentValue(control.Get(), 0, path), value) << test.name << " " << path.GetString();
    }
}

TEST_F(BrowserConfiguration, ChildAndOffscreenWindowsAndAFailingDefault)
{
    {
        CTestHtmlDlg dialog;
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        const ComPtr<IStandinControl> control = FindStandin(L"browser");
        RECT client{};
        ::GetClientRect(dialog.m_hWnd, &client);
        EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\type"), CString(L"child"));
        EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\parent"),
                  FormatString(L"%I64d", static_cast<long long>(reinterpret_cast<LONG_PTR>(dialog.m_hWnd))));
        EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\cx"), FormatString(L"%d", int(client.right)));
        EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\stylerem"), CString(L"<missing>"));
        // The page view is a child of the dialog from the start.
        EXPECT_EQ(::GetParent(dialog.GetBrowserWindow()), dialog.m_hWnd);
    }
    {
        CTestHtmlDlg dialog;
        dialog.m_windowFlags = 0x10000;
        ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
        const ComPtr<IStandinControl> control = FindStandin(L"browser");
        EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\type"), CString(L"offscreen"));
        EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\transparent"), CString(L"1"));
        for (const wchar_t* path : {L"window\\x", L"window\\y", L"window\\cx", L"window\\cy", L"window\\stylerem"})
            EXPECT_EQ(StandinDocumentValue(control.Get(), 0, path), CString(L"<missing>")) << path;
    }
    {
        CTestHtmlDlg dialog;
        const ComPtr<ICefBrowser> browser = NewStandinBrowser();
        const ComPtr<IStandinControl> control = ControlOf(browser.Get());
        ScriptStandin(control.Get(), L"hr:GetDefaultConfiguration", L"0x80004005");
        dialog.AttachBrowser(browser.Get());
        EXPECT_TRUE(JournalHas(control.Get(), L"SetCallback(callback)"));
        LONG documents = -1;
        control->GetDocumentCount(&documents);
        EXPECT_EQ(documents, 0);  // no Create
    }
}

// A dialog whose callbacks answer what a test sets.
class CAnsweringDlg : public CTestHtmlDlg {
public:
    HRESULT GetExternalNames(CString&) override { return S_FALSE; }
    HRESULT GetResource(const CString& url, CString& content, CString& mimeType) override
    {
        content = L"content of " + url;
        mimeType = L"text/html";
        return S_FALSE;
    }
    HRESULT OnDownloadBegin(ICefDownloadItem*, CString& path, LONG*) override
    {
        path += L".renamed";
        return m_downloadAnswer;
    }
    HRESULT m_downloadAnswer = S_OK;
};

TEST(CefDialogCallbacks, ConversionsOfTheCallbackObject)
{
    CAnsweringDlg dialog;
    ICefBrowserCB* callback = dialog.Callback();
    void* object = &dialog;
    EXPECT_EQ(callback->QueryInterface(__uuidof(ICefBrowserCB), &object), E_NOTIMPL);
    EXPECT_EQ(object, nullptr);
    // Counted, one count for both interfaces; the dialog holds the first.
    EXPECT_EQ(callback->AddRef(), 2u);
    EXPECT_EQ(dialog.RenderCallback()->AddRef(), 3u);
    EXPECT_EQ(callback->Release(), 2u);
    EXPECT_EQ(dialog.RenderCallback()->Release(), 1u);

    // The entries without a name succeed, on both interfaces.
    ICefBrowserRenderCB* render = dialog.RenderCallback();
    const std::pair<const char*, HRESULT> unnamed[] = {
        {"4", callback->Reserved4()},   {"10", callback->Reserved10()}, {"11", callback->Reserved11()},
        {"14", callback->Reserved14()}, {"16", callback->Reserved16()}, {"render 5", render->Reserved5()},
        {"render 6", render->Reserved6()}, {"render 7", render->Reserved7()},
    };
    for (const auto& [entry, answer] : unnamed) EXPECT_EQ(answer, S_OK) << entry;

    EXPECT_EQ(callback->GetExternalNames(nullptr), E_POINTER);
    BSTR names = nullptr;
    EXPECT_EQ(callback->GetExternalNames(&names), S_FALSE);  // the dialog's answer, nothing copied
    EXPECT_EQ(names, nullptr);

    // Callback 13 names the MIME type first, the dialog the content first.
    BStr mime, content;
    EXPECT_EQ(callback->GetResource(BStr(L"html:a"), nullptr, content.Put()), E_POINTER);
    EXPECT_EQ(callback->GetResource(nullptr, mime.Put(), content.Put()), E_POINTER);
    EXPECT_EQ(callback->GetResource(BStr(L"html:a"), mime.Put(), content.Put()), S_OK);
    EXPECT_EQ(mime.ToString(), CString(L"text/html"));
    EXPECT_EQ(content.ToString(), CString(L"content of html:a"));

    // Callback 17: the path comes back only when the dialog answered S_OK.
    BSTR path = SysAllocString(L"C:\\in\\f.zip");
    EXPECT_EQ(callback->OnDownloadBegin(nullptr, &path, nullptr), S_OK);
    EXPECT_STREQ(path, L"C:\\in\\f.zip.renamed");
    dialog.m_downloadAnswer = S_FALSE;
    EXPECT_EQ(callback->OnDownloadBegin(nullptr, &path, nullptr), S_FALSE);
    EXPECT_STREQ(path, L"C:\\in\\f.zip.renamed");
    SysFreeString(path);
}

TEST_F(BrowserConfiguration, APopupIsReparentedOnceAndAChildNever)
{
    CTestHtmlDlg dialog;
    const ComPtr<ICefBrowser> browser = NewStandinBrowser();
    dialog.AttachBrowser(browser.Get());  // before the window: a hidden popup
    const HWND page = dialog.GetBrowserWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(::GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD);
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    const LONG_PTR style = ::GetWindowLongPtrW(page, GWL_STYLE);
    EXPECT_EQ(::GetParent(page), dialog.m_hWnd);
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_POPUP | WS_CAPTION), LONG_PTR(WS_CHILD | WS_VISIBLE));

    const HWND elsewhere = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::SetParent(page, elsewhere);
    dialog.ReparentBrowserWindow();
    EXPECT_EQ(::GetParent(page), elsewhere);  // already a child: left where it is
    ::SetParent(page, dialog.m_hWnd);
    ::DestroyWindow(elsewhere);
}

TEST(CefDialogPaint, RowsAreFlippedAndEmptyFramesIgnored)
{
    const BYTE topFirst[3][2] = {{1, 1}, {2, 2}, {3, 3}};
    BYTE bottomUp[3][2] = {};
    FlipRowsInto(&bottomUp[0][0], &topFirst[0][0], 2, 3);
    EXPECT_EQ(bottomUp[0][0], 3);
    EXPECT_EQ(bottomUp[1][1], 2);
    EXPECT_EQ(bottomUp[2][0], 1);

    CTestHtmlDlg dialog;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    ::SetWindowLongPtrW(dialog.m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(dialog.m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    const BYTE pixel[4] = {1, 2, 3, 255};
    for (const SIZE size : {SIZE{0, 1}, SIZE{1, 0}, SIZE{-1, 1}, SIZE{1, 1}})
        EXPECT_EQ(dialog.RenderCallback()->OnPaint(pixel, size.cx, size.cy), S_OK);
    EXPECT_EQ(dialog.RenderCallback()->OnAcceleratedPaint(nullptr, 0, 0, 10), S_OK);  // nothing loaded for it
    EXPECT_EQ(dialog.m_graphics, nullptr);
}

// The graphics calls, answered from a table of adapters and handles.
class CFakePaintDevice : public IAcceleratedPaintDevice {
public:
    std::vector<CString>& log;
    std::map<UINT, std::vector<HANDLE>> opens;  // adapter -> handles it can open
    std::map<HANDLE, SIZE> sizes;
    bool removed = false;
    int adapter = -1;
    HANDLE shared = nullptr;
    bool target = false, factory = false;

    explicit CFakePaintDevice(std::vector<CString>& journal) : log(journal) {}
    HRESULT CompileShaders() override { return S_OK; }
    HRESULT LoadModule() override { return S_OK; }
    bool HasFactory() const override { return factory; }
    HRESULT CreateFactory() override
    {
        factory = true;
        return S_OK;
    }
    bool IsFactoryCurrent() override { return true; }
    void ReleaseFactory() override { factory = false; }
    bool HasDevice() const override { return adapter >= 0; }
    bool IsDeviceRemoved() override { return removed; }
    HRESULT CreateDevice(UINT index) override
    {
        if (index >= opens.size()) return DXGI_ERROR_NOT_FOUND;
        log.push_back(FormatString(L"device %u", index));
        adapter = int(index);
        return S_OK;
    }
    void ResetDeviceState() override
    {
        log.push_back(L"reset");
        adapter = -1;
        shared = nullptr;
        target = false;
        removed = false;
    }
    HRESULT OpenSharedTexture(HANDLE handle) override
    {
        for (HANDLE known : opens[UINT(adapter)])
            if (known == handle) {
                shared = handle;
                log.push_back(FormatString(L"open %d on %d", int(LONG_PTR(handle)), adapter));
                return S_OK;
            }
        return E_INVALIDARG;
    }
    bool HasSharedTexture() const override { return shared != nullptr; }
    void ReleaseTextures() override
    {
        shared = nullptr;
        target = false;
    }
    void SharedTextureSize(UINT& width, UINT& height) override
    {
        width = UINT(sizes[shared].cx);
        height = UINT(sizes[shared].cy);
    }
    HRESULT EnsureLayeredTarget(UINT width, UINT height) override
    {
        if (!target) log.push_back(FormatString(L"target %ux%u", width, height));
        target = true;
        return S_OK;
    }
    HRESULT EnsureSwapChain(HWND, UINT, UINT) override { return E_NOTIMPL; }
    HRESULT EnsurePipeline() override { return S_OK; }
    HRESULT Draw(bool, UINT, UINT) override { return S_OK; }
    HRESULT ShowLayered(HWND, LONG width, LONG height) override
    {
        log.push_back(FormatString(L"show %dx%d", int(width), int(height)));
        return S_OK;
    }
    HRESULT Present() override { return E_NOTIMPL; }
};

TEST(CefDialogPaint, AcceleratedFramesFindTheirAdapterFollowNewHandlesAndSurviveARemovedDevice)
{
    CTestHtmlDlg dialog;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    ::SetWindowLongPtrW(dialog.m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(dialog.m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    std::vector<CString> log;
    auto fake = std::make_unique<CFakePaintDevice>(log);
    CFakePaintDevice& graphics = *fake;
    const HANDLE first = HANDLE(LONG_PTR(7)), second = HANDLE(LONG_PTR(8));
    graphics.opens = {{0, {}}, {1, {first, second}}};
    graphics.sizes = {{first, {64, 32}}, {second, {128, 48}}};
    dialog.m_graphics = std::move(fake);
    ICefBrowserRenderCB* render = dialog.RenderCallback();

    EXPECT_EQ(render->OnAcceleratedPaint(first, 0, 64, 32), S_OK);
    EXPECT_EQ(render->OnAcceleratedPaint(first, 0, 64, 32), S_OK);  // kept between frames
    EXPECT_EQ(render->OnAcceleratedPaint(second, 0, 128, 48), S_OK);
    graphics.removed = true;
    EXPECT_EQ(render->OnAcceleratedPaint(second, 0, 128, 48), S_OK);
    EXPECT_EQ(log, (std::vector<CString>{L"device 0", L"reset", L"device 1", L"open 7 on 1", L"target 64x32",
                                         L"show 64x32", L"show 64x32", L"open 8 on 1", L"target 128x48",
                                         L"show 128x48", L"reset", L"device 0", L"reset", L"device 1",
                                         L"open 8 on 1", L"target 128x48", L"show 128x48"}));

    graphics.opens = {{0, {}}};
    log.clear();
    graphics.ResetDeviceState();
    EXPECT_EQ(render->OnAcceleratedPaint(first, 0, 64, 32), DXGI_ERROR_NOT_FOUND);  // no adapter opens it
}

} // namespace
