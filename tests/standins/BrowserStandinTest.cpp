#include "common/StandinAccess.h"
#include "common/Test.h"

#include "interfaces/BrowserHost.h"
#include "interfaces/RenderEngine.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

namespace {

using BrowserStandin = StandinTest;

// The program's side of a page: remembers the callbacks it received.
class CRecordingCallback final : public CUnknown, public ICefBrowserCB {
public:
    CRecordingCallback() : CUnknown(L"recording callback", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(ICefBrowserCB)) return GetInterface(static_cast<ICefBrowserCB*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP GetExternalNames(BSTR* names) override
    {
        *names = SysAllocString(L"SetParams,GetVolume");
        return S_OK;
    }
    STDMETHODIMP OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName, ULONGLONG,
                                VARIANT* result) override
    {
        CString call;
        call.Format(L"%s in '%s' with %d:", name, frameName ? frameName : L"", int(count));
        for (LONG i = 0; i < count; ++i) call += L" " + Variant(arguments[i]).ToString();
        calls.push_back(call);
        result->vt = VT_I4;
        result->lVal = 17;
        return S_OK;
    }
    STDMETHODIMP OnNewWindow(BSTR url, ICefBrowser* browser, BSTR target, LONG, BSTR) override
    {
        calls.push_back(CString(L"new window ") + url + L" " + target + (browser ? L" with browser" : L""));
        return 1;  // discard it
    }
    STDMETHODIMP OnLoadStart(BSTR url) override { return Note(L"load start", url); }
    STDMETHODIMP OnLoadEnd(BSTR url, LONG status) override
    {
        CString text;
        text.Format(L"load end %s %d", url, int(status));
        calls.push_back(text);
        return S_OK;
    }
    STDMETHODIMP OnLoadError(BSTR url, LONG, BSTR, BSTR) override { return Note(L"load error", url); }
    STDMETHODIMP OnTitleChange(BSTR title) override { return Note(L"title", title); }
    STDMETHODIMP GetResource(BSTR url, BSTR* mimeType, BSTR* content) override
    {
        Note(L"resource", url);
        *mimeType = SysAllocString(L"text/html");
        *content = SysAllocString(L"<p>hi</p>");
        return S_OK;
    }
    STDMETHODIMP OnBeforeNavigation(BSTR url) override { return Note(L"before navigation", url); }
    // Redirects every download into one folder.
    STDMETHODIMP OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath, LONG* mode) override
    {
        ULONG id = 0;
        BSTR url = nullptr;
        download->GetId(&id);
        download->GetUrl(&url);
        CString note;
        note.Format(L"download %u %s", unsigned(id), url);
        SysFreeString(url);
        calls.push_back(note);
        SysFreeString(*targetPath);
        *targetPath = SysAllocString(L"D:\\downloads\\file.zip");
        *mode = 3;
        return S_OK;
    }
    // Cancels what has not completed; a download that cannot tell counts as running.
    STDMETHODIMP OnDownloadUpdate(ICefDownloadItem* download, LONG, LONG) override
    {
        LONG complete = 0;
        return SUCCEEDED(download->IsComplete(&complete)) && complete ? S_OK : S_FALSE;
    }
    STDMETHODIMP OnRefreshRequested() override { return Note(L"refresh", nullptr); }
    STDMETHODIMP OnRefreshRequested2() override { return Note(L"refresh", nullptr); }
    STDMETHODIMP OnCursorChange(LONG, HCURSOR) override { return S_FALSE; }

    std::vector<CString> calls;

private:
    HRESULT Note(const wchar_t* what, const wchar_t* text)
    {
        calls.push_back(text ? CString(what) + L" " + text : CString(what));
        return S_OK;
    }
};

ComPtr<ICefBrowserCB> MakeCallback(CRecordingCallback*& recording)
{
    recording = new CRecordingCallback;
    ComPtr<ICefBrowserCB> callback;
    recording->NonDelegatingQueryInterface(__uuidof(ICefBrowserCB), callback.PutVoid());
    return callback;
}

HRESULT Raise(IStandinControl* control, const wchar_t* what, std::vector<Variant> arguments, Variant& result)
{
    return control->Fire(BStr(what), LONG(arguments.size()), arguments.empty() ? nullptr : arguments.data(),
                         result.Put());
}

