#include "app/CorvixMavrenScriptDllCtxProxy.h"

#include "platform/BstrArray.h"
#include "platform/HResult.h"

namespace {

// A thread without COM is in the multithreaded apartment while this lives.
class ScopedApartment {
public:
    ScopedApartment() : m_entered(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ScopedApartment()
    {
        if (SUCCEEDED(m_entered)) ::CoUninitialize();
    }
    ScopedApartment(const ScopedApartment&) = delete;
    ScopedApartment& operator=(const ScopedApartment&) = delete;

private:
    HRESULT m_entered;
};

// A standard proxy to another apartment answers IClientSecurity; an object of
// this apartment does not.
bool IsInAnotherApartment(IUnknown* object)
{
    ComPtr<IClientSecurity> security;
    return SUCCEEDED(object->QueryInterface(IID_IClientSecurity, security.PutVoid()));
}

// COM identity: the same IUnknown.
bool SameObject(IUnknown* one, IUnknown* other)
{
    if (!one || !other) return one == other;
    ComPtr<IUnknown> first, second;
    one->QueryInterface(IID_IUnknown, first.PutVoid());
    other->QueryInterface(IID_IUnknown, second.PutVoid());
    return first.Get() == second.Get();
}

} // namespace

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
    if (!target || !IsInAnotherApartment(target)) {
        proxy->m_target = target;
        return S_OK;
    }
    // The table holds the client's only reference: the proxy keeps no object of
    // the creating apartment that a plug-in's thread would have to release.
    RETURN_IF_FAILED(::CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IGlobalInterfaceTable, proxy->m_table.PutVoid()));
    RETURN_IF_FAILED(
        proxy->m_table->RegisterInterfaceInGlobal(target, IID_ICorvixMavrenScriptDllContext, &proxy->m_cookie));
    return S_OK;
}

CCorvixMavrenScriptDllCtxProxy::~CCorvixMavrenScriptDllCtxProxy()
{
    if (!m_cookie) return;
    // The last reference may go on a plug-in's thread.
    ScopedApartment apartment;
    m_table->RevokeInterfaceFromGlobal(m_cookie);
    m_table.Reset();
}

bool CCorvixMavrenScriptDllCtxProxy::HasTarget() const
{
    return m_target || m_cookie;
}

template <class Call> HRESULT CCorvixMavrenScriptDllCtxProxy::OnClient(Call&& call)
{
    if (!m_cookie) return call(m_target.Get());
    ScopedApartment apartment;
    ComPtr<ICorvixMavrenScriptDllContext> client;
    RETURN_IF_FAILED(m_table->GetInterfaceFromGlobal(m_cookie, IID_ICorvixMavrenScriptDllContext, client.PutVoid()));
    return call(client.Get());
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
    if (!HasTarget()) return E_UNEXPECTED;
    SafeArrayOwner array;
    RETURN_IF_FAILED(CreateBstrArray(strings, count, array.Put()));
    // The function name crosses as a BSTR; the plug-in's text may be a plain string.
    BSTR name = function ? ::SysAllocString(function) : nullptr;
    if (function && !name) return E_OUTOFMEMORY;
    const HRESULT result =
        OnClient([&](ICorvixMavrenScriptDllContext* client) { return client->Callback(name, array.Get()); });
    ::SysFreeString(name);
    return result;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::IsValid(HANDLE* breakEvent)
{
    if (!HasTarget()) return E_UNEXPECTED;
    INT_PTR clientEvent = 0;
    const HRESULT result =
        OnClient([&](ICorvixMavrenScriptDllContext* client) { return client->IsValid(&clientEvent); });
    if (IsClientGone(result)) ::SetEvent(m_breakEvent.Get());
    if (breakEvent) *breakEvent = m_breakEvent.Get();  // optional: a caller may only ask
    return result;
}

HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::IsSameContext(IUnknown* other)
{
    RETURN_HR_IF_NULL(E_POINTER, other);
    ComPtr<ICorvixMavrenScriptDllCtxProxyInternal> proxy;
    if (FAILED(other->QueryInterface(__uuidof(ICorvixMavrenScriptDllCtxProxyInternal), proxy.PutVoid())))
        return E_FAIL;
    return OnClient([&](ICorvixMavrenScriptDllContext* client) { return proxy->MatchesContext(client); });
}

// Both clients as this thread's apartment sees them: one object, one IUnknown.
HRESULT STDMETHODCALLTYPE CCorvixMavrenScriptDllCtxProxy::MatchesContext(ICorvixMavrenScriptDllContext* context)
{
    return OnClient(
        [&](ICorvixMavrenScriptDllContext* client) { return SameObject(client, context) ? S_OK : E_FAIL; });
}
