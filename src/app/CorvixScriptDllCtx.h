// The contexts through which script plug-ins answer pages. CCorvixScriptDllCtx
// is the context of one page (an HTML window or a web-page source): it runs
// statements in the browser it is attached to and fails cleanly once the page
// went away. Each call of a page wraps it in a per-call context: one for a
// synchronous call from a named frame (CCorvixScriptDllCtx2), one for an
// asynchronous call answered with its call id (CCorvixScriptDllCtxCB).
#pragma once

#include <atomic>

#include <oleauto.h>

#include "interfaces/CefBrowser.h"
#include "interfaces/ScriptPlugin.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

class CCorvixScriptDllCtx;

// How each kind of context recognises another of its kind (IsSameContext).
struct ICorvixScriptDllCtxInternal : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE MatchesContext(CCorvixScriptDllCtx* page) = 0;  // 3
};
CORVIX_DECLARE_UUID(ICorvixScriptDllCtxInternal, "53805718-31E1-4125-BD9D-E6A182930749")

struct ICorvixScriptDllCtx2Internal : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE MatchesContext(CCorvixScriptDllCtx* page, BSTR frame) = 0;  // 3
};
CORVIX_DECLARE_UUID(ICorvixScriptDllCtx2Internal, "C1C46E2D-D496-4967-BC0D-AAEEE866FDA7")

struct ICorvixScriptDllCtxCBInternal : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE MatchesContext(CCorvixScriptDllCtx* page, BSTR frame, int32_t callId) = 0;  // 3
    // The call's work failed after the page had its id: "OnAsyncCallback(id, null);".
    virtual HRESULT STDMETHODCALLTYPE AnswerFailure() = 0;  // 4
};
CORVIX_DECLARE_UUID(ICorvixScriptDllCtxCBInternal, "141AA204-675B-4F3E-AFDE-B60CF78B8CF2")

class CCorvixScriptDllCtx : public IEventSubscriber,
                            public ICorvixScriptDllContext,
                            public ICorvixScriptDllCtxInternal,
                            public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new context with one reference in 'place' (what it held is released);
    // E_OUTOFMEMORY when it cannot be made.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtx>& place);

    // The page's browser, or none when the page goes away. The break event is
    // signalled exactly while none is attached.
    void Attach(ICefBrowser* browser);
    // Runs the statement in the named frame (none: the top frame) of the attached
    // browser; RPC_E_DISCONNECTED, and nothing runs, while none is attached.
    HRESULT RunScriptOnTarget(const wchar_t* statement, BSTR frameName);
    // Runs "OnDll<function>('p1','p2');" in the named frame. E_INVALIDARG, and
    // nothing runs, for a function name that is no plain name.
    HRESULT ExecuteCallback(const wchar_t* function, BSTR* parameters, UINT count, BSTR frameName);

    // The plug-ins' view: callbacks run in the top frame.
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override;
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) override;
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) override;
    HRESULT STDMETHODCALLTYPE MatchesContext(CCorvixScriptDllCtx* page) override;

    // A page that subscribes to item events through this context: its browser
    // while attached, at the level of pages.
    void LockPage() override { m_lock.Lock(); }
    void UnlockPage() override { m_lock.Unlock(); }
    ICefBrowser* GetPage() override { return m_browser.Get(); }
    BOOL IsClosed() override { return m_browser ? FALSE : TRUE; }
    UINT GetAccessLevel() override { return m_accessLevel.load(); }
    // The level the page's subscriptions act at (10 until a page sets its own).
    void SetAccessLevel(UINT level) { m_accessLevel.store(level); }

private:
    CCorvixScriptDllCtx();
    ~CCorvixScriptDllCtx() override;

    CriticalSection m_lock;  // only while the browser is taken or replaced
    ComPtr<ICefBrowser> m_browser;
    UniqueHandle m_breakEvent;  // manual reset, signalled while detached
    std::atomic<UINT> m_accessLevel{10};
};

// The context of one synchronous call from a frame of a page.
class CCorvixScriptDllCtx2 : public ICorvixScriptDllContext, public ICorvixScriptDllCtx2Internal, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtx2>& place);
    // Before the context is handed out: the page and the calling frame (none:
    // the top frame).
    void Attach(CCorvixScriptDllCtx* page, BSTR frame);

    // Without a page: E_UNEXPECTED.
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override;
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) override;
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) override;
    HRESULT STDMETHODCALLTYPE MatchesContext(CCorvixScriptDllCtx* page, BSTR frame) override;

private:
    CCorvixScriptDllCtx2() : CUnknown(L"page call context", nullptr) {}

    ComPtr<CCorvixScriptDllCtx> m_page;
    BStr m_frame;
};

// The answer path of one asynchronous host or plug-in call of a page: the
// callback statement, with the call id, run in the calling frame.
class CCorvixScriptDllCtxCB : public ICorvixScriptDllContext, public ICorvixScriptDllCtxCBInternal, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Unattached: call id -1, no page. E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtxCB>& place);
    // Made and attached at once.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllCtxCB>& place, CCorvixScriptDllCtx* context, BSTR frame,
                                  int32_t callId);
    void Attach(CCorvixScriptDllCtx* page, BSTR frame, int32_t callId);

    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override;
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) override;
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) override;
    HRESULT STDMETHODCALLTYPE MatchesContext(CCorvixScriptDllCtx* page, BSTR frame, int32_t callId) override;
    HRESULT STDMETHODCALLTYPE AnswerFailure() override;

private:
    CCorvixScriptDllCtxCB() : CUnknown(L"page call answer", nullptr) {}

    ComPtr<CCorvixScriptDllCtx> m_context;
    BStr m_frame;
    int32_t m_callId = -1;
};
