// What the main window's timers keep per source between ticks: the media
// position watch (markers, range, end action) and the capture watch of game and
// screen sources.
#pragma once

#include <cstdint>
#include <vector>

struct MediaMarker {
    int64_t time = 0;  // 100-ns units
    int32_t kind = 0;  // 0 pause, 1 jump ahead, 2 and 3 skipped over
};

struct SourceTimerState {
    // ---- Media position ----
    bool usesMarkers = false;
    int64_t lastPosition = 0;           // the play position seen on the last tick
    int64_t rangeStart = 0, rangeEnd = 0;  // a range exists when start < end
    std::vector<MediaMarker> markers;   // in time order
    int32_t endAction = 1;              // 1 to 4
    bool playlist = false;
    int32_t playlistEntries = 0;
    bool HasRange() const { return rangeStart < rangeEnd; }
    // A playlist of fewer than two entries repeats (2) whatever the end action says.
    int32_t EffectiveEndAction() const { return playlist && playlistEntries < 2 ? 2 : endAction; }

    // ---- Capture watch ----
    int32_t captureState = 0;           // 0 not connected, 1 connected, 2 other
    int32_t lastFrameCount = 0;
    uint64_t lastFrameTick = 0;         // when lastFrameCount was taken
    uint64_t lastAttemptTick = 0;       // the last target search while not connected
    bool receiving = false;
    bool trackActive = false;           // follows the foreground game ("trackactive")
    bool fullScreenOnly = false;

    // The number of the last timer walk that handled the source: a walk that
    // handles each source once compares it instead of keeping a set.
    uint64_t walkMark = 0;
};
