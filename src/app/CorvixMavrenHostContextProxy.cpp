#include "app/CorvixMavrenHostContextProxy.h"

#include "app/CorvixScriptDllContextProxy.h"
#include "platform/BstrArray.h"
#include "platform/HResult.h"

HRESULT CCorvixMavrenHostContextProxy::CreateInstance(ComPtr<CCorvixMavrenHostContextProxy>& place)
{
    place.Reset();
    auto* proxy = new (std::nothrow) CCorvixMavrenHostContextProxy();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, proxy);
    place = proxy;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenHostContextProxy::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICorvixHostContext)) return GetInterface(static_cast<ICorvixHostContext*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixMavrenHostContextProxy::SetTarget(ICorvixMavrenHostContext* target)
{
    m_target = target;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenHostContextProxy::Call(BSTR function, BSTR* parameters, UINT count,
                                                              ICorvixScriptDllContext* callback)
{
    if (!m_target) return E_UNEXPECTED;
    RETURN_HR_IF_NULL(E_POINTER, function);
    const ComPtr<ICorvixMavrenHostContext> target = m_target;  // held for the call
    SafeArrayOwner array;
    RETURN_IF_FAILED(CreateBstrArray(parameters, count, array.Put()));
    ComPtr<CCorvixScriptDllContextProxy> answer;
    RETURN_IF_FAILED(CCorvixScriptDllContextProxy::CreateInstance(answer, callback));
    // The client may keep its own reference to the answer path and answer later.
    return target->Call(function, array.Get(), answer.Get());
}