TEST_F(BrowserStandin, HostRecordsItsSetUpAndCookiesAndMakesBrowsers)
{
    ComPtr<IBrowserHost> host;
    ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, 0x17), S_OK);
    auto control = ControlOf(host.Get());
    EXPECT_TRUE(host->NeedsInitialize());
    EXPECT_EQ(host->Initialize(BStr(L"<configuration cmd=\"--enable-media-stream\" cache_path=\"\" />")), S_OK);
    EXPECT_FALSE(host->NeedsInitialize());
    EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"cmd"), CString(L"--enable-media-stream"));

    BStr version;
    EXPECT_EQ(host->GetVersion(version.Put()), E_NOTIMPL);  // nothing scripted
    ScriptStandin(control.Get(), L"version", L"Chrome/63.0.3239.132");
    EXPECT_EQ(host->GetVersion(version.Put()), S_OK);
    EXPECT_EQ(version.ToString(), CString(L"Chrome/63.0.3239.132"));

    EXPECT_EQ(host->CookieSet(BStr(L"https://a.example"), BStr(L"n=v"), nullptr), S_OK);
    ScriptStandin(control.Get(), L"hr:CookieDelete", L"0x80070005");
    EXPECT_EQ(host->CookieDelete(nullptr, nullptr, nullptr), E_ACCESSDENIED);
    ComPtr<ICefBrowser> browser;
    EXPECT_EQ(host->CreateBrowser(browser.Put()), S_OK);
    EXPECT_TRUE(browser);
    EXPECT_EQ(host->Shutdown(), S_OK);

    const std::vector<CString> expected = {
        L"NeedsInitialize()", L"Initialize(doc#0)",  L"NeedsInitialize()",
        L"GetVersion()",      L"GetVersion()",       L"CookieSet(https://a.example, n=v, null)",
        L"CookieDelete(null, null, null)", L"CreateBrowser()", L"Shutdown()"};
    EXPECT_EQ(JournalOf(control.Get()), expected);
}

TEST_F(BrowserStandin, RecordsLoadsAndScriptsAndRaisesTheProgramsCallbacks)
{
    ComPtr<IBrowserHost> host;
    ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_ALL), S_OK);
    ComPtr<ICefBrowser> browser;
    ASSERT_EQ(host->CreateBrowser(browser.Put()), S_OK);
    auto control = FindStandin(L"browser");
    ASSERT_TRUE(control);
    EXPECT_EQ(ControlOf(browser.Get()).Get(), control.Get());

    Variant result;
    EXPECT_EQ(Raise(control.Get(), L"LoadStart", {Variant(L"about:blank")}, result), RPC_E_DISCONNECTED);

    CRecordingCallback* recording = nullptr;
    auto callback = MakeCallback(recording);
    EXPECT_EQ(browser->SetCallback(callback.Get()), S_OK);
    BStr configuration;
    EXPECT_EQ(browser->GetDefaultConfiguration(configuration.Put()), S_OK);
    EXPECT_EQ(browser->Create(BStr(L"<configuration><window type=\"offscreen\" /></configuration>")), S_OK);
    EXPECT_EQ(browser->LoadUrl(BStr(L"https://page.example/")), S_OK);
    EXPECT_EQ(browser->LoadHtml(BStr(L"http://127.0.0.1/"), BStr(L"<p>x</p>")), S_OK);
    EXPECT_EQ(browser->ExecuteScript(BStr(L"OnMetersInit();")), S_OK);
    EXPECT_EQ(browser->ExecuteScriptInFrame(BStr(L"OnAsyncCallback(1, null);"), BStr(L"frame-2")), S_OK);
    EXPECT_EQ(browser->SetScaleFactor(1.5f), S_OK);
    float scale = 0;
    EXPECT_EQ(browser->GetScaleFactor(&scale), S_OK);
    EXPECT_EQ(scale, 1.5f);

    const std::vector<CString> expected = {
        L"[raise LoadStart]",
        L"SetCallback(callback)",
        L"GetDefaultConfiguration()",
        L"Create(doc#0)",
        L"LoadUrl(https://page.example/)",
        L"LoadHtml(http://127.0.0.1/, <p>x</p>)",
        L"ExecuteScript(OnMetersInit();)",
        L"ExecuteScriptInFrame(OnAsyncCallback(1, null);, frame-2)",
        L"SetScaleFactor(1.5)",
        L"GetScaleFactor()"};
    EXPECT_EQ(JournalOf(control.Get()), expected);
    EXPECT_EQ(StandinDocumentValue(control.Get(), 0, L"window\\type"), CString(L"offscreen"));

    // The program's callbacks, raised as the browser component would.
    EXPECT_EQ(Raise(control.Get(), L"GetExternalNames", {}, result), S_OK);
    EXPECT_EQ(result.ToString(), CString(L"SetParams,GetVolume"));
    EXPECT_EQ(Raise(control.Get(), L"ExternalCall",
                    {Variant(L"GetVolume"), Variant(L"frame-2"), Variant(L"a"), Variant(int32_t(4))}, result),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 17);
    EXPECT_EQ(Raise(control.Get(), L"LoadEnd", {Variant(L"https://page.example/"), Variant(int32_t(200))}, result), S_OK);
    EXPECT_EQ(Raise(control.Get(), L"TitleChange", {Variant(L"Page")}, result), S_OK);
    EXPECT_EQ(Raise(control.Get(), L"NewWindow", {Variant(L"https://pop.example/"), Variant(L"overlay")}, result), 1);
    EXPECT_EQ(result.vt, VT_UNKNOWN);  // the prepared popup browser, a stand-in of its own
    EXPECT_EQ(Raise(control.Get(), L"GetResource", {Variant(L"html:panel")}, result), S_OK);
    EXPECT_EQ(result.ToString(), CString(L"text/html\n<p>hi</p>"));
    EXPECT_EQ(Raise(control.Get(), L"RefreshRequested", {}, result), S_OK);

    // A navigation answers with the page's load start and end.
    const std::vector<CString> calls = {L"load start https://page.example/",
                                        L"load end https://page.example/ 200",
                                        L"GetVolume in 'frame-2' with 2: a 4",
                                        L"load end https://page.example/ 200",
                                        L"title Page",
                                        L"new window https://pop.example/ overlay with browser",
                                        L"resource html:panel",
                                        L"refresh"};
    EXPECT_EQ(recording->calls, calls);

    // The program can detach; raising then reaches nobody.
    EXPECT_EQ(browser->SetCallback(nullptr), S_OK);
    EXPECT_EQ(Raise(control.Get(), L"LoadStart", {Variant(L"x")}, result), RPC_E_DISCONNECTED);
}

