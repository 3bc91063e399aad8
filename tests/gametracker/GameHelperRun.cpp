#include "GameHelperRun.h"

#include <tlhelp32.h>

#include "common/StartProcess.h"
#include "common/Test.h"
#include "platform/BStr.h"
#include "plugins/gametracker/GameTrackerPlugin.h"

CString TestProgramFolder()
{
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path);
    return folder.Left(folder.ReverseFind(L'\\'));
}

TestContext::TestContext() : m_called(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

STDMETHODIMP TestContext::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == __uuidof(ICorvixScriptDllContext)) {
        *object = static_cast<ICorvixScriptDllContext*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE TestContext::Callback(const wchar_t* function, BSTR* parameters, UINT count)
{
    Call call{function, {}};
    for (UINT i = 0; i < count; ++i) call.arguments.emplace_back(parameters[i]);
    ScopedLock hold(m_lock);
    m_calls.push_back(std::move(call));
    ::SetEvent(m_called.Get());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestContext::IsValid(HANDLE* breakEvent)
{
    if (breakEvent) *breakEvent = nullptr;
    return valid ? S_OK : S_FALSE;
}

bool TestContext::WaitFor(int requestId, Call& call, DWORD milliseconds)
{
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        {
            ScopedLock hold(m_lock);
            for (const Call& made : m_calls)
                if (!made.arguments.empty() && made.arguments[0] == FormatString(L"%d", requestId)) {
                    call = made;
                    return true;
                }
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return false;
        ::WaitForSingleObject(m_called.Get(), DWORD(deadline - now));
    }
}

size_t TestContext::CallCount()
{
    ScopedLock hold(m_lock);
    return m_calls.size();
}

CString CallPlugin(const wchar_t* name, std::vector<CString> arguments, ICorvixScriptDllContext* context, int* handled)
{
    std::vector<BStr> strings;
    std::vector<BSTR> raw;
    for (const CString& argument : arguments) strings.emplace_back(argument);
    for (const BStr& string : strings) raw.push_back(string.Get());
    BStr function(name), reply;
    const int result = GameTrackerCall(context, function.Get(), raw.empty() ? nullptr : raw.data(), UINT(raw.size()),
                                       reply.Put());
    if (handled) *handled = result;
    return reply.ToString();
}

int RequestFingerprint(TestContext& context, DWORD processId, const wchar_t* extraAttributes)
{
    const CString reply = CallPlugin(L"corvix.GameTracker.Fingerprint",
                                     {FormatString(L"<r><src pid=\"%u\" %s/></r>", processId, extraAttributes)},
                                     &context);
    return reply.Left(3) == L"id:" ? _wtoi(reply.Mid(3)) : -1;
}

namespace {

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (owner != search->processId || wcscmp(className, L"CorvixGameHelper") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

DWORD FindChild(DWORD parent)
{
    DWORD child = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !child; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) child = entry.th32ProcessID;
    ::CloseHandle(snapshot);
    return child;
}

} // namespace

HelperGame::HelperGame(const wchar_t* arguments, const wchar_t* program)
{
    const CString path = TestProgramFolder() + L"\\" + program;
    CString commandLine = L"\"" + path + L"\"";
    if (*arguments) commandLine += CString(L" ") + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!StartProcess(path, commandLine.GetBuffer(commandLine.GetLength() + 1), FALSE, startup, started)) {
        ADD_FAILURE() << "cannot start " << path << " (" << ::GetLastError() << ")";
        return;
    }
    ::CloseHandle(started.hThread);
    m_process.Reset(started.hProcess);
    m_id = started.dwProcessId;
    const ULONGLONG deadline = ::GetTickCount64() + 60000;
    while ((!m_window || !m_child) && ::GetTickCount64() < deadline) {
        WindowSearch search{m_id, nullptr};
        ::EnumWindows(&FindWindowOf, reinterpret_cast<LPARAM>(&search));
        m_window = search.found;
        m_child = FindChild(m_id);
        if (!m_window || !m_child) ::Sleep(50);
    }
    EXPECT_TRUE(m_window && m_child) << "the helper made its window and child";
}

void HelperGame::Terminate()
{
    if (m_process) {
        ::TerminateProcess(m_process.Get(), 0);
        ::WaitForSingleObject(m_process.Get(), 60000);
    }
}

HelperGame::~HelperGame()
{
    Terminate();
    // The child ends with its parent.
    if (m_child) {
        UniqueHandle child(::OpenProcess(SYNCHRONIZE, FALSE, m_child));
        if (child) ::WaitForSingleObject(child.Get(), 60000);
    }
}
