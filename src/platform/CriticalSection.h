// A re-entrant critical section and its scoped lock.
#pragma once

#include <windows.h>

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&m_section); }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }
    bool TryLock() { return TryEnterCriticalSection(&m_section) != FALSE; }
    // For debug checks of the lock order.
    bool IsHeldByCurrentThread() const
    {
        return m_section.OwningThread == reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    }

private:
    CRITICAL_SECTION m_section;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~ScopedLock() { m_section.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& m_section;
};

// Holds a critical section for a scope when there is one to hold.
class ScopedLockIf {
public:
    explicit ScopedLockIf(CriticalSection* section) : m_section(section)
    {
        if (m_section) m_section->Lock();
    }
    ~ScopedLockIf()
    {
        if (m_section) m_section->Unlock();
    }
    ScopedLockIf(const ScopedLockIf&) = delete;
    ScopedLockIf& operator=(const ScopedLockIf&) = delete;

private:
    CriticalSection* m_section;
};
