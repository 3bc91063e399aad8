// What the main window contributes to every capture-graph document it has built:
// its graph flags word and the graph texts and numbers of its settings.
#pragma once

#include <cstdint>

#include "platform/String.h"

// Bits of the graph flags word; callers add kGraphExtReader or kGraphAudioOnly
// for one document, or replace kGraphDx11 and kGraphDx11Shared by kGraphPreferEvr.
enum CaptureGraphFlags : uint32_t {
    kGraphExtReader = 0x1,        // a file read by the engine's own reader
    kGraphAudioOnly = 0x2,        // the live device gives audio only
    kGraphNoVideoFormats = 0x4,   // no "videofmt" lines in the source
    kGraphPreferEvr = 0x8,
    kGraphElgatoProbe = 0x20,     // the Elgato capture filter may be probed
    kGraphEvrWithDecoders = 0x200,
    kGraphEvrForHdPvr = 0x400,    // keep 0x8 and 0x200 for the HD PVR and HD PVR 60
    kGraphDx11 = 0x800,
    kGraphDx11Shared = 0x1000,
};

struct CaptureGraphSettings {
    uint32_t flags = 0;            // the main window's graph flags word
    CString graphControl;          // "graphcontrol": put first in the document
    CString rendererConfig;        // "graphrendererconfig": inside target\video
    CString soundDevices[3];       // "sounddev" 0, 1, 2: the audio-target fragments
    int32_t internalSplitter = 0;  // "experimental:corvixter"
};
