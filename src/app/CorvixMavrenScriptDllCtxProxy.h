// CCorvixMavrenScriptDllCtxProxy: the context a script plug-in answers an
// automation client through. It forwards the plug-in's answers, whose texts come
// as a list of BSTR, to the client's ICorvixMavrenScriptDllContext as an array.
#pragma once

#include "CorvixMavrenLib.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

// The program's private identity of the proxy: whether it forwards to a given
// client object.
struct ICorvixMavrenScriptDllCtxProxyInternal : public IUnknown {
    // S_OK when 'context' is the proxy's own target, E_FAIL otherwise.
    virtual HRESULT STDMETHODCALLTYPE MatchesContext(ICorvixMavrenScriptDllContext* context) = 0;  // 3
};
CORVIX_DECLARE_UUID(ICorvixMavrenScriptDllCtxProxyInternal, "7284EFCE-4CEC-4041-9A30-414276AF1819")

class CCorvixMavrenScriptDllCtxProxy : public ICorvixScriptDllContext,
                                       public ICorvixMavrenScriptDllCtxProxyInternal,
                                       public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new proxy over 'target' (reference added; null: none) with one reference
    // in 'place'; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixMavrenScriptDllCtxProxy>& place,
                                  ICorvixMavrenScriptDllContext* target);

    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* strings, UINT count) override;
    // The client is asked whether its conversation still runs, but what comes
    // back is always this proxy's own break event: a client lives in another
    // process, so a handle number it names means nothing here. The event is set
    // once the client answers RPC_E_DISCONNECTED or cannot be reached; the
    // client's answer is returned.
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) override;
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) override;
    HRESULT STDMETHODCALLTYPE MatchesContext(ICorvixMavrenScriptDllContext* context) override;

private:
    CCorvixMavrenScriptDllCtxProxy() : CUnknown(L"client plug-in context", nullptr) {}
    ~CCorvixMavrenScriptDllCtxProxy() override;
    // The client's context for the calling thread: plug-ins answer from threads
    // of their own, and a client in another process is reached through a proxy
    // that belongs to the apartment it was given in.
    HRESULT Target(ComPtr<ICorvixMavrenScriptDllContext>& target) const;

    ComPtr<ICorvixMavrenScriptDllContext> m_target;
    DWORD m_globalCookie = 0;  // the target in the global interface table, when it is a proxy
    UniqueHandle m_breakEvent;  // manual reset, made with the proxy
};

// True for answers that mean the client's side of a call is gone.
bool IsClientGone(HRESULT result);
