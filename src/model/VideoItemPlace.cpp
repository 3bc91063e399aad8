#include "model/VideoItemPlace.h"

#include <vector>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "model/CompactAttributes.h"

namespace {

// The forms' tables over an item's members.
CompactForm<5> ColorCorrectionForm(CVideoItemPlace& item)
{
    return {{{L"br", &item.m_ccBrightness, 0},
             {L"c", &item.m_ccContrast, 0},
             {L"hue", &item.m_ccHue, 0},
             {L"sat", &item.m_ccSaturation, 0},
             {L"dr", &item.m_ccDynamicRange, 0}}};
}

CompactForm<5> ChromaKeyForm(CVideoItemPlace& item)
{
    return {{{L"hue", &item.m_keyChromaHue, 0},
             {L"rang", &item.m_keyChromaRang, 25},
             {L"ranga", &item.m_keyChromaRangA, 0},
             {L"br", &item.m_keyChromaBr, 50},
             {L"sat", &item.m_keyChromaSat, 50}}};
}

CompactForm<3> ColorKeyForm(CVideoItemPlace& item)
{
    return {{{L"rgb", &item.m_keyColorRgb, 0}, {L"rang", &item.m_keyColorRang, 25}, {L"ranga", &item.m_keyColorRangA, 0}}};
}

CompactForm<3> ChromaRgbKeyForm(CVideoItemPlace& item)
{
    return {{{L"primary", &item.m_keyChromaRgbPrimary, 1},
             {L"thresh", &item.m_keyChromaRgbThresh, 50},
             {L"balance", &item.m_keyChromaRgbBalance, 0}}};
}

CompactForm<3> PanForm(CVideoItemPlace& item)
{
    return {{{L"R", &item.m_panConfig[0], 1.0}, {L"la", &item.m_panConfig[1], 0}, {L"fi", &item.m_panConfig[2], 0}}};
}

bool AnyNonZero(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] != 0) return true;
    return false;
}

} // namespace

void FormatColorCorrection(CString& text, const CVideoItemPlace& item)
{
    text = FormatCompactForm(L'|', ColorCorrectionForm, item);
}
void ParseColorCorrection(CVideoItemPlace& item, const wchar_t* text) { ParseCompactFields(text, L'|', ColorCorrectionForm(item)); }
void FormatChromaKey(CString& text, const CVideoItemPlace& item) { text = FormatCompactForm(L'|', ChromaKeyForm, item); }
void ParseChromaKey(CVideoItemPlace& item, const wchar_t* text) { ParseCompactFields(text, L'|', ChromaKeyForm(item)); }
void FormatColorKey(CString& text, const CVideoItemPlace& item) { text = FormatCompactForm(L'|', ColorKeyForm, item); }
void ParseColorKey(CVideoItemPlace& item, const wchar_t* text) { ParseCompactFields(text, L'|', ColorKeyForm(item)); }
void FormatChromaRgbKey(CString& text, const CVideoItemPlace& item)
{
    text = FormatCompactForm(L'|', ChromaRgbKeyForm, item);
}
void ParseChromaRgbKey(CVideoItemPlace& item, const wchar_t* text) { ParseCompactFields(text, L'|', ChromaRgbKeyForm(item)); }
void FormatItemOffset(CString& text, const CVideoItemPlace& item) { FormatPointXY(text, item.m_offsetX, item.m_offsetY); }
void ParseItemOffset(CVideoItemPlace& item, const wchar_t* text) { ParsePointXY(item.m_offsetX, item.m_offsetY, text); }

void CVideoItemPlace::FormatPanConfig(CString& text) const { text = FormatCompactForm(L'&', PanForm, *this); }
void CVideoItemPlace::ParsePanConfig(const wchar_t* text) { ParseCompactFields(text, L'&', PanForm(*this)); }

