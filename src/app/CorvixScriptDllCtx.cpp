#include "app/CorvixScriptDllCtx.h"

#include <new>

#include "html/ScriptCall.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

HRESULT CCorvixScriptDllCtx::CreateInstance(ComPtr<CCorvixScriptDllCtx>& place)
{
    place.Reset();
    place = new (std::nothrow) CCorvixScriptDllCtx();
    return place ? S_OK : E_OUTOFMEMORY;
}

void CCorvixScriptDllCtx::Attach(ICefBrowser* browser)
{
    ComPtr<ICefBrowser> previous(browser);
    {
        ScopedLock lock(m_lock);
        m_browser.Swap(previous);
    }
    // The old browser goes outside the lock.
}

HRESULT CCorvixScriptDllCtx::RunScriptOnTarget(const wchar_t* statement, BSTR frameName)
{
    return ComBoundary([&] {
        ComPtr<ICefBrowser> browser;
        {
            ScopedLock lock(m_lock);
            browser = m_browser;
        }
        if (!browser) return RPC_E_DISCONNECTED;
        return browser->ExecuteScriptInFrame(BStr(statement), frameName);
    });
}

HRESULT CCorvixScriptDllCtx::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(IEventSubscriber)) return GetInterface(static_cast<IEventSubscriber*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixScriptDllCtxCB::CreateInstance(ComPtr<CCorvixScriptDllCtxCB>& place, CCorvixScriptDllCtx* context,
                                              BSTR frame, int32_t callId)
{
  return ComBoundary([&] {
    place.Reset();
    ComPtr<CCorvixScriptDllCtxCB> created(new (std::nothrow) CCorvixScriptDllCtxCB());
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    created->m_context = context;
    created->m_frame = BStr(frame);
    created->m_callId = callId;
    place = created;
    return S_OK;
  });
}

HRESULT CCorvixScriptDllCtxCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICorvixScriptDllContext))
        return GetInterface(static_cast<ICorvixScriptDllContext*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixScriptDllCtxCB::Callback(const wchar_t* function, BSTR* parameters, UINT count)
{
    RETURN_HR_IF_NULL(RPC_E_DISCONNECTED, m_context);
    return ComBoundary([&] {
        CString statement;
        RETURN_IF_FAILED(FormatCallbackStatement(statement, function, parameters, count, m_callId));
        return m_context->RunScriptOnTarget(statement, m_frame);
    });
}

HRESULT CCorvixScriptDllCtxCB::IsValid(HANDLE* breakEvent)
{
    if (breakEvent) *breakEvent = nullptr;
    return m_context ? S_OK : S_FALSE;
}

HRESULT CCorvixScriptDllCtxCB::IsSameContext(IUnknown* other)
{
    ComPtr<ICorvixScriptDllContext> same;
    if (other) other->QueryInterface(__uuidof(ICorvixScriptDllContext), same.PutVoid());
    return same.Get() == static_cast<ICorvixScriptDllContext*>(this) ? S_OK : S_FALSE;
}
