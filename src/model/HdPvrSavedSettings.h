// What preparing one HD PVR encoder saved of its settings, for its restore.
#pragma once

#include <cstdint>

inline constexpr int kHdPvrModeCount = 20;

struct HdPvrSavedSettings {
    uint32_t audio[3] = {};
    uint32_t singles[4] = {};   // 0x38384002, 0x38384003, 0x3838400E, 0x38382007
    uint32_t bitrates[4] = {};  // bit/s, sub-indices 5, 3, 2, 1
    struct Mode {
        uint32_t width = 0, height = 0, rate = 0;
    } modes[kHdPvrModeCount];   // by mode number - 1
    bool legacy = false;        // the device refused configuration mode
};
