#include "standins/StandinBrowser.h"

#include <map>
#include <memory>
#include <vector>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/BrowserHost.h"
#include "platform/BStr.h"
#include "platform/BstrArray.h"
#include "platform/HResult.h"
#include "platform/Variant.h"
#include "standins/StandinPageFile.h"
#include "standins/StandinRecord.h"

namespace {

// The class of the page view windows the stand-in makes.
const wchar_t* PageWindowClass()
{
    static const wchar_t* const name = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CorvixStandinPageView";
        ::RegisterClassExW(&windowClass);
        return L"CorvixStandinPageView";
    }();
    return name;
}

// The page view's window as the configuration asks: a child of "window\parent"
// at its rectangle, or a hidden popup; none off-screen.
HWND CreatePageWindow(const wchar_t* configuration)
{
    CKRXMLParser2 document;
    if (FAILED(document.LoadXml(configuration))) return nullptr;
    const CString type = document.GetAttributeValue(L"window\\type");
    auto number = [&](const wchar_t* path) { return int(wcstol(document.GetAttributeValue(path), nullptr, 10)); };
    const HWND parent = reinterpret_cast<HWND>(_wcstoi64(document.GetAttributeValue(L"window\\parent"), nullptr, 10));
    if (type == L"child" && parent)
        return ::CreateWindowExW(0, PageWindowClass(), L"", WS_CHILD | WS_VISIBLE, number(L"window\\x"),
                                 number(L"window\\y"), number(L"window\\cx"), number(L"window\\cy"), parent,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (type == L"popup")
        return ::CreateWindowExW(0, PageWindowClass(), L"", WS_POPUP | WS_CAPTION, number(L"window\\x"),
                                 number(L"window\\y"), number(L"window\\cx"), number(L"window\\cy"), nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return nullptr;
}

// A download of the page: its id and address come from the test that raises it;
// every other reading answers its "answer:<Getter>" script entry and fails
// without one, as a download that cannot tell fails.
class CStandinDownload final : public CStandinObject, public ICefDownloadItem {
public:
    CStandinDownload(ULONG id, const CString& url) : CStandinObject(L"CStandinDownload", L"download"), m_id(id), m_url(url)
    {
        m_record->JournalFormat(L"Download(%u, %s)", unsigned(id), url);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(ICefDownloadItem)) return GetInterface(static_cast<ICefDownloadItem*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP IsValid(LONG* value) override { return Long(L"IsValid", value); }
    STDMETHODIMP IsInProgress(LONG* value) override { return Long(L"IsInProgress", value); }
    STDMETHODIMP IsComplete(LONG* value) override { return Long(L"IsComplete", value); }
    STDMETHODIMP IsCanceled(LONG* value) override { return Long(L"IsCanceled", value); }
    STDMETHODIMP GetCurrentSpeed(LONGLONG* value) override { return Int64(L"GetCurrentSpeed", value); }
    STDMETHODIMP GetPercentComplete(LONG* value) override { return Long(L"GetPercentComplete", value); }
    STDMETHODIMP GetTotalBytes(LONGLONG* value) override { return Int64(L"GetTotalBytes", value); }
    STDMETHODIMP GetReceivedBytes(LONGLONG* value) override { return Int64(L"GetReceivedBytes", value); }
    STDMETHODIMP GetStartTime(ULONGLONG* value) override { return Int64(L"GetStartTime", reinterpret_cast<LONGLONG*>(value)); }
    STDMETHODIMP GetEndTime(ULONGLONG* value) override { return Int64(L"GetEndTime", reinterpret_cast<LONGLONG*>(value)); }
    STDMETHODIMP GetFullPath(BSTR* value) override { return Text(L"GetFullPath", value); }
    STDMETHODIMP GetId(ULONG* value) override
    {
        RETURN_HR_IF_NULL(E_POINTER, value);
        *value = m_id;
        return S_OK;
    }
    STDMETHODIMP GetUrl(BSTR* value) override { return standin::CopyOut(m_url, value); }
    STDMETHODIMP GetSuggestedFileName(BSTR* value) override { return Text(L"GetSuggestedFileName", value); }
    STDMETHODIMP GetContentDisposition(BSTR* value) override { return Text(L"GetContentDisposition", value); }
    STDMETHODIMP GetMimeType(BSTR* value) override { return Text(L"GetMimeType", value); }

private:
    HRESULT Answer(const wchar_t* getter, CString& text) const
    {
        CString key;
        key.Format(L"answer:%s", getter);
        return m_record->Scripted(key, text) ? S_OK : E_NOTIMPL;
    }
    HRESULT Long(const wchar_t* getter, LONG* value) const
    {
        RETURN_HR_IF_NULL(E_POINTER, value);
        CString text;
        RETURN_IF_FAILED(Answer(getter, text));
        *value = LONG(wcstol(text, nullptr, 10));
        return S_OK;
    }
    HRESULT Int64(const wchar_t* getter, LONGLONG* value) const
    {
        RETURN_HR_IF_NULL(E_POINTER, value);
        CString text;
        RETURN_IF_FAILED(Answer(getter, text));
        *value = _wcstoi64(text, nullptr, 10);
        return S_OK;
    }
    HRESULT Text(const wchar_t* getter, BSTR* value) const
    {
        CString text;
        RETURN_IF_FAILED(Answer(getter, text));
        return standin::CopyOut(text, value);
    }

    const ULONG m_id;
    const CString m_url;
};

class CStandinBrowser final : public CStandinObject, public ICefBrowser {
public:
    CStandinBrowser() : CStandinObject(L"CStandinBrowser", L"browser") {}
    ~CStandinBrowser() override
    {
        if (m_window && ::IsWindow(m_window)) ::DestroyWindow(m_window);
    }
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(ICefBrowser)) return GetInterface(static_cast<ICefBrowser*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP Create(BSTR configuration) override
    {
        return ComBoundary([&] {
            m_record->JournalFormat(L"Create(%s)", m_record->AddDocument(standin::Text(configuration)));
            RETURN_IF_FAILED(m_record->InjectedFailure(L"Create"));
            const HWND window = CreatePageWindow(standin::Text(configuration));
            ScopedLock lock(m_lock);
            m_window = window;
            return S_OK;
        });
    }
    STDMETHODIMP GetDefaultConfiguration(BSTR* configuration) override
    {
        m_record->Journal(L"GetDefaultConfiguration()");
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetDefaultConfiguration"));
        CString text;
        if (!m_record->Scripted(L"defaultconfig", text)) text = L"<configuration />";
        return standin::CopyOut(text, configuration);
    }
    STDMETHODIMP SetCallback(ICefBrowserCB* callback) override
    {
        m_record->JournalFormat(L"SetCallback(%s)", callback ? L"callback" : L"null");
        ScopedLock lock(m_lock);
        m_callback = callback;
        return S_OK;
    }
    STDMETHODIMP SetRenderCallback(ICefBrowserRenderCB* callback) override
    {
        m_record->JournalFormat(L"SetRenderCallback(%s)", callback ? L"callback" : L"null");
        ScopedLock lock(m_lock);
        m_renderCallback = callback;
        return S_OK;
    }
    STDMETHODIMP Resize(LONG width, LONG height) override
    {
        m_record->JournalFormat(L"Resize(%d, %d)", int(width), int(height));
        return m_record->InjectedFailure(L"Resize");
    }
    STDMETHODIMP GetWindowHandle(HWND* window) override
    {
        m_record->Journal(L"GetWindowHandle()");
        RETURN_HR_IF_NULL(E_POINTER, window);
        ScopedLock lock(m_lock);
        *window = m_window;
        return m_window ? S_OK : S_FALSE;
    }
    STDMETHODIMP LoadUrl(BSTR url) override
    {
        m_record->JournalFormat(L"LoadUrl(%s)", standin::Text(url));
        RETURN_IF_FAILED(m_record->InjectedFailure(L"LoadUrl"));
        // The page "loads" at once: its start and end reach the callback.
        if (ComPtr<ICefBrowserCB> callback = Callback()) {
            callback->OnLoadStart(url);
            callback->OnLoadEnd(url, 200);
        }
        std::vector<standin::PageFileCall> calls;
        if (standin::ReadPageFile(standin::Text(url), calls)) PlayPageFile(std::move(calls));
        return S_OK;
    }
    STDMETHODIMP LoadUrlWithHeaders(BSTR url, BSTR referrer, BSTR headers) override
    {
        m_record->JournalFormat(L"LoadUrlWithHeaders(%s, %s, %s)", standin::Text(url), standin::Text(referrer),
                                standin::Text(headers));
        return m_record->InjectedFailure(L"LoadUrlWithHeaders");
    }
    STDMETHODIMP LoadHtml(BSTR baseUrl, BSTR html) override
    {
        m_record->JournalFormat(L"LoadHtml(%s, %s)", standin::Text(baseUrl), standin::Text(html));
        return m_record->InjectedFailure(L"LoadHtml");
    }
    STDMETHODIMP GetRenderProcessId(DWORD* processId) override
    {
        m_record->Journal(L"GetRenderProcessId()");
        RETURN_HR_IF_NULL(E_POINTER, processId);
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetRenderProcessId"));
        // The page renders in this process unless a test scripts another.
        CString scripted;
        *processId = m_record->Scripted(L"renderpid", scripted) ? DWORD(_wtoi(scripted)) : GetCurrentProcessId();
        return S_OK;
    }
    STDMETHODIMP SendInputMessage(DWORD time, UINT message, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        m_record->JournalFormat(L"SendInputMessage(%u, %u, %I64u, %I64d)", unsigned(time), message,
                                static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
        return m_record->InjectedFailure(L"SendInputMessage");
    }
    STDMETHODIMP ExecuteScript(BSTR script) override
    {
        m_record->JournalFormat(L"ExecuteScript(%s)", standin::Text(script));
        RETURN_IF_FAILED(m_record->InjectedFailure(L"ExecuteScript"));
        React(standin::Text(script));
        return S_OK;
    }
    STDMETHODIMP ExecuteScriptInFrame(BSTR script, BSTR frameName) override
    {
        m_record->JournalFormat(L"ExecuteScriptInFrame(%s, %s)", standin::Text(script), standin::Text(frameName));
        RETURN_IF_FAILED(m_record->InjectedFailure(L"ExecuteScriptInFrame"));
        CallInside(standin::Text(script), frameName);
        return S_OK;
    }
    STDMETHODIMP SetScaleFactor(float scale) override
    {
        m_record->JournalFormat(L"SetScaleFactor(%g)", double(scale));
        ScopedLock lock(m_lock);
        m_scale = scale;
        return S_OK;
    }
    STDMETHODIMP GetScaleFactor(float* scale) override
    {
        m_record->Journal(L"GetScaleFactor()");
        RETURN_HR_IF_NULL(E_POINTER, scale);
        ScopedLock lock(m_lock);
        *scale = m_scale;
        return S_OK;
    }
    STDMETHODIMP SendProcessMessage(BSTR name, BSTR command, SAFEARRAY* arguments) override
    {
        BstrArrayView view;
        RETURN_IF_FAILED(view.Open(arguments));
        CString list;
        for (UINT index = 0; index < view.Count(); ++index)
            list += CString(index ? L", \"" : L"\"") + standin::Text(view.Strings()[index]) + L"\"";
        m_record->JournalFormat(L"SendProcessMessage(%s, %s, [%s])", standin::Text(name), standin::Text(command), list);
        return m_record->InjectedFailure(L"SendProcessMessage");
    }
    STDMETHODIMP LoadRequest(BSTR url, BSTR referrer, BSTR headers, BSTR content) override
    {
        m_record->JournalFormat(L"LoadRequest(%s, %s, %s, %s)", standin::Text(url), standin::Text(referrer),
                                standin::Text(headers), standin::Text(content));
        return m_record->InjectedFailure(L"LoadRequest");
    }

private:
    // A page file's calls run on a thread of their own, as a page's calls arrive
    // on the browser's thread; the thread keeps the browser until it is done.
    void PlayPageFile(std::vector<standin::PageFileCall> calls)
    {
        struct Play {
            ComPtr<CStandinBrowser> browser;
            std::vector<standin::PageFileCall> calls;
        };
        auto* play = new Play{ComPtr<CStandinBrowser>(this), std::move(calls)};
        const HANDLE thread = ::CreateThread(
            nullptr, 0,
            [](void* data) -> DWORD {
                const std::unique_ptr<Play> owned(static_cast<Play*>(data));
                owned->browser->PlayCalls(owned->calls);
                return 0;
            },
            play, 0, nullptr);
        if (thread) ::CloseHandle(thread);
        else delete play;
    }
    // Each call's status and reply go to the journal; the frames get 64-bit ids.
    void PlayCalls(std::vector<standin::PageFileCall>& calls)
    {
        ULONGLONG frameId = 0x100000000ull;
        std::vector<Variant> replies;  // whole: a cipher text may hold U+0000
        for (standin::PageFileCall& call : calls) {
            const ComPtr<ICefBrowserCB> callback = Callback();
            if (!callback) break;
            for (size_t i = 0; i < call.replyOf.size() && i < call.arguments.size(); ++i) {
                if (call.replyOf[i] < 0 || size_t(call.replyOf[i]) >= replies.size()) continue;
                const Variant& earlier = replies[size_t(call.replyOf[i])];
                if (call.replyFrom[i] > 0 && earlier.vt == VT_BSTR)
                    call.arguments[i] = Variant(CString(earlier.bstrVal).Mid(call.replyFrom[i]));
                else call.arguments[i] = earlier;
            }
            Variant reply;
            for (const ULONGLONG deadline = GetTickCount64() + 30000;;) {
                const HRESULT hr = callback->OnExternalCall(BStr(call.name),
                                                            call.arguments.empty() ? nullptr : call.arguments.data(),
                                                            LONG(call.arguments.size()), BStr(call.frame), ++frameId,
                                                            reply.Put());
                m_record->JournalFormat(L"PageCall(%s) = 0x%08X %s", call.name, unsigned(hr),
                                        standin::DescribeReply(reply));
                const bool again = call.polls && reply.vt == VT_BSTR && reply.bstrVal &&
                                   call.pollWhile == reply.bstrVal && GetTickCount64() < deadline;
                if (!again) break;
                Sleep(100);
            }
            replies.push_back(reply);
        }
        m_record->Journal(L"PageFileDone()");
    }

    // The page's answer: a script calling F, scripted "react:F" = answer, makes
    // the page call SetBrowserProperty(F, answer) before the script returns.
    void React(const CString& script)
    {
        const int open = script.Find(L'(');
        CString answer;
        if (open <= 0 || !m_record->Scripted(L"react:" + script.Left(open), answer)) return;
        const ComPtr<ICefBrowserCB> callback = Callback();
        if (!callback) return;
        Variant arguments[2] = {Variant(script.Left(open)), Variant(answer)};
        Variant result;
        callback->OnExternalCall(BStr(L"SetBrowserProperty"), arguments, 2, nullptr, 0, result.Put());
    }

    // The page's script calling back: a script calling F, scripted "inside:F" =
    // "Name,text,...", makes the page call Name with the texts from the script's
    // frame before the script returns.
    void CallInside(const CString& script, BSTR frame)
    {
        const int open = script.Find(L'(');
        CString call;
        if (open <= 0 || !m_record->Scripted(L"inside:" + script.Left(open), call)) return;
        const ComPtr<ICefBrowserCB> callback = Callback();
        std::vector<CString> pieces;
        SplitToVector(pieces, call, L',');
        if (!callback || pieces.empty()) return;
        std::vector<Variant> arguments;
        for (size_t index = 1; index < pieces.size(); ++index) arguments.emplace_back(pieces[index]);
        Variant result;
        callback->OnExternalCall(BStr(pieces[0]), arguments.empty() ? nullptr : arguments.data(), LONG(arguments.size()),
                                 frame, 0, result.Put());
    }

    ComPtr<ICefBrowserCB> Callback()
    {
        ScopedLock lock(m_lock);
        return m_callback;
    }

    // Raises one of the program's callbacks as the browser component would.
    // The page's download of that id, made on its first mention.
    HRESULT Download(ULONG id, const CString& url, ComPtr<ICefDownloadItem>& download)
    {
        ScopedLock lock(m_lock);
        auto found = m_downloads.find(id);
        if (found == m_downloads.end()) {
            ComPtr<ICefDownloadItem> created;
            RETURN_IF_FAILED(standin::CreateAndQuery<CStandinDownload>(__uuidof(ICefDownloadItem), created.PutVoid(),
                                                                      id, url));
            found = m_downloads.emplace(id, created).first;
        }
        download = found->second;
        return S_OK;
    }

    // [id, url, target path]: the result is the target path the program left.
    HRESULT BeginDownload(ICefBrowserCB& callback, LONG count, VARIANT* arguments, VARIANT* result)
    {
        ComPtr<ICefDownloadItem> download;
        RETURN_IF_FAILED(Download(ULONG(standin::ArgLong(count, arguments, 0)), standin::ArgText(count, arguments, 1),
                                  download));
        // The target path is in and out: the program may replace it.
        BSTR target = BStr(standin::ArgText(count, arguments, 2)).Detach();
        LONG mode = 0;
        const HRESULT hr = callback.OnDownloadBegin(download.Get(), &target, &mode);
        BStr kept;
        kept.Attach(target);
        m_record->JournalFormat(L"[download target %s, mode %d]", kept.ToString(), int(mode));
        if (result) {
            result->vt = VT_BSTR;
            result->bstrVal = kept.Detach();
        }
        return hr;
    }

    HRESULT RaiseCallback(const CString& what, LONG count, VARIANT* arguments, VARIANT* result)
    {
        const ComPtr<ICefBrowserCB> callback = Callback();
        RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, callback);
        auto text = [&](LONG index) { return BStr(standin::ArgText(count, arguments, index)); };
        if (what == L"GetExternalNames") {
            BStr names;
            const HRESULT hr = callback->GetExternalNames(names.Put());
            if (result && names.Get()) {
                result->vt = VT_BSTR;
                result->bstrVal = names.Detach();
            }
            return hr;
        }
        if (what == L"ExternalCall") {
            const BStr frame = text(1);
            Variant ignored;
            return callback->OnExternalCall(text(0), count > 2 ? arguments + 2 : nullptr, count > 2 ? count - 2 : 0,
                                            frame, 0, result ? result : ignored.Put());
        }
        if (what == L"NewWindow") {
            ComPtr<ICefBrowser> popup;
            RETURN_IF_FAILED(standin::CreateBrowser(popup.Put()));
            const HRESULT hr = callback->OnNewWindow(text(0), popup.Get(), text(1), 0, text(2));
            if (result) {
                result->vt = VT_UNKNOWN;
                result->punkVal = popup.Detach();
            }
            return hr;
        }
        if (what == L"LoadStart") return callback->OnLoadStart(text(0));
        if (what == L"LoadEnd") return callback->OnLoadEnd(text(0), standin::ArgLong(count, arguments, 1));
        if (what == L"LoadError")
            return callback->OnLoadError(text(0), standin::ArgLong(count, arguments, 1), text(2), text(3));
        if (what == L"TitleChange") return callback->OnTitleChange(text(0));
        if (what == L"BeforeNavigation") return callback->OnBeforeNavigation(text(0));
        if (what == L"RefreshRequested") return callback->OnRefreshRequested();
        if (what == L"DownloadBegin") return BeginDownload(*callback.Get(), count, arguments, result);
        if (what == L"DownloadUpdate") {
            ComPtr<ICefDownloadItem> download;
            RETURN_IF_FAILED(Download(ULONG(standin::ArgLong(count, arguments, 0)), CString(), download));
            return callback->OnDownloadUpdate(download.Get(), 0, 0);
        }
        if (what == L"GetResource") {
            BStr mimeType, content;
            const HRESULT hr = callback->GetResource(text(0), mimeType.Put(), content.Put());
            if (result && SUCCEEDED(hr)) {
                result->vt = VT_BSTR;
                result->bstrVal = BStr(mimeType.ToString() + L"\n" + content.ToString()).Detach();
            }
            return hr;
        }
        return E_NOTIMPL;
    }

    // Frames of the off-screen page: "Paint" [width, height] hands over pixels whose
    // bytes are their row number; "AcceleratedPaint" [handle, width, height].
    HRESULT RaisePaint(const CString& what, LONG count, VARIANT* arguments)
    {
        ComPtr<ICefBrowserRenderCB> callback;
        {
            ScopedLock lock(m_lock);
            callback = m_renderCallback;
        }
        RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, callback);
        if (what == L"AcceleratedPaint")
            return callback->OnAcceleratedPaint(reinterpret_cast<HANDLE>(LONG_PTR(standin::ArgLong(count, arguments, 0))),
                                                0, standin::ArgLong(count, arguments, 1),
                                                standin::ArgLong(count, arguments, 2));
        const LONG width = standin::ArgLong(count, arguments, 0), height = standin::ArgLong(count, arguments, 1);
        std::vector<BYTE> pixels(size_t(width > 0 ? width : 0) * 4 * size_t(height > 0 ? height : 0));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = BYTE(i / (size_t(width) * 4));
        return callback->OnPaint(pixels.empty() ? nullptr : pixels.data(), width, height);
    }

    HRESULT Fire(const CString& what, LONG count, VARIANT* arguments, VARIANT* result) override
    {
        m_record->JournalFormat(L"[raise %s]", what);
        if (what == L"Paint" || what == L"AcceleratedPaint") return RaisePaint(what, count, arguments);
        return RaiseCallback(what, count, arguments, result);
    }
    HRESULT GetNamedObject(const CString& name, IUnknown** object) override
    {
        RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), name != L"callback");
        const ComPtr<ICefBrowserCB> callback = Callback();
        RETURN_HR_IF_NULL(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), callback);
        // The callback as held, counted: a dialog's answers no QueryInterface.
        return callback.CopyTo(reinterpret_cast<ICefBrowserCB**>(object));
    }

    CriticalSection m_lock;
    ComPtr<ICefBrowserCB> m_callback;
    ComPtr<ICefBrowserRenderCB> m_renderCallback;
    std::map<ULONG, ComPtr<ICefDownloadItem>> m_downloads;
    float m_scale = 1.0f;
    HWND m_window = nullptr;  // the page view of a child or popup page
};

