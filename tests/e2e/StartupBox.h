// A studio's start-up box, as a user meets it: found among the process's
// windows, read, and answered.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

struct StartupBoxSearch {
    DWORD processId;
    HWND found = nullptr;
};

// A message box of the process: a dialog window with the box's text control.
inline BOOL CALLBACK FindStartupBox(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<StartupBoxSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (owner != search.processId || wcscmp(name, L"#32770") != 0 || !::GetDlgItem(window, 0xFFFF) ||
        !::IsWindowVisible(window))
        return TRUE;
    search.found = window;
    return FALSE;
}

// The text of the box the process shows within 'timeoutMs', answered with OK as
// a user does before anything else is asked of the studio; empty when none came.
inline std::wstring WaitForBoxText(const PROCESS_INFORMATION& process, DWORD timeoutMs)
{
    StartupBoxSearch search{process.dwProcessId};
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    while (!search.found && ::GetTickCount64() < deadline &&
           ::WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT)
        ::EnumWindows(FindStartupBox, LPARAM(&search));
    if (!search.found) return std::wstring();
    wchar_t text[2048] = {};
    ::GetDlgItemTextW(search.found, 0xFFFF, text, 2048);
    ::PostMessageW(search.found, WM_COMMAND, IDOK, 0);
    while (::IsWindow(search.found) && ::GetTickCount64() < deadline) ::Sleep(50);
    return text;
}
