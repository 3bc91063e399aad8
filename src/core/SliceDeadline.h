// The end of a slice of a thread's work between its messages, on the
// performance counter: the tick count steps by about 16 ms on many machines,
// longer than a slice itself.
#pragma once

#include <windows.h>

class SliceDeadline {
public:
    // No end: the work is done whole.
    static SliceDeadline None() { return SliceDeadline(); }
    static SliceDeadline In(ULONGLONG milliseconds) { return InMicroseconds(milliseconds * 1000); }
    static SliceDeadline InMicroseconds(ULONGLONG microseconds)
    {
        SliceDeadline deadline;
        deadline.m_end = Now() + LONGLONG(microseconds) * Frequency() / 1000000;
        return deadline;
    }

    bool Limited() const { return m_end != 0; }
    // Whether work that took 'ticks' last time, begun now, would end at or past
    // it (none: whether it has passed).
    bool WouldPass(LONGLONG ticks = 0) const { return Limited() && Now() + ticks >= m_end; }

    static LONGLONG Now()
    {
        LARGE_INTEGER counter;
        ::QueryPerformanceCounter(&counter);
        return counter.QuadPart;
    }

private:
    static LONGLONG Frequency()
    {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }

    LONGLONG m_end = 0;
};
