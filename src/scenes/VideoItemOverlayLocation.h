// Texts of the item's file overlay.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/String.h"

// "mm:ss / mm:ss" of a playback position and a duration in 100-ns units.
void FormatPlaybackTimes(CString& text, int64_t position, int64_t duration);

// Where an "OverlayURL" points: after an "html:" prefix, inline HTML, a location
// with a colon (drive or scheme) or a network path as it is; any other is relative
// to the program's folder. Whether an item may show a local file at all is its
// caller's to judge, not the form of the path.
void ResolveOverlayLocation(CString& location, const CString& overlayUrl, const CString& programFolder);
