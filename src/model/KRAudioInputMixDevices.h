// The audio inputs the studio mixes, as pages read and replace them: a root
// "devices" holding one "dev" element per input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

class CKRAudioInputMixDev {
public:
    virtual ~CKRAudioInputMixDev() = default;
    // Note that a loaded entry defaults to level 1.0 and enabled, unlike a new one.
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_id = L"default";  // "default", "default:0", "default:1", "custom" or an endpoint id
    double m_level = 0.0;
    int32_t m_enable = 0;
    float m_hwLevel = -1.0f;    // applied once when 0 or more, then back to -1
    uint8_t m_hwEnable = 255;   // applied once when not 255, then back to 255
    int64_t m_delay = 0;
    int32_t m_mix = 0;
};

class CKRAudioInputMixDevices {
public:
    virtual ~CKRAudioInputMixDevices() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    std::vector<CKRAudioInputMixDev> m_devices;
};

bool ExchangeAudioInputMixDevList(std::vector<CKRAudioInputMixDev>& devices, CXMLSerializeContext& context,
                                  const wchar_t* name);
