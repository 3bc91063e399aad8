// CVideoItemCefBrowserCB: the callback of a web-page source's browser, the one
// place where the page's calls arrive. It answers the names the page may call,
// runs the quick ones at once on the browser's thread and queues the ones that
// touch scenes, items or the control surface to the UI thread, whose answers
// reach the calling frame as "OnAsyncCallback". It also tracks the page's
// downloads and its load state. The source owns it; Detach ends its service.
#pragma once

#include <map>

#include "html/UIEvent.h"
#include "interfaces/CefBrowser.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/String.h"
#include "platform/Unknown.h"
#include "sources/PageCallbackBase.h"
#include "sources/PageCaller.h"
#include "sources/PageDownloads.h"

class CVideoItem;
class CVideoSource;

// What a queued page call does on the UI thread.
enum PageCallKind : int32_t {
    kPageGetProperty = 2,
    kPageRefresh = 3,
    kPageSetProperty = 4,
    kPageAppGetProperty = 6,
    kPageAppSetProperty = 8,
    kPageAppCall = 10,
    kPageAttachItem = 11,
    kPageCallInner = 13,
    kPageLoaded = 14,
    kPageSubscribe = 15,
    kPageUnsubscribe = 16,
};

class CVideoItemCefBrowserCB : public CPageCallbackBase, public CUnknown {
public:
    // One queued page call; its run hands it back to its owner.
    class CCefBrowserCBUIEvent : public CUIEvent {
    public:
        CCefBrowserCBUIEvent() : CUIEvent(L"page call") {}
        HRESULT Execute() override;

        BStr m_first;   // the argument texts
        BStr m_second;
        int32_t m_target = 0;  // 0 the source, 1 or 2 an attached item
        ComPtr<CVideoItemCefBrowserCB> m_owner;
        int32_t m_callId = 0;
        BStr m_frame;   // the frame the call came from
        // The rights of the page when it made the call: it may have led itself
        // to a page with more before the call runs.
        PageRights m_callerRights = PageRights::kNone;
        CString m_callerIdentity;  // who that page is (PageCallerIdentity): who opens what the call opens
    };

    // A new callback for 'source' in 'place' (released first); E_OUTOFMEMORY.
    static HRESULT Create(CVideoSource* source, ComPtr<CVideoItemCefBrowserCB>& place);
    ~CVideoItemCefBrowserCB() override;

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Ends the service: queued calls that run later answer nothing.
    void Detach();
    // With a reference added, or null.
    ComPtr<CVideoSource> GetSource();
    ComPtr<ICefBrowser> GetBrowser();
    // E_FAIL once detached; else queued on the source's main window.
    HRESULT PostUIEvent(CCefBrowserCBUIEvent* event);
    // UI thread: the work of a queued call and its answer.
    HRESULT RunAsyncCall(CCefBrowserCBUIEvent* event);
    // Marks a tracked download for canceling; false for an unknown id.
    bool CancelDownload(int32_t id);
    // "DownloadSetDetails": the folder (trailing backslashes cut), mode and enable.
    void SetDownloadDetails(const CString& folder, uint32_t mode, uint32_t enable);
    // 0 nothing yet, 1 loading, 2 loaded, 3 failed.
    int32_t GetLoadState();
    // The attached item of slot 1 or 2, with a reference.
    ComPtr<CVideoItem> GetAttachedItem(int32_t slot);
    // Whether the page the browser last reported is the program's own: of the
    // local origin, and not inline content that the program did not store
    // itself. False until the browser reports a page.
    bool ShowsOwnPage();
    // The origin of the page the browser last reported; empty before the first.
    CString ShownOrigin();
    // Who a call of the page is (PageCallerIdentity): the page last reported,
    // else the one 'source' loads; never the program's own origin for content
    // a caller below full access stored.
    CString CallerIdentity(const CVideoSource& source);
    // Set-up: whether a page of the local origin is the program's own here.
    void SetLocalOriginTrusted(bool trusted);

