// CPanoramaNavigate: what the item view of a 360-degree picture talks to in
// place of a page. It answers the browser interface so the view can treat it like
// any page object; only the mouse entry matters, the page loads are inert.
#pragma once

#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CPanoramaNavigate : public ICefBrowser, public CUnknown {
public:
    // A new object in 'place' (which releases what it held); E_OUTOFMEMORY when allocation fails.
    static HRESULT Create(ComPtr<CPanoramaNavigate>& place);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT STDMETHODCALLTYPE Create(BSTR configuration) override;
    HRESULT STDMETHODCALLTYPE GetDefaultConfiguration(BSTR* configuration) override;
    HRESULT STDMETHODCALLTYPE SetCallback(ICefBrowserCB* callback) override;
    HRESULT STDMETHODCALLTYPE SetRenderCallback(ICefBrowserRenderCB* callback) override;
    HRESULT STDMETHODCALLTYPE Resize(LONG width, LONG height) override;
    HRESULT STDMETHODCALLTYPE GetWindowHandle(HWND* window) override;
    // The load family funnels into LoadRequest, which this object does not serve.
    HRESULT STDMETHODCALLTYPE LoadUrl(BSTR url) override;
    HRESULT STDMETHODCALLTYPE LoadUrlWithHeaders(BSTR url, BSTR referrer, BSTR headers) override;
    HRESULT STDMETHODCALLTYPE LoadHtml(BSTR baseUrl, BSTR html) override;
    // The view's mouse messages. Turning the view by dragging belongs to the
    // panorama item, which does not exist yet; until then the message is not served.
    HRESULT STDMETHODCALLTYPE SendInputMessage(DWORD time, UINT message, WPARAM wParam, LPARAM lParam,
                                               DWORD reserved) override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(BSTR script) override;
    HRESULT STDMETHODCALLTYPE ExecuteScriptInFrame(BSTR script, BSTR frameName) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(float scale) override;
    HRESULT STDMETHODCALLTYPE GetScaleFactor(float* scale) override;
    HRESULT STDMETHODCALLTYPE LoadRequest(BSTR url, BSTR referrer, BSTR headers, BSTR content) override;

private:
    CPanoramaNavigate() : CUnknown(L"panorama navigation", nullptr) {}
};
