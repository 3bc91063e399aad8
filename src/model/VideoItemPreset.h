// An item's own set of the preset-aware values for one scene preset.
#pragma once

#include <list>

#include "platform/ComPtr.h"
#include "platform/Unknown.h"

class CXMLSerializeContext;

// The persisted part of an item preset: the "preset" element.
class CVideoItemPresetConfig {
public:
    CVideoItemPresetConfig() = default;
    virtual ~CVideoItemPresetConfig() = default;
    CVideoItemPresetConfig(const CVideoItemPresetConfig&) = default;
    CVideoItemPresetConfig& operator=(const CVideoItemPresetConfig&) = default;

    // Position and crop always in compact form; never fails.
    virtual bool Serialize(CXMLSerializeContext& context);

    float m_position[4] = {0, 0, 0, 0};  // left, top, right, bottom
    float m_crop[4] = {0, 0, 0, 0};
    int32_t m_visible = 1;
    int32_t m_alpha = 255;
    int32_t m_ccBrightness = 0;
    int32_t m_ccContrast = 0;
    int32_t m_ccHue = 0;
    int32_t m_ccSaturation = 0;
    int32_t m_rotateX = 0;
    int32_t m_rotateY = 0;
    GUID m_id = GUID_NULL;  // the scene preset this item preset belongs to
};

class CVideoItemPreset : public IUnknown, public CUnknown, public CVideoItemPresetConfig {
public:
    CVideoItemPreset() : CUnknown(L"item preset", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN

    // A new preset with a fresh id in 'place', which releases what it held. The
    // GUID creation's failure is returned with the preset still handed out.
    static HRESULT CreateInstance(ComPtr<CVideoItemPreset>& place);
};

using CVideoItemPresetList = std::list<ComPtr<CVideoItemPreset>>;

// The presets of a scene item: one "preset" element each; a load replaces them all by new presets.
bool ExchangeItemPresetList(CVideoItemPresetList& presets, CXMLSerializeContext& context, const wchar_t* name);
