// What the game tracker reads of a process. Every process is opened through one
// function, for queries only and to see whether it still runs; nothing is
// written to or started in another process. A fingerprint holds its game's
// handle for the whole request, so the id cannot pass to another process
// meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Handles.h"
#include "platform/String.h"

// The rights a process is opened with for every query.
inline constexpr DWORD kProcessQueryRights = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
// The most modules of one process that are read.
inline constexpr size_t kMaxProcessModules = 4096;

// The function processes are opened with (OpenProcess's arguments, no inheritance).
using ProcessOpener = HANDLE (*)(DWORD access, DWORD processId);
// Replaces it (null restores OpenProcess) and returns the one it replaced.
ProcessOpener SetProcessOpener(ProcessOpener opener);

// The process with query rights; invalid when it cannot be opened or no longer runs.
UniqueHandle OpenRunningProcess(DWORD processId);

// Win32 form of the image path; empty when it cannot be read.
CString GetProcessImagePath(HANDLE process);
CString GetProcessImagePath(DWORD processId);
// The creation time as a FILETIME value; 0 when it cannot be read.
uint64_t GetProcessStartupTime(HANDLE process);
uint64_t GetProcessStartupTime(DWORD processId);

// False only when both run and the parent was created after the child.
bool IsPlausibleParent(DWORD child, DWORD parent);
// The parent a process snapshot names, when plausible; else 0.
DWORD GetParentProcessId(DWORD processId);
// The plausible children a process snapshot names, in its order.
std::vector<DWORD> GetChildProcesses(DWORD processId);

bool IsProcess64Bit(HANDLE process);
// The command line as the process was given it; empty when it cannot be read.
CString GetProcessCommandLine(HANDLE process, DWORD processId);

enum ProcessIntegrity { kIntegrityLow = 0, kIntegrityMedium = 1, kIntegrityHigh = 2, kIntegrityNone = 4 };
int GetProcessIntegrityLevel(HANDLE process);
// "Low", "Medium", "High", "None"; other values: empty.
CString GetIntegrityLevelName(int level);

// Every module's full path, each followed by "|"; the image first.
CString GetProcessModules(DWORD processId);

// The text after the last backslash (searched from the second character on).
CString GetFileNameOfPath(const CString& path);
// The second to last arguments joined by single spaces, without their quotes.
CString GetArgumentsOfCommandLine(const CString& commandLine);
