#include "html/ControlHtmlDlgCB.h"

#include "platform/HResult.h"

HRESULT CControlHtmlDlgCB::Create(ComPtr<CControlHtmlDlgCB>& place)
{
    place.Reset();
    auto* made = new (std::nothrow) CControlHtmlDlgCB;
    if (!made) return E_OUTOFMEMORY;
    place = ComPtr<CControlHtmlDlgCB>(made);
    return S_OK;
}

HRESULT CControlHtmlDlgCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICefBrowserCB)) return GetInterface(static_cast<ICefBrowserCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CControlHtmlDlgCB::GetExternalNames(BSTR* names)
{
    RETURN_HR_IF_NULL(E_POINTER, names);
    *names = SysAllocString(L"");
    return *names ? S_OK : E_OUTOFMEMORY;
}

HRESULT CControlHtmlDlgCB::OnLoadEnd(BSTR, LONG)
{
    SetEvent(m_loaded.Get());
    return S_OK;
}
