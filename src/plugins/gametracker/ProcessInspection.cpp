#include "plugins/gametracker/ProcessInspection.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <atomic>
#include <memory>

namespace {

HANDLE OpenProcessForQueries(DWORD access, DWORD processId) { return ::OpenProcess(access, FALSE, processId); }

std::atomic<ProcessOpener> g_opener{&OpenProcessForQueries};

UniqueHandle OpenWith(DWORD access, DWORD processId) { return UniqueHandle(g_opener.load()(access, processId)); }

constexpr NTSTATUS kStatusInvalidInfoClass = NTSTATUS(0xC0000003);
constexpr NTSTATUS kStatusInfoLengthMismatch = NTSTATUS(0xC0000004);
constexpr PROCESSINFOCLASS kProcessCommandLineInformation = PROCESSINFOCLASS(60);
// A command line is at most 32,767 characters.
constexpr ULONG kMaxCommandLineBytes = 32768 * sizeof(wchar_t) + sizeof(UNICODE_STRING);

using NtQueryInformationProcessFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

NtQueryInformationProcessFn NtQuery()
{
    static const auto function = reinterpret_cast<NtQueryInformationProcessFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    return function;
}

UniqueHandle ProcessSnapshot()
{
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    return snapshot;
}

template <class Visit> void ForEachProcess(Visit&& visit)
{
    UniqueHandle snapshot = ProcessSnapshot();
    if (!snapshot) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        if (!visit(entry)) return;
}

// The command line through the information class made for it.
NTSTATUS QueryCommandLine(HANDLE process, CString& out)
{
    ULONG needed = 0;
    NTSTATUS status = NtQuery()(process, kProcessCommandLineInformation, nullptr, 0, &needed);
    if (status == kStatusInvalidInfoClass) return status;
    if (status != kStatusInfoLengthMismatch && status != NTSTATUS(0x80000005) && status != NTSTATUS(0xC0000023))
        return status;
    if (needed < sizeof(UNICODE_STRING) || needed > kMaxCommandLineBytes) return NTSTATUS(0xC0000001);
    auto buffer = std::make_unique<ULONGLONG[]>(needed / sizeof(ULONGLONG) + 1);
    status = NtQuery()(process, kProcessCommandLineInformation, buffer.get(), needed, &needed);
    if (status < 0) return status;
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.get());
    out = CString(text->Buffer, text->Length / sizeof(wchar_t));
    return 0;
}

template <class T> bool ReadRemote(HANDLE process, ULONGLONG address, T& value)
{
    SIZE_T read = 0;
    return ::ReadProcessMemory(process, reinterpret_cast<const void*>(address), &value, sizeof(T), &read) &&
           read == sizeof(T);
}

// The command line from the process parameters the PEB points to (64-bit layouts),
// where the system lacks the information class.
CString ReadCommandLineFromPeb(HANDLE process, DWORD processId)
{
    PROCESS_BASIC_INFORMATION basic{};
    static_assert(sizeof(basic) == 48);
    if (NtQuery()(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) < 0) return CString();
    const ULONGLONG peb = reinterpret_cast<ULONGLONG>(basic.PebBaseAddress);
    if (!peb) return CString();
    UniqueHandle reader = OpenWith(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, processId);
    ULONGLONG parameters = 0;
    struct {
        USHORT length, maximumLength;
        ULONG padding;
        ULONGLONG buffer;
    } descriptor{};
    if (!reader || !ReadRemote(reader.Get(), peb + 0x20, parameters) ||
        !ReadRemote(reader.Get(), parameters + 0x70, descriptor))
        return CString();
    std::wstring text(descriptor.length / sizeof(wchar_t) + 1, L'\0');
    SIZE_T read = 0;
    if (!::ReadProcessMemory(reader.Get(), reinterpret_cast<const void*>(descriptor.buffer), text.data(),
                             descriptor.length, &read) ||
        read != descriptor.length)
        return CString();
    text.resize(wcsnlen(text.c_str(), text.size()));
    return CString(std::move(text));
}

} // namespace

ProcessOpener SetProcessOpener(ProcessOpener opener)
{
    return g_opener.exchange(opener ? opener : &OpenProcessForQueries);
}

UniqueHandle OpenRunningProcess(DWORD processId)
{
    UniqueHandle process = OpenWith(kProcessQueryRights, processId);
    // An ended process that someone still holds open is not the running game.
    if (process && ::WaitForSingleObject(process.Get(), 0) != WAIT_TIMEOUT) process.Reset();
    return process;
}

