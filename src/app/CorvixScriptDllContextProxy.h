// CCorvixScriptDllContextProxy: what an automation client answers a host call
// through. It hands the client's array of texts to the program's own context of
// the caller as a list of BSTR.
#pragma once

#include "CorvixMavrenLib.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CCorvixScriptDllContextProxy : public ICorvixMavrenScriptDllContext, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new proxy over 'target' (reference added; null: none) with one reference
    // in 'place'; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixScriptDllContextProxy>& place, ICorvixScriptDllContext* target);

    // E_INVALIDARG, and nothing is passed on, for an array that is not of BSTR.
    HRESULT STDMETHODCALLTYPE Callback(BSTR function, SAFEARRAY* parameters) override;
    HRESULT STDMETHODCALLTYPE IsValid(INT_PTR* breakEvent) override;

private:
    CCorvixScriptDllContextProxy() : CUnknown(L"host call answer", nullptr) {}

    ComPtr<ICorvixScriptDllContext> m_target;
};
