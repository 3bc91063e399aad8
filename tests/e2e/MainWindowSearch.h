// Finds the visible main window ("Corvix Mavren #n") of a started program copy:
// its own window, not a box over it.
#pragma once

#include <windows.h>

#include <cwchar>

struct WindowSearch {
    DWORD processId;
    HWND found = nullptr;
};

inline BOOL CALLBACK FindMainWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    // A box the studio shows over its window carries the window's title, and is owned by it.
    if (owner != search.processId || wcsncmp(title, L"Corvix Mavren #", 15) != 0 || !::IsWindowVisible(window) ||
        ::GetWindow(window, GW_OWNER))
        return TRUE;
    search.found = window;
    return FALSE;
}

// The visible main window of a started process, waited for up to 'timeoutMs';
// null when none came or the process ended first.
inline HWND WaitForMainWindow(const PROCESS_INFORMATION& process, DWORD timeoutMs)
{
    ::WaitForInputIdle(process.hProcess, timeoutMs);
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    WindowSearch search{process.dwProcessId};
    while (!search.found && ::GetTickCount64() < deadline) {
        ::EnumWindows(FindMainWindow, LPARAM(&search));
        if (!search.found && ::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    return search.found;
}
