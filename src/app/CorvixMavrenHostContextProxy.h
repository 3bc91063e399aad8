// CCorvixMavrenHostContextProxy: the main window's host context while an
// automation client serves the host functions. Each call reaches the client's
// ICorvixMavrenHostContext with its texts as an array and an answer path the
// client can keep.
#pragma once

#include "CorvixMavrenLib.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CCorvixMavrenHostContextProxy : public ICorvixHostContext, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new proxy without a target, with one reference in 'place'; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixMavrenHostContextProxy>& place);
    // Replaces the client's host context (reference added; null: none).
    void SetTarget(ICorvixMavrenHostContext* target);

    HRESULT STDMETHODCALLTYPE Call(BSTR function, BSTR* parameters, UINT count,
                                   ICorvixScriptDllContext* callback) override;

private:
    CCorvixMavrenHostContextProxy() : CUnknown(L"client host context", nullptr) {}

    ComPtr<ICorvixMavrenHostContext> m_target;
};
