// The working values of one capture-graph document while it is built: what the
// device rules decide (CaptureGraphDevice.cpp) and the document writes
// (CaptureGraphXml.cpp) read.
#pragma once

#include <cstdint>

#include "platform/String.h"
#include "sources/CaptureGraphSettings.h"

class CVideoSourcePlace;

// The effect-line slots of the document template that the rules change.
enum CaptureGraphSlot {
    kSlotVideoFormats,   // B
    kSlotVideoDecoder,   // E
    kSlotStreamCorr0,    // F
    kSlotDelayChain,     // G
    kSlotStreamCorr,     // H
    kSlotSmartCam,       // I
    kSlotClockSync,      // J
    kSlotAudioDecoder,   // K
    kSlotCount,
};

struct CaptureGraphBuild {
    uint32_t flags = 0;
    bool preferEvr = false;
    CString deviceName;  // one of the known hardware-encoder cards, or empty
    bool forceStream = false;
    bool noDecoder = false;
    bool directOff = false;
    int64_t timeShift = 0;
    int smartCam = 0;    // 1 smart-camera effect, 2 depth-camera source filter
    CString slots[kSlotCount];
};

// The smart-camera mode, the known card and its rules, and the decoder rule, for
// a live device source.
void ApplyCaptureDeviceRules(const CVideoSourcePlace& settings, CaptureGraphBuild& build);
// The slots' defaults and the delay chain.
void FillDefaultCaptureSlots(const CVideoSourcePlace& settings, CaptureGraphBuild& build);
