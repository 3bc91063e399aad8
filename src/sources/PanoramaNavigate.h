// CPanoramaNavigate: what the item view of a 360-degree picture talks to in
// place of a page. It answers the browser interface so the view can treat it like
// any page object; only the mouse entry matters, the page loads are inert.
// Dragging with the left button turns the view, the wheel zooms.
#pragma once

#include <cstdint>

#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CVideoItem;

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
    // No page, no render process.
    HRESULT STDMETHODCALLTYPE GetRenderProcessId(DWORD*) override { return E_NOTIMPL; }
    // The view's mouse messages, handed to OnMouseMessage.
    HRESULT STDMETHODCALLTYPE SendInputMessage(DWORD time, UINT message, WPARAM wParam, LPARAM lParam,
                                               DWORD reserved) override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(BSTR script) override;
    HRESULT STDMETHODCALLTYPE ExecuteScriptInFrame(BSTR script, BSTR frameName) override;
    HRESULT STDMETHODCALLTYPE SetScaleFactor(float scale) override;
    HRESULT STDMETHODCALLTYPE GetScaleFactor(float* scale) override;
    HRESULT STDMETHODCALLTYPE SendProcessMessage(BSTR name, BSTR command, SAFEARRAY* arguments) override;
    HRESULT STDMETHODCALLTYPE LoadRequest(BSTR url, BSTR referrer, BSTR headers, BSTR content) override;

    // Turns the item's "pan_config" angles by a left-button drag and its zoom by
    // the wheel, then pushes the item's new shader registers. Always 0.
    LRESULT OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The item that owns the navigator (no reference); it clears the pointer when
    // it lets the navigator go, since a view may still hold the navigator then.
    void SetItem(CVideoItem* item) { m_item = item; }
    CVideoItem* GetItem() const { return m_item; }

private:
    CPanoramaNavigate() : CUnknown(L"panorama navigation", nullptr) {}
    void PushRegisters();

    int32_t m_dragging = 0;
    int32_t m_lastX = 0;  // client coordinates of the last handled point
    int32_t m_lastY = 0;
    CVideoItem* m_item = nullptr;
};
