// CCorvixHostContextCef: the host context of the HTML shell. Host functions that
// other pages and plug-ins ask for run in the shell page's browser (its target).
#pragma once

#include "interfaces/CefBrowser.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"

class CCorvixHostContextCef : public ICorvixHostContext, public CUnknown {
public:
    // A new context with one reference in 'context', no target; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixHostContextCef>& context);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Replaces the shell page's browser (none clears it).
    void SetTarget(ICefBrowser* browser);
    ComPtr<ICefBrowser> Target();

    // Running host functions comes with the page interface: E_POINTER without a
    // name, E_UNEXPECTED without a target, else E_NOTIMPL for now.
    HRESULT STDMETHODCALLTYPE Call(BSTR function, BSTR* parameters, UINT count,
                                   ICorvixScriptDllContext* callback) override;

private:
    CCorvixHostContextCef() : CUnknown(L"CCorvixHostContextCef", nullptr) {}

    CriticalSection m_lock;
    ComPtr<ICefBrowser> m_target;
};
