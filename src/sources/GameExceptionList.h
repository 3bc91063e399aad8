// The game-capture options of one game, from the options document's defaults and
// the exception list's entries that match the game's executable.
#pragma once

#include <cstdint>

#include "core/KeyValueNode.h"
#include "platform/String.h"

struct GameCaptureOptions {
    int32_t renderFix = 0;   // "renderfix"
    CString windowFilter;    // "clwndfilter"
    int32_t noTrack = 0;     // "notrackactive"
};

// "Options" first, then each "ExceptionList" entry that matches the path in list
// order (later ones win). Kinds: "folder" (the path lies inside it; "%windir%"
// stands for the Windows folder), "img" (the file name, or the name with its
// parent folders), "dllloaded" (a module of that name is loaded here). Case does
// not matter; other kinds never match.
void GetGameExceptionList(const wchar_t* executable, GameCaptureOptions& options, CKeyValueNode& document);
