#include "app/CorvixScriptDllCtx.h"

#include <new>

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
