// The marker rule of the media-position timer, apart from the engine calls.
#pragma once

#include <cstdint>

#include "sources/SourceTimerState.h"

struct MarkerDecision {
    bool decided = false;   // a marker (or the end of the markers) gives a new position
    int64_t position = 0;
    bool pause = false;     // a pause marker decided it
};

// Playback moved from 'last' to 'now': the first pause or skip marker passed
// decides, skip markers leading on to the marker after them; running past the
// last marker goes to the range end, else to 'latest'.
MarkerDecision DecideMarkerPosition(const SourceTimerState& state, int64_t last, int64_t now, int64_t latest);
