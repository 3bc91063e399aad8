// What the game tracker's tests share: a context that records its callbacks, the
// helper game started as a process, and calls into the plug-in's entry points.
#pragma once

#include <windows.h>

#include <vector>

#include "interfaces/ScriptPlugin.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

// The folder the test program and its helpers are in.
CString TestProgramFolder();

// A caller's context: IsValid answers S_OK while 'valid' is set; every callback is kept.
class TestContext : public ICorvixScriptDllContext {
public:
    struct Call {
        CString function;
        std::vector<CString> arguments;
    };
    TestContext();

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override { return ULONG(InterlockedDecrement(&m_references)); }
    HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) override;
    HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) override;
    HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown*) override { return E_NOTIMPL; }

    // Waits for the callback with this id; false when none came in time.
    bool WaitFor(int requestId, Call& call, DWORD milliseconds = 60000);
    size_t CallCount();
    LONG References() const { return m_references; }

    bool valid = true;

private:
    LONG m_references = 1;  // the test's own, on the stack
    CriticalSection m_lock;
    std::vector<Call> m_calls;
    UniqueHandle m_called;
};

// The plug-in's answer to one call.
CString CallPlugin(const wchar_t* name, std::vector<CString> arguments, ICorvixScriptDllContext* context = nullptr,
                   int* handled = nullptr);
// "id:N" of a Fingerprint call for the process; -1 when the reply is another.
int RequestFingerprint(TestContext& context, DWORD processId, const wchar_t* extraAttributes = L"");

// The helper game, started from a copy beside the test program, with its window and
// child running; ended (with its child) when the object goes.
class HelperGame {
public:
    explicit HelperGame(const wchar_t* arguments = L"", const wchar_t* program = L"GameHelperSigned.exe");
    ~HelperGame();
    DWORD Id() const { return m_id; }
    HANDLE Process() const { return m_process.Get(); }
    HWND Window() const { return m_window; }
    DWORD Child() const { return m_child; }
    // Ends it but keeps its handle open.
    void Terminate();

private:
    UniqueHandle m_process;
    DWORD m_id = 0;
    HWND m_window = nullptr;
    DWORD m_child = 0;
};
