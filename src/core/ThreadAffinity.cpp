#include "core/ThreadAffinity.h"

#include <set>
#include <string>

#include "core/Log.h"
#include "platform/CriticalSection.h"

namespace {

std::atomic<WrongThreadReport> g_report{nullptr};

bool ChecksEndTheProcess()
{
    wchar_t value[16] = {};
    const DWORD length = ::GetEnvironmentVariableW(kThreadChecksVariable, value, 16);
    return length > 0 && length < 16 && _wcsicmp(value, L"fail") == 0;
}

// Each function is told once: a road that keeps calling would fill the log.
bool FirstReportOf(const char* function)
{
    static CriticalSection lock;
    static std::set<std::string> told;
    ScopedLock hold(lock);
    return told.insert(function ? function : "").second;
}

void LogOnceOrEnd(const char* function, DWORD owner, DWORD caller)
{
    const bool end = ChecksEndTheProcess();
    if (!end && !FirstReportOf(function)) return;
    LogPrintf(L"thread check: %S called on thread %lu, its records belong to thread %lu; the call %s\n",
              function ? function : "", caller, owner, end ? L"ends the process" : L"does not run here");
    if (end) ::TerminateProcess(::GetCurrentProcess(), 3);
}

} // namespace

void ReportWrongThread(const char* function, DWORD owner, DWORD caller)
{
    const WrongThreadReport report = g_report.load();
    (report ? report : &LogOnceOrEnd)(function, owner, caller);
}

WrongThreadReport SetWrongThreadReport(WrongThreadReport report) { return g_report.exchange(report); }
