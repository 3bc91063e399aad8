// The run-time playback data a media source rebuilds from its texts: the sorted
// cue-point list ("CuePoints") and the playlist entries ("FilePlaylist").
#pragma once

#include <cstdint>
#include <vector>

#include "platform/String.h"

struct MediaCuePoint {
    int64_t time = 0;
    int32_t kind = 0;  // 0 'p' or none, 1 'r', 2 's', 3 'c'
};

struct FilePlaylistEntry {
    int32_t enabled = 1;
    CString path;
    CString extra;
    int64_t duration = 0;
    int32_t repeat = 1;
    int32_t volume = 100;
    int64_t inPoint = 0;
    int64_t outPoint = 0;
    CString cuePoints;
    int32_t deinterlace = 0;
    CString name;
};

// ','-separated cue points, empty pieces skipped, sorted by time.
void ParseCuePointList(std::vector<MediaCuePoint>& cues, const wchar_t* text);
// One "*"-separated playlist entry; false when it has fewer than ten fields.
bool ParseFilePlaylistEntry(FilePlaylistEntry& entry, const wchar_t* text);
// The text form ParseFilePlaylistEntry reads; the repeat count is written after
// the duration (",n") only when it is not 1.
void FormatFilePlaylistEntry(CString& text, const FilePlaylistEntry& entry);
