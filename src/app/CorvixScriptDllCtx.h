// CCorvixScriptDllCtx: the context of one page (an HTML window or a web-page
// source) through which script plug-ins answer it. It runs their statements in
// the browser it is attached to, and fails cleanly once the page went away.
#pragma once

#include <oleauto.h>

#include "interfaces/CefBrowser.h"
#include "interfaces/ScriptPlugin.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"

class CCorvixScriptDllCtx : public IEventSubscriber, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new context with one reference in 'place' (what it held is released);
    // E_OUTOFMEMORY when it cannot be made.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtx>& place);

    // The page's browser, or none when the page goes away.
    void Attach(ICefBrowser* browser);
    // Runs the statement in the named frame (none: the top frame) of the attached
    // browser; RPC_E_DISCONNECTED, and nothing runs, while none is attached.
    HRESULT RunScriptOnTarget(const wchar_t* statement, BSTR frameName);

    // A page that subscribes to item events through this context: its browser
    // while attached, at the level of pages.
    void LockPage() override { m_lock.Lock(); }
    void UnlockPage() override { m_lock.Unlock(); }
    ICefBrowser* GetPage() override { return m_browser.Get(); }
    BOOL IsClosed() override { return m_browser ? FALSE : TRUE; }
    UINT GetAccessLevel() override { return 10; }

private:
    CCorvixScriptDllCtx() : CUnknown(L"script plug-in context", nullptr) {}

    CriticalSection m_lock;  // only while the browser is taken or replaced
    ComPtr<ICefBrowser> m_browser;
};

// The answer path of one host or plug-in call of a page: the callback
// statement, with the call id, run in the calling frame through the page's
// context.
class CCorvixScriptDllCtxCB : public ICorvixScriptDllContext, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // E_OUTOFMEMORY; a null context answers RPC_E_DISCONNECTED to every callback.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtxCB>& place, CCorvixScriptDllCtx* context, BSTR frame,
                                  int32_t callId);

    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override;
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) override;
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) override;

private:
    CCorvixScriptDllCtxCB() : CUnknown(L"page call answer", nullptr) {}

    ComPtr<CCorvixScriptDllCtx> m_context;
    BStr m_frame;
    int32_t m_callId = 0;
};
