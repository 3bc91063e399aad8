// The HD PVR's hardware encoder, configured through the vendor's property set on
// the encoder filter of a live graph ("Live:HwVideoEncoder"): preparing it (its
// settings saved, the product identity and the video modes written) and
// restoring what was saved.
#pragma once

#include <strmif.h>

#include <cstdint>

#include "model/HdPvrSavedSettings.h"
#include "platform/ComUuid.h"

inline constexpr GUID kHdPvrEncoderSet = corvix_uuid::Parse("99100000-A330-11E1-A380-991068640000");
inline constexpr ULONG kHdPvrEncoderProperty = 0x9910E001;
// Each device entry keeps its own saved settings, so restoring one encoder never
// writes another's.

// 1 when done; 0 when a step failed or the filter has no IKsPropertySet.
// 'settingsSaved' tells that every setting was read into 'saved' (and the
// device may have been changed since), even when a later write failed.
int PrepareHdPvrEncoder(IUnknown* encoder, HdPvrSavedSettings& saved, bool* settingsSaved = nullptr);
int RestoreHdPvrEncoder(IUnknown* encoder, const HdPvrSavedSettings& saved);
// E_POINTER for none; S_OK when the restore gives 1, else E_FAIL.
HRESULT ConfigureHdPvrRocket(IUnknown* encoder, const HdPvrSavedSettings& saved);

// The parameters written after prepare; each the HRESULT of its call (E_FAIL
// without IKsPropertySet). 'legacy' writes table entries at sub-index 5 only.
HRESULT SetHdPvrBitrates(IUnknown* encoder, uint32_t bitsPerSecond, bool legacy);
HRESULT SetHdPvrAudio(IUnknown* encoder, uint32_t first, uint32_t second, uint32_t third);
HRESULT SetHdPvrSingle(IUnknown* encoder, uint32_t code, uint32_t value);

enum HdPvrCommand : uint32_t {
    kHdPvrConfigMode = 0x38384001,
    kHdPvrAudio = 0x38383004,
    kHdPvrSingle2 = 0x38384002,
    kHdPvrSingle3 = 0x38384003,
    kHdPvrSingleE = 0x3838400E,
    kHdPvrSingle2007 = 0x38382007,
    kHdPvrTable = 0x38382008,
    kHdPvrProductName = 0x38381001,
    kHdPvrMakerName = 0x38381002,
    kHdPvrId5 = 0x38381005,
    kHdPvrId6 = 0x38381006,
    kHdPvrFinishD = 0x3838400D,
    kHdPvrFinish10 = 0x38384010,
};
