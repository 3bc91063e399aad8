// When the composition thread hands its next frame to the render engine: a
// pure decision on the engine's clock, so that its cases can be checked alone.
#pragma once

#include <windows.h>

#include <strmif.h>

#include <cstdint>

#include "platform/Handles.h"

struct FramePacing {
    // Wait this long on the request event before the frame (0: go on at once).
    DWORD waitMs = 0;
    // The due time of the frame to present.
    int64_t due = 0;
};

// The frame time the loop steps with: below one unit the grid would never move
// on, so such a setting counts as the settings' lower bound, 10 ms.
int64_t EffectiveFrameTime(int64_t frameTime);

// 'due' and 'clock' in 100-ns units, 'frameTime' F in 100-ns units, 'delayMs'
// D in milliseconds (the clock is read D earlier). More than 100 ms early: wait
// until 100 ms before the due time (at least 1 ms) and keep the due time. Within
// 100 ms: go on. On time or late: go on with the first grid point after now plus
// one more frame.
FramePacing DecideFramePacing(int64_t due, int64_t clock, int64_t frameTime, int32_t delayMs);

// The road from one frame to the next on a reference clock: the pacing decision,
// the wait on 'wake' while far ahead, and the grid of due times. The composition
// thread takes it for every frame; a benchmark takes it with no frame work to
// tell the platform's own wake-up jitter from the composition's.
class CFramePacer {
public:
    // The first frame is due at the clock's present time.
    CFramePacer(IReferenceClock& clock, HANDLE wake);
    // Returns when the frame due at Due() may go; false when 'wake' was signalled
    // first (the due time stays, the caller looks at why it was woken).
    bool WaitForFrame(int64_t frameTime, int32_t delayMs);
    int64_t Due() const { return m_due; }
    // The frame due at Due() went: the next one is due a frame later.
    void FrameDone(int64_t frameTime) { m_due += EffectiveFrameTime(frameTime); }

private:
    // Waits 'ms' on 'wake'; true when 'wake' was signalled.
    bool WaitOnWake(DWORD ms);

    IReferenceClock& m_clock;
    HANDLE m_wake;
    // Ends the wait before a frame by being signalled: a wait that times out
    // gives up the processor as it ends, and on a busy machine the thread then
    // waits for other programs' turns before its frame.
    UniqueHandle m_timer;
    int64_t m_due = 0;  // 100-ns units
    DWORD m_tick;       // when the pacer last let other threads run
};
