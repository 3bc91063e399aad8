// The capture filters the studio knows by moniker, with their companion audio
// filter and handling flags, and the kind word of a source path built on it.
// The table lives here, below the sources code, because the source record asks it.
#pragma once

#include <cstdint>
#include <map>

#include "platform/String.h"

enum KnownCaptureDeviceFlags : uint32_t {
    kDeviceMasterClock = 1,   // audio and video timed by the program's master clock
    kDeviceAudioClock = 2,    // timed by the graph's own audio renderer
    kDeviceOwnProcess = 4,    // captured in a separate capture process
};

struct KnownCaptureDevice {
    CString audioClsid;  // upper case; empty when the device has none
    uint32_t flags = 0;
};

// Keyed by the upper-case moniker text.
using KnownCaptureDeviceMap = std::map<CString, KnownCaptureDevice>;

// Fills the process-wide map; later calls find it filled and do nothing.
void BuildKnownCaptureDeviceMap();
// The map, built on first use; read-only afterwards.
const KnownCaptureDeviceMap& GetKnownCaptureDeviceMap();

// "moniker" for capture devices, "extsrc" for external sources, empty for the rest.
const wchar_t* ClassifySourcePath(uint32_t sourceType, const CString& path);

// A DeckLink moniker ("@device:pnp:\\?\decklink#avstream#...", any case) is cut
// before its first '{', whose suffix changes between sessions; true for such a
// moniker (also when it has no '{'), false with the text unchanged otherwise.
bool NormalizeDeckLinkMoniker(CString& moniker);

// True when the moniker (upper case) is a key of 'map' whose flags hold all of
// 'bits'; false for a null text or a missing key.
bool DeviceMonikerHasFlags(const KnownCaptureDeviceMap& map, const wchar_t* moniker, uint32_t bits);
