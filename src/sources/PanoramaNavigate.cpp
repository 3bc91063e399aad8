#include "sources/PanoramaNavigate.h"

#include <new>

#include "platform/HResult.h"

HRESULT CPanoramaNavigate::Create(ComPtr<CPanoramaNavigate>& place)
{
    place.Reset();
    CPanoramaNavigate* created = new (std::nothrow) CPanoramaNavigate();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    created->NonDelegatingAddRef();
    place.Attach(created);
    return S_OK;
}

HRESULT CPanoramaNavigate::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICefBrowser)) return GetInterface(static_cast<ICefBrowser*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CPanoramaNavigate::Create(BSTR) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::GetDefaultConfiguration(BSTR*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SetCallback(ICefBrowserCB*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SetRenderCallback(ICefBrowserRenderCB*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::Resize(LONG, LONG) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::GetWindowHandle(HWND*) { return E_NOTIMPL; }

HRESULT CPanoramaNavigate::LoadUrl(BSTR url) { return LoadUrlWithHeaders(url, nullptr, nullptr); }

HRESULT CPanoramaNavigate::LoadUrlWithHeaders(BSTR url, BSTR referrer, BSTR headers)
{
    return LoadRequest(url, referrer, headers, nullptr);
}

HRESULT CPanoramaNavigate::LoadHtml(BSTR baseUrl, BSTR html) { return LoadRequest(baseUrl, nullptr, nullptr, html); }

HRESULT CPanoramaNavigate::SendInputMessage(DWORD, UINT, WPARAM, LPARAM, DWORD) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::ExecuteScript(BSTR) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::ExecuteScriptInFrame(BSTR, BSTR) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::SetScaleFactor(float) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::GetScaleFactor(float*) { return E_NOTIMPL; }
HRESULT CPanoramaNavigate::LoadRequest(BSTR, BSTR, BSTR, BSTR) { return E_NOTIMPL; }
