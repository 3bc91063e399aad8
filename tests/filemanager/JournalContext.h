// A page context for the file manager's tests: every callback is kept as one
// line "Name" or "Name|argument|...", from any thread.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

#include "interfaces/ScriptPlugin.h"
#include "platform/String.h"

class JournalContext : public ICorvixScriptDllContext {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(ICorvixScriptDllContext)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<ICorvixScriptDllContext*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(InterlockedDecrement(&m_references)); }
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override
    {
        CString line = function;
        for (UINT i = 0; i < count; ++i) line += CString(L"|") + (parameters[i] ? parameters[i] : L"");
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(line);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown*) override { return E_NOTIMPL; }

    std::vector<CString> Lines()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    LONG References() const { return m_references; }

private:
    LONG m_references = 1;  // the test's own, on the stack
    std::mutex m_lock;
    std::vector<CString> m_lines;
};
