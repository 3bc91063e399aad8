// The media time of a graph stand-in: "running", or "state\run" = t, starts it
// (from the bound "Graph:Clock" time, or from t); while it runs "stats\graphtime"
// moves on with that clock; "paused" and "stopped" freeze it; a write of
// "stats\graphtime" seeks. Without a bound clock the time stands still.
#pragma once

#include <strmif.h>

#include <algorithm>
#include <cstdint>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"

class CGraphRunClock {
public:
    // 'clock' is what "Graph:Clock" is bound to now, or null.
    void Run(IUnknown* clock)
    {
        ScopedLock lock(m_lock);
        if (m_running) return;
        const int64_t now = Now(clock);
        StartLocked(now, now);
    }
    void RunAt(IUnknown* clock, int64_t start)
    {
        ScopedLock lock(m_lock);
        StartLocked(Now(clock), start);
    }
    void Freeze(IUnknown* clock)
    {
        ScopedLock lock(m_lock);
        m_base = TimeLocked(Now(clock));
        m_running = false;
    }
    void Seek(IUnknown* clock, int64_t time)
    {
        ScopedLock lock(m_lock);
        m_base = time;
        if (m_running) m_start = std::max(m_start, Now(clock));
    }
    int64_t GraphTime(IUnknown* clock)
    {
        ScopedLock lock(m_lock);
        return TimeLocked(Now(clock));
    }
    // The reference time at which the graph started running; false while it does not.
    bool StartTime(int64_t& start)
    {
        ScopedLock lock(m_lock);
        start = m_start;
        return m_running;
    }

private:
    static int64_t Now(IUnknown* clock)
    {
        ComPtr<IReferenceClock> reference;
        REFERENCE_TIME now = 0;
        if (clock && SUCCEEDED(clock->QueryInterface(__uuidof(IReferenceClock), reinterpret_cast<void**>(reference.Put()))))
            reference->GetTime(&now);
        return now;
    }
    void StartLocked(int64_t now, int64_t start)
    {
        m_base = TimeLocked(now);
        m_start = start;
        m_running = true;
    }
    int64_t TimeLocked(int64_t now) const { return m_running ? m_base + std::max<int64_t>(0, now - m_start) : m_base; }

    CriticalSection m_lock;
    bool m_running = false;
    int64_t m_start = 0;  // reference time from which the media time moves on
    int64_t m_base = 0;   // the media time at m_start
};
