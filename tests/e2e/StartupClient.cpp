// End to end: the built studio program, started twice as a user would in its
// classic form ("no-htmlindex"), shows a main window titled "Corvix Mavren #n"
// with a different n in each copy, and a WM_CLOSE ends each copy with exit code
// 0. Every wait is bounded.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "MainWindowSearch.h"

namespace {

constexpr DWORD kStartWaitMs = 60000;
constexpr DWORD kExitWaitMs = 30000;

struct Running {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    int instance = 0;
};

bool Start(const wchar_t* program, Running& running)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" no-htmlindex";
    if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &running.process)) {
        wprintf(L"cannot start %ls (%lu)\n", program, ::GetLastError());
        return false;
    }
    ::WaitForInputIdle(running.process.hProcess, kStartWaitMs);
    const ULONGLONG deadline = ::GetTickCount64() + kStartWaitMs;
    WindowSearch search{running.process.dwProcessId};
    while (!search.found && ::GetTickCount64() < deadline) {
        ::EnumWindows(FindMainWindow, LPARAM(&search));
        if (!search.found && ::WaitForSingleObject(running.process.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    if (!search.found) {
        wprintf(L"no main window from process %lu\n", running.process.dwProcessId);
        return false;
    }
    running.window = search.found;
    wchar_t title[64] = {};
    ::GetWindowTextW(running.window, title, 64);
    running.instance = _wtoi(title + 15);
    wprintf(L"process %lu shows \"%ls\"\n", running.process.dwProcessId, title);
    return running.instance > 0;
}

bool CloseAndCheck(Running& running)
{
    ::PostMessageW(running.window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(running.process.hProcess, kExitWaitMs) != WAIT_OBJECT_0) {
        wprintf(L"process %lu did not end\n", running.process.dwProcessId);
        ::TerminateProcess(running.process.hProcess, 99);
        return false;
    }
    DWORD code = 1;
    ::GetExitCodeProcess(running.process.hProcess, &code);
    wprintf(L"process %lu ended with %lu\n", running.process.dwProcessId, code);
    return code == 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        wprintf(L"usage: e2e_startup <CorvixMavren.exe>\n");
        return 2;
    }
    // CTest hands over the build machine's path; under Wine its root is drive Z:.
    std::wstring program = argv[1];
    if (!program.empty() && program[0] == L'/') program = L"Z:" + program;
    for (wchar_t& c : program)
        if (c == L'/') c = L'\\';
    Running first, second;
    bool ok = Start(program.c_str(), first) && Start(program.c_str(), second);
    if (ok && first.instance == second.instance) {
        wprintf(L"both copies show #%d\n", first.instance);
        ok = false;
    }
    for (Running* running : {&second, &first}) {
        if (!running->process.hProcess) continue;
        if (running->window) ok = CloseAndCheck(*running) && ok;
        else ::TerminateProcess(running->process.hProcess, 99), ok = false;
        ::CloseHandle(running->process.hThread);
        ::CloseHandle(running->process.hProcess);
    }
    wprintf(ok ? L"PASS\n" : L"FAIL\n");
    return ok ? 0 : 1;
}
