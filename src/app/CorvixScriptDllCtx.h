// CCorvixScriptDllCtx: the context of one page (an HTML window or a web-page
// source) through which script plug-ins answer it. It runs their statements in
// the browser it is attached to, and fails cleanly once the page went away.
#pragma once

#include <oleauto.h>

#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"

class CCorvixScriptDllCtx : public IUnknown, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN

    // A new context with one reference in 'place' (what it held is released);
    // E_OUTOFMEMORY when it cannot be made.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtx>& place);

    // The page's browser, or none when the page goes away.
    void Attach(ICefBrowser* browser);
    // Runs the statement in the named frame (none: the top frame) of the attached
    // browser; RPC_E_DISCONNECTED, and nothing runs, while none is attached.
    HRESULT RunScriptOnTarget(const wchar_t* statement, BSTR frameName);

private:
    CCorvixScriptDllCtx() : CUnknown(L"script plug-in context", nullptr) {}

    CriticalSection m_lock;  // only while the browser is taken or replaced
    ComPtr<ICefBrowser> m_browser;
};