class CStandinBrowserHost final : public CStandinObject, public IBrowserHost {
public:
    CStandinBrowserHost() : CStandinObject(L"CStandinBrowserHost", L"host") {}
    CORVIX_DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IBrowserHost)) return GetInterface(static_cast<IBrowserHost*>(this), object);
        return CStandinObject::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP Initialize(BSTR configuration) override
    {
        return ComBoundary([&] {
            m_record->JournalFormat(L"Initialize(%s)", m_record->AddDocument(standin::Text(configuration)));
            RETURN_IF_FAILED(m_record->InjectedFailure(L"Initialize"));
            InterlockedExchange(&m_initialized, 1);
            return S_OK;
        });
    }
    STDMETHODIMP Shutdown() override
    {
        m_record->Journal(L"Shutdown()");
        return m_record->InjectedFailure(L"Shutdown");
    }
    STDMETHODIMP_(BOOL) NeedsInitialize() override
    {
        m_record->Journal(L"NeedsInitialize()");
        return InterlockedCompareExchange(&m_initialized, 0, 0) == 0;
    }
    STDMETHODIMP CreateBrowser(ICefBrowser** browser) override
    {
        m_record->Journal(L"CreateBrowser()");
        RETURN_HR_IF_NULL(E_POINTER, browser);
        *browser = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"CreateBrowser"));
        return standin::CreateBrowser(browser);
    }
    STDMETHODIMP CookieDelete(BSTR text1, BSTR text2, BSTR text3) override
    {
        return Cookie(L"CookieDelete", text1, text2, text3);
    }
    STDMETHODIMP GetVersion(BSTR* version) override
    {
        m_record->Journal(L"GetVersion()");
        RETURN_HR_IF_NULL(E_POINTER, version);
        *version = nullptr;
        RETURN_IF_FAILED(m_record->InjectedFailure(L"GetVersion"));
        CString text;
        RETURN_HR_IF(E_NOTIMPL, !m_record->Scripted(L"version", text));
        return standin::CopyOut(text, version);
    }
    STDMETHODIMP CookieSet(BSTR text1, BSTR text2, BSTR text3) override
    {
        return Cookie(L"CookieSet", text1, text2, text3);
    }

private:
    HRESULT Cookie(const wchar_t* operation, BSTR text1, BSTR text2, BSTR text3)
    {
        m_record->JournalFormat(L"%s(%s, %s, %s)", operation, standin::Text(text1), standin::Text(text2),
                                standin::Text(text3));
        return m_record->InjectedFailure(operation);
    }


    volatile LONG m_initialized = 0;
};

} // namespace

namespace standin {

HRESULT CreateBrowserHost(IUnknown* outer, REFIID iid, void** object)
{
    RETURN_HR_IF(CLASS_E_NOAGGREGATION, outer != nullptr);
    return CreateAndQuery<CStandinBrowserHost>(iid, object);
}

HRESULT CreateBrowser(ICefBrowser** browser)
{
    RETURN_HR_IF_NULL(E_POINTER, browser);
    return CreateAndQuery<CStandinBrowser>(__uuidof(ICefBrowser), reinterpret_cast<void**>(browser));
}

} // namespace standin
