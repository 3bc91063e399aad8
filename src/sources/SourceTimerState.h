// What the main window's timers keep per source between ticks: the media
// position watch and the capture watch of game and screen sources. What they
// watch (cue points, range, end action, playlist, capture options and the
// object state) they read from the source itself.
#pragma once

#include <cstdint>

struct SourceTimerState {
    // ---- Media position ----
    int64_t lastPosition = 0;           // the play position seen on the last tick

    // ---- Capture watch ----
    int64_t lastFrameCount = 0;
    uint64_t lastFrameTick = 0;         // when lastFrameCount was taken
    uint64_t lastAttemptTick = 0;       // the last target search while not connected
    bool receiving = false;

    // The number of the last timer walk that handled the source: a walk that
    // handles each source once compares it instead of keeping a set.
    uint64_t walkMark = 0;
};