TEST_F(BrowserStandin, PageObjectHandsItsBoundCallbackToItsBrowser)
{
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_ALL), S_OK);
    ComPtr<IRenderEngineObject> object;
    ASSERT_EQ(engine->CreateObject(BStr(L"<object id=\"obj-web\" type=\"cef\" />"), nullptr, object.Put()), S_OK);
    CRecordingCallback* recording = nullptr;
    auto callback = MakeCallback(recording);
    EXPECT_EQ(object->BindObject(BStr(L"Cef:Callback"), 0, callback.Get()), S_OK);

    ComPtr<ICefBrowser> browser;
    ASSERT_EQ(object->QueryInterface(__uuidof(ICefBrowser), browser.PutVoid()), S_OK);
    Variant result;
    EXPECT_EQ(Raise(ControlOf(browser.Get()).Get(), L"LoadStart", {Variant(L"https://w.example/")}, result), S_OK);
    EXPECT_EQ(recording->calls, std::vector<CString>{L"load start https://w.example/"});
}

TEST_F(BrowserStandin, RaisedDownloadsReachTheProgramAndAnswerTheirScript)
{
    ComPtr<ICefBrowser> browser;
    ComPtr<IBrowserHost> host;
    ASSERT_EQ(host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_ALL), S_OK);
    ASSERT_EQ(host->CreateBrowser(browser.Put()), S_OK);
    CRecordingCallback* recording = nullptr;
    auto callback = MakeCallback(recording);
    browser->SetCallback(callback.Get());
    auto control = ControlOf(browser.Get());

    Variant result;
    EXPECT_EQ(Raise(control.Get(), L"DownloadBegin",
                    {Variant(int32_t(7)), Variant(L"https://d.example/file.zip"), Variant(L"C:\\tmp\\file.zip")}, result),
              S_OK);
    EXPECT_EQ(result.ToString(), CString(L"D:\\downloads\\file.zip"));
    EXPECT_EQ(JournalOf(control.Get()).back(), CString(L"[download target D:\\downloads\\file.zip, mode 3]"));
    EXPECT_EQ(recording->calls, std::vector<CString>{L"download 7 https://d.example/file.zip"});

    // Progress of the same download: unknown completion, then complete.
    EXPECT_EQ(Raise(control.Get(), L"DownloadUpdate", {Variant(int32_t(7))}, result), S_FALSE);
    auto download = FindStandin(L"download");
    ASSERT_TRUE(download);
    ScriptStandin(download.Get(), L"answer:IsComplete", L"1");
    EXPECT_EQ(Raise(control.Get(), L"DownloadUpdate", {Variant(int32_t(7))}, result), S_OK);
    LONG count = 0;
    StandinRegistry()->GetCount(BStr(L"download"), &count);
    EXPECT_EQ(count, 1);
}

} // namespace
