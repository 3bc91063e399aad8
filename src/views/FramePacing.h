// When the composition thread hands its next frame to the render engine: a
// pure decision on the engine's clock, so that its cases can be checked alone.
#pragma once

#include <windows.h>

#include <cstdint>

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
