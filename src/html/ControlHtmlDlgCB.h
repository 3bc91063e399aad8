// CControlHtmlDlgCB: the browser callback of an HTML dialog's page. It tells
// its dialog when the page has loaded.
#pragma once

#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

class CControlHtmlDlgCB : public ICefBrowserCB, public CUnknown {
public:
    // A new callback in 'place' (released first); E_OUTOFMEMORY.
    static HRESULT Create(ComPtr<CControlHtmlDlgCB>& place);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Set when a page load ends; reset by the dialog before it navigates.
    HANDLE LoadedEvent() const { return m_loaded.Get(); }

    HRESULT STDMETHODCALLTYPE GetExternalNames(BSTR* names) override;
    HRESULT STDMETHODCALLTYPE OnExternalCall(BSTR, VARIANT*, LONG, BSTR, LONG, VARIANT*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnNewWindow(BSTR, ICefBrowser*, BSTR, LONG, BSTR) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnLoadStart(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLoadEnd(BSTR url, LONG httpStatus) override;
    HRESULT STDMETHODCALLTYPE OnLoadError(BSTR, LONG, BSTR, BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnTitleChange(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetResource(BSTR, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnBeforeNavigation(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDownloadBegin(ICefDownloadItem*, BSTR*, LONG*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnDownloadUpdate(ICefDownloadItem*, LONG, LONG) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnRefreshRequested() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnRefreshRequested2() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnCursorChange(LONG, HCURSOR) override { return S_OK; }

private:
    CControlHtmlDlgCB() : CUnknown(L"html dialog callback", nullptr) {}

    UniqueHandle m_loaded{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
