#include "sources/VideoItemWebBrowserCB.h"

#include <new>

#include "platform/HResult.h"

HRESULT CVideoItemWebBrowserCB::Create(CVideoSource* source, ComPtr<CVideoItemWebBrowserCB>& place)
{
    place.Reset();
    CVideoItemWebBrowserCB* created = new (std::nothrow) CVideoItemWebBrowserCB(source);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    place = created;
    return S_OK;
}

HRESULT CVideoItemWebBrowserCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == IID_IDispatch) return GetInterface(static_cast<IDispatch*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CVideoItemWebBrowserCB::GetTypeInfoCount(UINT* count)
{
    RETURN_HR_IF_NULL(E_POINTER, count);
    *count = 0;
    return S_OK;
}

HRESULT CVideoItemWebBrowserCB::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CVideoItemWebBrowserCB::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids)
{
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CVideoItemWebBrowserCB::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return DISP_E_MEMBERNOTFOUND;
}
