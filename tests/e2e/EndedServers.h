// Wine keeps a local server's class registration in its rpcss process until the
// server revokes it. A server ended by force never does, so every later
// activation of that class reaches the dead server and fails with
// RPC_S_SERVER_UNAVAILABLE. Ending rpcss drops those registrations; COM starts
// it again at the next activation. Only for clients that ended a server by force
// while no other server of the test is running.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

inline void ForgetEndedServers()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"rpcss.exe") != 0) continue;
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        if (::TerminateProcess(process, 0)) ::WaitForSingleObject(process, 5000);
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
}
