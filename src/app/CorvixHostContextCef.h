// CCorvixHostContextCef: the host context of the HTML shell. Host functions that
// other pages and plug-ins ask for run in the shell page's browser (its target).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "interfaces/CefBrowser.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Unknown.h"

// The answer path of host calls, which only the shell's host context has: the
// shell page hands each answer back through the dialog that shows it.
struct ICorvixHostCallCompletion : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompleteCall(int32_t id, const wchar_t* function, BSTR* values,
                                                   UINT count) = 0;  // 3
};
CORVIX_DECLARE_UUID(ICorvixHostCallCompletion, "583B5ED1-B9B6-4873-87D4-18DC1E6D888D")

class CCorvixHostContextCef : public ICorvixHostContext, public ICorvixHostCallCompletion, public CUnknown {
public:
    // A new context with one reference in 'context', no target; E_OUTOFMEMORY.
    static HRESULT CreateInstance(ComPtr<CCorvixHostContextCef>& context);

    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Replaces the shell page's browser (none clears it) and what tells whether
    // the shell shows its own page at full access (none: it always does).
    void SetTarget(ICefBrowser* browser, std::function<bool()> showsOwnPage = {});
    ComPtr<ICefBrowser> Target();

    // Runs "Host" + the function in the shell page with a new call id first and
    // the parameters as texts; the answer comes later through CompleteCall and
    // reaches 'callback'. E_POINTER without a name, E_INVALIDARG for a name that
    // is no plain function name, E_UNEXPECTED without a target, E_ACCESSDENIED
    // while the shell shows another page than its own (a site it was led to).
    HRESULT STDMETHODCALLTYPE Call(BSTR function, BSTR* parameters, UINT count,
                                   ICorvixScriptDllContext* callback) override;
    // The shell's answer to call 'id': hands the values to its callback outside
    // the lock. Calls older than the answered one are dropped unanswered.
    // E_INVALIDARG for an id not pending, or one without callback.
    HRESULT STDMETHODCALLTYPE CompleteCall(int32_t id, const wchar_t* function, BSTR* values, UINT count) override;

private:
    CCorvixHostContextCef() : CUnknown(L"CCorvixHostContextCef", nullptr) {}

    struct PendingCall {
        int32_t id;
        ComPtr<ICorvixScriptDllContext> callback;
    };

    volatile LONG m_lastId = 0;
    CriticalSection m_lock;
    ComPtr<ICefBrowser> m_target;
    std::function<bool()> m_showsOwnPage;
    std::deque<PendingCall> m_pending;  // in issue order
};
