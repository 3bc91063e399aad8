// What the clients that start a copy of the program as the HTML shell share:
// their checks, the journal's text and closing the shell.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>

#include "ProgramCopy.h"
#include "common/StartProcess.h"

// Whether every check so far held.
inline bool& AllChecksHeld()
{
    static bool held = true;
    return held;
}

inline void Check(bool condition, const char* what)
{
    printf("%s: %s\n", condition ? "ok" : "FAILED", what);
    AllChecksHeld() = AllChecksHeld() && condition;
}

inline std::string ReadAll(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program's settings file: its registry key, the stand-in browser's page file
// as the start-up page, and any further lines of settings.
inline void WriteShellConfig(const std::wstring& program, const std::string& registryKey,
                             const std::string& moreSettings = std::string())
{
    WriteProgramSettings(program, registryKey, "    <param key=\"startuphtml\" value=\"page.calls\" />\n" + moreSettings);
}

// Starts the program with its folder as the current one.
inline bool StartProgram(const std::wstring& program, const std::wstring& folder, PROCESS_INFORMATION& process)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + program + L"\"";
    return StartProcess(program.c_str(), commandLine.data(), FALSE, startup, process, folder.c_str()) != FALSE;
}

// The journal's text once 'ready' holds for it, or at the deadline 'waitMs'
// from now: what the studio sends a page after the page's own calls (plug-in
// events, replies in the page's frames) arrives in its own time.
template <class Ready> std::string JournalOnce(const std::wstring& journal, DWORD waitMs, Ready ready)
{
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    std::string text = ReadAll(journal);
    while (!ready(text) && GetTickCount64() < deadline) {
        Sleep(100);
        text = ReadAll(journal);
    }
    return text;
}

// Waits, at most 'waitMs', until the journal shows the browser stand-in has played its page file.
inline bool WaitForPageFile(const std::wstring& journal, DWORD waitMs)
{
    const auto done = [](const std::string& text) { return text.find("browser: PageFileDone()") != std::string::npos; };
    return done(JournalOnce(journal, waitMs, done));
}

// Closes the shell window of the process and waits for it; ends it when it does not go.
inline void CloseShell(const PROCESS_INFORMATION& process)
{
    struct ShellSearch {
        DWORD processId;
        HWND found = nullptr;
    } search{process.dwProcessId};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& shell = *reinterpret_cast<ShellSearch*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (owner != shell.processId || wcscmp(name, L"CorvixMavrenShellMain") != 0) return TRUE;
            shell.found = window;
            return FALSE;
        },
        LPARAM(&search));
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
}
