// ThreadAffinity: the thread that owns a record, and the check of every entry
// that touches it. The owner's thread is recorded when the record binds (the
// thread that makes the checker, until Bind); a check costs one comparison on
// the owner's thread. A call from another thread is reported, once per
// function, and the caller then carries the call to the owner's thread or
// refuses it: it never runs on the wrong one.
#pragma once

#include <windows.h>

#include <atomic>

// How a call on the wrong thread is told: the function's name, the owner's
// thread and the caller's.
using WrongThreadReport = void (*)(const char* function, DWORD owner, DWORD caller);

// Tells the report in force of a call on the wrong thread. By default it is
// logged once per function; with CORVIX_THREAD_CHECKS=fail in the environment
// (as the tests run the studio) the line is written and the process ends at once.
void ReportWrongThread(const char* function, DWORD owner, DWORD caller);
// Replaces the report for the whole process (a test program fails the running
// test); null restores the default. Returns the report it replaced.
WrongThreadReport SetWrongThreadReport(WrongThreadReport report);
// The environment word that makes the default report end the process.
inline constexpr wchar_t kThreadChecksVariable[] = L"CORVIX_THREAD_CHECKS";

class ThreadAffinity {
public:
    ThreadAffinity() = default;
    ThreadAffinity(const ThreadAffinity&) = delete;
    ThreadAffinity& operator=(const ThreadAffinity&) = delete;

    // The calling thread owns the record from now on.
    void Bind() { m_owner.store(::GetCurrentThreadId()); }
    bool OnOwnerThread() const { return m_owner.load(std::memory_order_relaxed) == ::GetCurrentThreadId(); }
    DWORD Owner() const { return m_owner.load(); }
    // True on the owner's thread; elsewhere the call is reported and false
    // comes back: the caller carries the work to the owner or refuses it.
    bool Check(const char* function) const
    {
        if (OnOwnerThread()) return true;
        ReportWrongThread(function, m_owner.load(), ::GetCurrentThreadId());
        return false;
    }

private:
    std::atomic<DWORD> m_owner{::GetCurrentThreadId()};
};
