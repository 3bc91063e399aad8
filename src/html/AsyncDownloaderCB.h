// CAsyncDownloaderCB: answers a page's download as a script call in the frame
// that asked: "OnAsyncCallback(id, "<Base64 body>");" or "OnAsyncCallback(id, code);".
// The calls are made on the downloader's thread and never wait for the UI thread.
#pragma once

#include <vector>

#include "app/CorvixScriptDllCtx.h"
#include "html/AsyncDownloader.h"
#include "interfaces/CefBrowser.h"
#include "platform/BStr.h"

// The page call that delivers a body: "OnAsyncCallback(id, "<Base64>");".
HRESULT FormatDataAnswer(int32_t id, const BYTE* bytes, size_t count, CString& script);

class CAsyncDownloaderCB : public IAsyncDownloaderCB, public CUnknown {
public:
    // A new callback without target in 'place'; E_OUTOFMEMORY.
    static HRESULT Create(ComPtr<CAsyncDownloaderCB>& place);
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The page that hears of the download (null once it went away), its call id
    // and frame; with 'page', its context: the answer runs only while that holds
    // the page that asked (a load start detaches it).
    HRESULT SetTarget(ICefBrowser* browser, int32_t id, BSTR frameName, CCorvixScriptDllCtx* page = nullptr);

    // RPC_E_DISCONNECTED without a target; else the page call's result.
    HRESULT STDMETHODCALLTYPE OnData(const BYTE* bytes, DWORD count) override;
    HRESULT STDMETHODCALLTYPE OnResult(HRESULT result) override;

private:
    CAsyncDownloaderCB() : CUnknown(L"async downloader callback", nullptr) {}
    HRESULT RunInPage(const CString& script);

    CriticalSection m_lock;
    ComPtr<ICefBrowser> m_browser;
    ComPtr<CCorvixScriptDllCtx> m_page;
    int32_t m_id = 0;
    BStr m_frameName;
};

// A page's "GetWebContent": fetches 'address' with the program's user agent and
// answers the body or the failure in the page's calling frame, as
// OnAsyncCallback with the new call id given in 'id'. Under 'lock' the finished
// downloads leave 'downloads' and this one joins it. With 'onlyOrigin' the
// address and where it leads must be of that origin (CAsyncDownloader::m_onlyOrigin).
// With 'pageContext' the answer reaches only the page that asked, while it is shown.
// The failure to create or start it otherwise.
HRESULT StartWebContentDownload(const wchar_t* address, ICefBrowser* page, BSTR frame, CriticalSection& lock,
                                std::vector<ComPtr<CAsyncDownloaderUnk>>& downloads, int32_t& id,
                                const wchar_t* onlyOrigin = nullptr, CCorvixScriptDllCtx* pageContext = nullptr);
// Stops every download of 'downloads' (the page that asked for them goes: a
// load start, a disconnect), outside 'lock', which a finishing download takes;
// none of them answers after it returns.
void EndWebContentDownloads(CriticalSection& lock, std::vector<ComPtr<CAsyncDownloaderUnk>>& downloads);
