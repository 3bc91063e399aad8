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
    ComPtr<IClientSecurity> remote;
    ComPtr<IGlobalInterfaceTable> table;
    if (target && SUCCEEDED(target->QueryInterface(IID_IClientSecurity, remote.PutVoid())) &&
        SUCCEEDED(table.CreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER)))
        table->RegisterInterfaceInGlobal(target, IID_ICorvixMavrenScriptDllContext, &proxy->m_globalCookie);
    return S_OK;
}

CCorvixMavrenScriptDllCtxProxy::~CCorvixMavrenScriptDllCtxProxy()
{
    ComPtr<IGlobalInterfaceTable> table;
    if (m_globalCookie && SUCCEEDED(table.CreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER)))
        table->RevokeInterfaceFromGlobal(m_globalCookie);
}

HRESULT CCorvixMavrenScriptDllCtxProxy::Target(ComPtr<ICorvixMavrenScriptDllContext>& target) const
{
    if (!m_target) return E_UNEXPECTED;
    if (!m_globalCookie) {
        target = m_target;
        return S_OK;
    }
    ComPtr<IGlobalInterfaceTable> table;
    RETURN_IF_FAILED(table.CreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER));
    return table->GetInterfaceFromGlobal(m_globalCookie, IID_ICorvixMavrenScriptDllContext, target.PutVoid());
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
    ComPtr<ICorvixMavrenScriptDllContext> target;
    RETURN_IF_FAILED(Target(target));
    SafeArrayOwner array;
    RETURN_IF_FAILED(CreateBstrArray(strings, count, array.Put()));
    // The function name crosses as a BSTR; the plug-in's text may be a plain string.
    BSTR name = function ? ::SysAllocString(function) : nullptr;
    if (function && !name) return E_OUTOFMEMORY;
    const HRESULT result = target->Callback(name, array.Get());
    ::SysFreeString(name);
    return result;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::IsValid(HANDLE* breakEvent)
{
    if (!m_target) return E_UNEXPECTED;
    RETURN_HR_IF_NULL(E_POINTER, breakEvent);
    ComPtr<ICorvixMavrenScriptDllContext> target;
    RETURN_IF_FAILED(Target(target));
    INT_PTR clientEvent = 0;
    const HRESULT result = target->IsValid(&clientEvent);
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
