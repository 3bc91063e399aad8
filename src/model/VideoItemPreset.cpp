#include "model/VideoItemPreset.h"

#include "core/XMLSerializeContext.h"
#include "model/CompactAttributes.h"
#include "model/RecordCollections.h"
#include "model/ReferenceCountedRecord.h"

bool CVideoItemPresetConfig::Serialize(CXMLSerializeContext& context)
{
    // A missing "pos" or "crop" parses the empty text: all four values 0.
    ExchangeCompactOnly(context, L"pos", true, L"", [&](CString& text) { FormatRectLTRB(text, m_position); },
                        [&](const wchar_t* text) { ParseRectLTRB(m_position, text); });
    ExchangeCompactOnly(context, L"crop", true, L"", [&](CString& text) { FormatRectLTRB(text, m_crop); },
                        [&](const wchar_t* text) { ParseRectLTRB(m_crop, text); });
    context.ExchangeField(L"visible", m_visible, 1);
    context.ExchangeField(L"alpha", m_alpha, 255);
    context.ExchangeField(L"cc_brightness", m_ccBrightness, 0);
    context.ExchangeField(L"cc_contrast", m_ccContrast, 0);
    context.ExchangeField(L"cc_hue", m_ccHue, 0);
    context.ExchangeField(L"cc_saturation", m_ccSaturation, 0);
    context.ExchangeField(L"rotate_x", m_rotateX, 0);
    context.ExchangeField(L"rotate_y", m_rotateY, 0);
    // A missing or malformed id keeps the one the preset has.
    context.Child(L"id", CXMLSerializeContext::kAttribute).ExchangeGuid(m_id);
    return true;
}

HRESULT CVideoItemPreset::CreateInstance(ComPtr<CVideoItemPreset>& place)
{
    return CreateRecordInstance(place, [](CVideoItemPreset& preset) { return CoCreateGuid(&preset.m_id); });
}

bool ExchangeItemPresetList(CVideoItemPresetList& presets, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeSharedRecordList(
        presets, context, name, [](ComPtr<CVideoItemPreset>& preset) { return CVideoItemPreset::CreateInstance(preset); },
        [](CXMLSerializeContext& child, CVideoItemPreset& preset) { return child.ExchangeComObject(&preset); });
}
