#include "app/CorvixMavrenScriptDllCtxProxy.h"

#include "platform/BstrArray.h"
#include "platform/HResult.h"

bool IsClientGone(HRESULT result)
{
    switch (result) {
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVER_DIED:
    case RPC_E_SERVER_DIED_DNE:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):
        return true;
    default:
        return false;
    }
}

HRESULT CCorvixMavrenScriptDllCtxProxy::CreateInstance(ComPtr<CCorvixMavrenScriptDllCtxProxy>& place,
                                                       ICorvixMavrenScriptDllContext* target)
{
    place.Reset();
    auto* proxy = new (std::nothrow) CCorvixMavrenScriptDllCtxProxy();
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, proxy);
    place = proxy;
    proxy->m_breakEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!proxy->m_breakEvent) {
        place.Reset();
        return HResultFromLastError();
    }
    proxy->m_target = target;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICorvixScriptDllContext))
        return GetInterface(static_cast<ICorvixScriptDllContext*>(this), object);
    if (iid == __uuidof(ICorvixMavrenScriptDllCtxProxyInternal))
        return GetInterface(static_cast<ICorvixMavrenScriptDllCtxProxyInternal*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::Callback(const wchar_t* function, BSTR* strings,
                                                                    UINT count)
{
    if (!m_target) return E_UNEXPECTED;
    SafeArrayOwner array;
    RETURN_IF_FAILED(CreateBstrArray(strings, count, array.Put()));
    // The function name crosses as a BSTR; the plug-in's text may be a plain string.
    BSTR name = function ? ::SysAllocString(function) : nullptr;
    if (function && !name) return E_OUTOFMEMORY;
    const HRESULT result = m_target->Callback(name, array.Get());
    ::SysFreeString(name);
    return result;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::IsValid(HANDLE* breakEvent)
{
    if (!m_target) return E_UNEXPECTED;
    RETURN_HR_IF_NULL(E_POINTER, breakEvent);
    INT_PTR clientEvent = 0;
    const HRESULT result = m_target->IsValid(&clientEvent);
    if (IsClientGone(result)) ::SetEvent(m_breakEvent.Get());
    *breakEvent = m_breakEvent.Get();
    return result;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::IsSameContext(IUnknown* other)
{
    RETURN_HR_IF_NULL(E_POINTER, other);
    ComPtr<ICorvixMavrenScriptDllCtxProxyInternal> proxy;
    if (FAILED(other->QueryInterface(__uuidof(ICorvixMavrenScriptDllCtxProxyInternal), proxy.PutVoid())))
        return E_FAIL;
    return proxy->MatchesContext(m_target.Get());
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::MatchesContext(ICorvixMavrenScriptDllContext* context)
{
    return context == m_target.Get() ? S_OK : E_FAIL;
}