bool FindShowPositionInFileText(const wchar_t* text, int32_t& showPosition)
{
    std::vector<CString> pieces;
    SplitToVector(pieces, text, L'|');
    bool found = false;
    CString key, value;
    for (const CString& piece : pieces) {
        SplitAtChar(key, value, piece, L':');
        if (key == L"shwpos") {
            showPosition = int32_t(ParseLong(value));
            found = true;
        }
    }
    return found;
}

CVideoItemPlace::CVideoItemPlace()
{
    CoCreateGuid(&m_id);
}

bool CVideoItemPlace::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    // Format 0 writes the separate attributes, any other format the compact ones.
    const bool separate = loading || context.GetFormat() == 0;
    const bool compact = loading || context.GetFormat() != 0;
    auto field = [&](const wchar_t* name, auto& value, auto defaultValue) { context.ExchangeField(name, value, defaultValue); };
    auto rect = [&](const wchar_t* name, float* values) {
        ExchangeCompactGroup(context, name, compact, [&](CString& text) { FormatRectLTRB(text, values); },
                             [&](const wchar_t* text) { ParseRectLTRB(values, text); });
    };
    auto group = [&](const wchar_t* name, void (*format)(CString&, const CVideoItemPlace&),
                     void (*parse)(CVideoItemPlace&, const wchar_t*)) {
        ExchangeCompactGroup(context, name, compact, [&](CString& text) { format(text, *this); },
                             [&](const wchar_t* text) { parse(*this, text); });
    };

    if (separate) {
        field(L"pos_left", m_position[0], 0.0f);
        field(L"pos_top", m_position[1], 0.0f);
        field(L"pos_right", m_position[2], 1.0f);
        field(L"pos_bottom", m_position[3], 1.0f);
    }
    rect(L"pos", m_position);
    field(L"pos_an", m_posAn, 1);
    if (separate) {
        field(L"crop_left", m_crop[0], 0.0f);
        field(L"crop_top", m_crop[1], 0.0f);
        field(L"crop_right", m_crop[2], 0.0f);
        field(L"crop_bottom", m_crop[3], 0.0f);
    }
    field(L"crop_an", m_cropAn, 1);
    rect(L"crop", m_crop);

    field(L"pixalign", m_pixAlign, 0);
    field(L"zorder", m_zOrder, 0);
    field(L"lockmove", m_lockMove, 0);
    field(L"keep_ar", m_keepAr, 1);
    field(L"visible", m_visible, 1);
    field(L"visible_an", m_visibleAn, 1);
    field(L"alpha", m_alpha, 255);
    field(L"alpha_an", m_alphaAn, 1);
    field(L"border", m_border, 0);

    if (separate) {
        field(L"cc_brightness", m_ccBrightness, 0);
        field(L"cc_contrast", m_ccContrast, 0);
        field(L"cc_hue", m_ccHue, 0);
        field(L"cc_saturation", m_ccSaturation, 0);
        field(L"cc_dynamicrange", m_ccDynamicRange, 0);
    }
    group(L"cc", FormatColorCorrection, ParseColorCorrection);
    field(L"cc_brightness_an", m_ccBrightnessAn, 1);
    field(L"cc_contrast_an", m_ccContrastAn, 1);
    field(L"cc_hue_an", m_ccHueAn, 1);
    field(L"cc_saturation_an", m_ccSaturationAn, 1);

    field(L"key_antialiasing", m_keyAntialiasing, 2);
    field(L"key_chromakey", m_keyChromaKey, 0);
    field(L"key_chromakeytype", m_keyChromaKeyType, 0);
    if (separate) {
        field(L"key_chromahue", m_keyChromaHue, 0);
        field(L"key_chromarang", m_keyChromaRang, 25);
        field(L"key_chromaranga", m_keyChromaRangA, 0);
        field(L"key_chromabr", m_keyChromaBr, 50);  // a new item has 25, a loaded one 50
        field(L"key_chromasat", m_keyChromaSat, 50);
    }
    group(L"key_chromacfg", FormatChromaKey, ParseChromaKey);
    if (separate) {
        field(L"key_colorrgb", m_keyColorRgb, 0);
        field(L"key_colorrang", m_keyColorRang, 25);
        field(L"key_colorranga", m_keyColorRangA, 0);
    }
    group(L"key_colorcfg", FormatColorKey, ParseColorKey);
    if (separate) {
        field(L"key_chromargbkeyprimary", m_keyChromaRgbPrimary, 1);
        field(L"key_chromargbkeythresh", m_keyChromaRgbThresh, 50);
        field(L"key_chromargbkeybalance", m_keyChromaRgbBalance, 0);
    }
    group(L"key_chromargbcfg", FormatChromaRgbKey, ParseChromaRgbKey);

    field(L"pan", m_pan, 0);
    ExchangeCompactOnly(context, L"pan_config", true, L"", [&](CString& text) { FormatPanConfig(text); },
                        [&](const wchar_t* text) { ParsePanConfig(text); });
    if (separate) {
        field(L"rotate_x", m_rotateX, 0);
        field(L"rotate_y", m_rotateY, 0);
        field(L"rotate_z", m_rotateZ, 0);
        field(L"rotate_canvas", m_rotateCanvas, 0);
    }
    ExchangeCompactGroup(
        context, L"rotate", compact, [&](CString& text) { FormatRotation(text, m_rotateX, m_rotateY, m_rotateZ, m_rotateCanvas); },
        [&](const wchar_t* text) { ParseRotation(m_rotateX, m_rotateY, m_rotateZ, m_rotateCanvas, text); });
    field(L"rotate_x_an", m_rotateXAn, 1);
    field(L"rotate_y_an", m_rotateYAn, 1);
    if (separate) {
        field(L"offset_x", m_offsetX, 0.0f);
        field(L"offset_y", m_offsetY, 0.0f);
    }
    group(L"offset", FormatItemOffset, ParseItemOffset);

    field(L"ShowPosition", m_showPosition, 0);
    field(L"OverlayURL", m_overlayUrl, L"");
    field(L"OverlayConfig", m_overlayConfig, L"");
    if (loading) {
        // The source's "File" text on the same element may carry "shwpos:N", which wins.
        CString fileText;
        context.Child(L"File", CXMLSerializeContext::kAttribute).ExchangeString(fileText);
        FindShowPositionInFileText(fileText, m_showPosition);
    }

    field(L"transitionid", m_transitionId, L"");
    field(L"transitiontime", m_transitionTime, 300);
    field(L"trscenter", m_trsCenter, 0);
    field(L"trscexit", m_trsCExit, 0);
    field(L"edgeeffectid", m_edgeEffectId, L"");
    field(L"edgeeffectcfg", m_edgeEffectCfg, L"");
    field(L"edgeeffectmask", m_edgeEffectMask, L"");
    field(L"edgeeffectmaskmode", m_edgeEffectMaskMode, 0);

    if (loading || !m_effects.IsEmpty()) {
        CXMLSerializeContext effects = context.Child(L"effects");
        if (!effects.ExchangeObject(m_effects) && loading) m_effects.m_effects.clear();
    }
    // A missing or malformed id keeps the item's own.
    context.Child(L"id", CXMLSerializeContext::kAttribute).ExchangeGuid(m_id);
    ExchangeCompactOnly(context, L"pos_bounds", loading || AnyNonZero(m_posBounds, 4), L"",
                        [&](CString& text) { FormatRectLTRB(text, m_posBounds); },
                        [&](const wchar_t* text) { ParseRectLTRB(m_posBounds, text); });
    ExchangeCompactOnly(context, L"size_bounds", loading || AnyNonZero(m_sizeBounds, 2), L"",
                        [&](CString& text) { FormatPointXY(text, m_sizeBounds[0], m_sizeBounds[1]); },
                        [&](const wchar_t* text) { ParsePointXY(m_sizeBounds[0], m_sizeBounds[1], text); });
    return true;
}