CString GetProcessImagePath(HANDLE process)
{
    wchar_t path[512];
    DWORD length = ARRAYSIZE(path);
    if (!process || !::QueryFullProcessImageNameW(process, 0, path, &length)) return CString();
    return CString(path, int(length));
}

CString GetProcessImagePath(DWORD processId) { return GetProcessImagePath(OpenRunningProcess(processId).Get()); }

uint64_t GetProcessStartupTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!process || !::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

uint64_t GetProcessStartupTime(DWORD processId) { return GetProcessStartupTime(OpenRunningProcess(processId).Get()); }

bool IsPlausibleParent(DWORD child, DWORD parent)
{
    const uint64_t childTime = GetProcessStartupTime(child);
    const uint64_t parentTime = childTime ? GetProcessStartupTime(parent) : 0;
    return !childTime || !parentTime || parentTime <= childTime;
}

DWORD GetParentProcessId(DWORD processId)
{
    DWORD parent = 0;
    ForEachProcess([&](const PROCESSENTRY32W& entry) {
        if (entry.th32ProcessID != processId) return true;
        parent = entry.th32ParentProcessID;
        return false;
    });
    return parent && IsPlausibleParent(processId, parent) ? parent : 0;
}

std::vector<DWORD> GetChildProcesses(DWORD processId)
{
    std::vector<DWORD> children;
    ForEachProcess([&](const PROCESSENTRY32W& entry) {
        if (entry.th32ParentProcessID == processId && IsPlausibleParent(entry.th32ProcessID, processId))
            children.push_back(entry.th32ProcessID);
        return true;
    });
    return children;
}

bool IsProcess64Bit(HANDLE process)
{
    BOOL wow64 = FALSE;
    return process && ::IsWow64Process(process, &wow64) && !wow64;
}

CString GetProcessCommandLine(HANDLE process, DWORD processId)
{
    if (!process || !NtQuery()) return CString();
    CString commandLine;
    const NTSTATUS status = QueryCommandLine(process, commandLine);
    if (status == kStatusInvalidInfoClass) return ReadCommandLineFromPeb(process, processId);
    return status >= 0 ? commandLine : CString();
}

int GetProcessIntegrityLevel(HANDLE process)
{
    UniqueHandle token;
    if (!process || !::OpenProcessToken(process, TOKEN_QUERY, token.Put())) return kIntegrityNone;
    DWORD size = 0;
    if (::GetTokenInformation(token.Get(), TokenIntegrityLevel, nullptr, 0, &size) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size < sizeof(TOKEN_MANDATORY_LABEL) || size > 4096)
        return kIntegrityNone;
    auto buffer = std::make_unique<ULONGLONG[]>(size / sizeof(ULONGLONG) + 1);
    if (!::GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer.get(), size, &size)) return kIntegrityNone;
    const PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.get())->Label.Sid;
    if (!sid || !::IsValidSid(sid) || *::GetSidSubAuthorityCount(sid) == 0) return kIntegrityNone;
    const DWORD rid = *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1);
    if (rid == SECURITY_MANDATORY_LOW_RID) return kIntegrityLow;
    if (rid >= SECURITY_MANDATORY_MEDIUM_RID && rid < SECURITY_MANDATORY_HIGH_RID) return kIntegrityMedium;
    if (rid >= SECURITY_MANDATORY_HIGH_RID) return kIntegrityHigh;
    return kIntegrityNone;
}

CString GetIntegrityLevelName(int level)
{
    switch (level) {
    case kIntegrityLow: return L"Low";
    case kIntegrityMedium: return L"Medium";
    case kIntegrityHigh: return L"High";
    case kIntegrityNone: return L"None";
    default: return CString();
    }
}

CString GetProcessModules(DWORD processId)
{
    UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId));
    CString modules;
    if (!snapshot) return modules;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    size_t count = 0;
    for (BOOL more = ::Module32FirstW(snapshot.Get(), &entry); more && count < kMaxProcessModules;
         more = ::Module32NextW(snapshot.Get(), &entry), ++count) {
        modules += entry.szExePath;
        modules += L'|';
    }
    return modules;
}

CString GetFileNameOfPath(const CString& path)
{
    const int slash = path.ReverseFind(L'\\');
    return slash > 0 ? path.Mid(slash + 1) : path;
}

CString GetArgumentsOfCommandLine(const CString& commandLine)
{
    int count = 0;
    std::unique_ptr<LPWSTR, decltype(&::LocalFree)> arguments(::CommandLineToArgvW(commandLine, &count), &::LocalFree);
    CString joined;
    if (!arguments) return joined;
    for (int i = 1; i < count; ++i) {
        if (i > 1) joined += L' ';
        joined += arguments.get()[i];
    }
    return joined;
}
