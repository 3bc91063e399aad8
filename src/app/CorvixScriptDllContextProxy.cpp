#include "app/CorvixScriptDllContextProxy.h"

#include "platform/BstrArray.h"
#include "platform/HResult.h"

HRESULT CCorvixScriptDllContextProxy::CreateInstance(ComPtr<CCorvixScriptDllContextProxy>& place,
                                                     ICorvixScriptDllContext* target)
{
    place.Reset();
    auto* proxy = new (std::nothrow) CCorvixScriptDllContextProxy();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, proxy);
    place = proxy;
    proxy->m_target = target;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCorvixScriptDllContextProxy::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICorvixMavrenScriptDllContext))
        return GetInterface(static_cast<ICorvixMavrenScriptDllContext*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE CCorvixScriptDllContextProxy::Callback(BSTR function, SAFEARRAY* parameters)
{
    if (!m_target) return E_UNEXPECTED;
    BstrArrayView strings;
    RETURN_IF_FAILED(strings.Open(parameters));
    return m_target->Callback(function, strings.Strings(), strings.Count());
}

HRESULT STDMETHODCALLTYPE CCorvixScriptDllContextProxy::IsValid(INT_PTR* breakEvent)
{
    if (!m_target) return E_UNEXPECTED;
    return m_target->IsValid(reinterpret_cast<HANDLE*>(breakEvent));
}