    HRESULT STDMETHODCALLTYPE GetExternalNames(BSTR* names) override;
    HRESULT STDMETHODCALLTYPE OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName,
                                             ULONGLONG frameId, VARIANT* result) override;
    HRESULT STDMETHODCALLTYPE OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName, LONG unused,
                                          BSTR frame) override;
    HRESULT STDMETHODCALLTYPE OnLoadStart(BSTR url) override;
    HRESULT STDMETHODCALLTYPE OnLoadEnd(BSTR url, LONG httpStatus) override;
    HRESULT STDMETHODCALLTYPE OnLoadError(BSTR url, LONG code, BSTR failedUrl, BSTR errorText) override;
    HRESULT STDMETHODCALLTYPE OnTitleChange(BSTR title) override;
    HRESULT STDMETHODCALLTYPE GetResource(BSTR url, BSTR* mimeType, BSTR* content) override;
    HRESULT STDMETHODCALLTYPE OnBeforeNavigation(BSTR url) override;
    HRESULT STDMETHODCALLTYPE OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath, LONG* mode) override;
    HRESULT STDMETHODCALLTYPE OnDownloadUpdate(ICefDownloadItem* download, LONG reserved1, LONG reserved2) override;
    HRESULT STDMETHODCALLTYPE OnRefreshRequested() override;
    HRESULT STDMETHODCALLTYPE OnRefreshRequested2() override;
    HRESULT STDMETHODCALLTYPE OnCursorChange(LONG cursorType, HCURSOR cursor) override;

    // A queued call of that kind, target and argument texts from 'frame'; the
    // call id in 'callId'. What the page functions of the table use.
    HRESULT QueueCall(int32_t kind, int32_t target, BSTR first, BSTR second, BSTR frame, int32_t& callId);

private:
    explicit CVideoItemCefBrowserCB(CVideoSource* source);
    // Runs "name('json');" of the download in the page, when there is a browser.
    void RunDownloadScript(const wchar_t* name, ICefDownloadItem* download);
    HRESULT RunPropertyCall(CVideoSource& source, CCefBrowserCBUIEvent& event, bool get);
    HRESULT RunAttach(CVideoSource& source, CCefBrowserCBUIEvent& event);
    HRESULT RunSubscription(CVideoSource& source, CCefBrowserCBUIEvent& event);
    HRESULT RunAppGetProperty(CVideoSource& source, CCefBrowserCBUIEvent& event);
    // The rights a queued call runs with: those the page had when it called,
    // and no more than it has now.
    static PageRights RightsOfCall(CVideoSource& source, const CCefBrowserCBUIEvent& event);
    // Runs 'work' as the page that made the call, at the page level: a page
    // that has more rights now than when it called is not the page that called.
    template <class Work> static HRESULT AsCaller(CVideoSource& source, const CCefBrowserCBUIEvent& event, Work work);

    LONG m_closed = 0;
    CriticalSection m_lock;  // lock A: the closed flag, the source and the browser
    CVideoSource* m_source;
    ComPtr<ICefBrowser> m_browser;
    ComPtr<CVideoItem> m_attached[2];  // UI thread only
    // Its own lock (lock B). A source's page cancels only downloads it began:
    // a report of any other download leaves it untracked.
    CPageDownloads m_downloads{CPageDownloads::UnknownReports::StayOut};
    volatile LONG m_loadState = 0;
    CString m_pageOrigin;               // lock A: the origin of the page last reported
    bool m_localOriginTrusted = true;   // lock A
};

// The file name of a download's target path: after its last backslash, then
// after its last slash. False for a name that would leave the folder or name a
// stream (empty, ".", ".." or holding ':').
bool DownloadTargetFileName(const CString& path, CString& name);
// The download text of a page notification: "name('{...}');" with the
// download's readable members as compact JSON in name order.
HRESULT BuildDownloadInfoJson(CString& script, const wchar_t* name, ICefDownloadItem* download);
// A reply value for "OnAsyncCallback": UTF-8 bytes outside letters, digits and
// ! ' ( ) * - . / : _ ~ as "%xx" (lower-case hex).
HRESULT PercentEscapeReply(CString& out, const wchar_t* text);
// A page function's name as scripts and movie requests carry it: letters,
// digits, '_', '$' and '.' only, not empty.
bool IsSafeFunctionName(const wchar_t* name);
// Whether a function name reaches one that runs its text argument as script
// ("eval", "window.setTimeout"); in any case, as script objects may match
// names without it.
bool EvaluatesScriptText(const wchar_t* name);
