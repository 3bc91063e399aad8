#include "app/CorvixHostContextCef.h"

#include "platform/HResult.h"

HRESULT CCorvixHostContextCef::CreateInstance(ComPtr<CCorvixHostContextCef>& context)
{
    context.Reset();
    auto* made = new (std::nothrow) CCorvixHostContextCef;
    if (!made) return E_OUTOFMEMORY;
    context = ComPtr<CCorvixHostContextCef>(made);
    return S_OK;
}

HRESULT CCorvixHostContextCef::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == __uuidof(ICorvixHostContext)) return GetInterface(static_cast<ICorvixHostContext*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void CCorvixHostContextCef::SetTarget(ICefBrowser* browser)
{
    ScopedLock lock(m_lock);
    m_target = browser;
}

ComPtr<ICefBrowser> CCorvixHostContextCef::Target()
{
    ScopedLock lock(m_lock);
    return m_target;
}

HRESULT CCorvixHostContextCef::Call(BSTR function, BSTR*, UINT, ICorvixScriptDllContext*)
{
    RETURN_HR_IF_NULL(E_POINTER, function);
    RETURN_HR_IF(E_UNEXPECTED, !Target());
    return E_NOTIMPL;
}
