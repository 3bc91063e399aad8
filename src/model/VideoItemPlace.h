// The persisted placement and look of a scene item: the item's own attributes on
// its "item" element and the "effects" child. Grouped values exist as separate
// attributes (written with format 0) and as compact attributes (written with any
// other format); a load reads both, a present compact attribute deciding its group.
#pragma once

#include "model/VideoItemEffectsPlace.h"
#include "platform/String.h"

class CXMLSerializeContext;

class CVideoItemPlace {
public:
    CVideoItemPlace();  // a fresh GUID as id
    virtual ~CVideoItemPlace() = default;
    CVideoItemPlace(const CVideoItemPlace&) = default;
    CVideoItemPlace& operator=(const CVideoItemPlace&) = default;

    // Never fails: missing or malformed attributes take their load defaults.
    virtual bool Serialize(CXMLSerializeContext& context);

    // The panorama form "R:&la:&fi:".
    void FormatPanConfig(CString& text) const;
    void ParsePanConfig(const wchar_t* text);

    // Placement
    float m_position[4] = {0, 0, 1, 1};  // left, top, right, bottom
    int32_t m_posAn = 1;
    float m_crop[4] = {0, 0, 0, 0};
    int32_t m_cropAn = 1;
    int32_t m_pixAlign = 0;
    int32_t m_zOrder = 0;
    int32_t m_lockMove = 0;
    int32_t m_runtimeFlag = 1;  // not persisted; the scene item gives it its meaning
    int32_t m_keepAr = 1;
    // Visibility and opacity
    int32_t m_visible = 1;
    int32_t m_visibleAn = 1;
    int32_t m_alpha = 255;
    int32_t m_alphaAn = 1;
    int32_t m_border = 0;  // ARGB
    // Colour correction
    int32_t m_ccBrightness = 0;
    int32_t m_ccBrightnessAn = 1;
    int32_t m_ccContrast = 0;
    int32_t m_ccContrastAn = 1;
    int32_t m_ccHue = 0;
    int32_t m_ccHueAn = 1;
    int32_t m_ccSaturation = 0;
    int32_t m_ccSaturationAn = 1;
    int32_t m_ccDynamicRange = 0;
    // Colour keys
    int32_t m_keyAntialiasing = 2;
    int32_t m_keyChromaKey = 0;
    int32_t m_keyChromaKeyType = 0;
    int32_t m_keyChromaHue = 0;
    int32_t m_keyChromaRang = 25;
    int32_t m_keyChromaRangA = 0;
    int32_t m_keyChromaBr = 25;
    int32_t m_keyChromaSat = 25;
    int32_t m_keyColorRgb = 0;
    int32_t m_keyColorRang = 25;
    int32_t m_keyColorRangA = 0;
    int32_t m_keyChromaRgbPrimary = 1;
    int32_t m_keyChromaRgbThresh = 50;
    int32_t m_keyChromaRgbBalance = 0;
    // Panorama, rotation and offset
    int32_t m_pan = 0;
    float m_panConfig[3] = {1, 0, 0};  // R, la, fi
    int32_t m_rotateX = 0;
    int32_t m_rotateXAn = 1;
    int32_t m_rotateY = 0;
    int32_t m_rotateYAn = 1;
    int32_t m_rotateZ = 0;
    int32_t m_rotateCanvas = 0;
    float m_offsetX = 0;
    float m_offsetY = 0;
    // Overlay, transitions and edge effect
    int32_t m_showPosition = 0;
    CString m_overlayUrl;
    CString m_overlayConfig;
    CString m_transitionId;
    int32_t m_transitionTime = 300;
    int32_t m_trsCenter = 0;
    int32_t m_trsCExit = 0;
    CString m_edgeEffectId;
    CString m_edgeEffectCfg;
    CString m_edgeEffectMask;
    int32_t m_edgeEffectMaskMode = 0;
    // Effects, identity and bounds
    CVideoItemEffectsPlace m_effects;
    GUID m_id = GUID_NULL;
    float m_posBounds[4] = {0, 0, 0, 0};
    float m_sizeBounds[2] = {0, 0};
};

// The compact forms of the item's groups.
void FormatColorCorrection(CString& text, const CVideoItemPlace& item);
void ParseColorCorrection(CVideoItemPlace& item, const wchar_t* text);
void FormatChromaKey(CString& text, const CVideoItemPlace& item);
void ParseChromaKey(CVideoItemPlace& item, const wchar_t* text);
void FormatColorKey(CString& text, const CVideoItemPlace& item);
void ParseColorKey(CVideoItemPlace& item, const wchar_t* text);
void FormatChromaRgbKey(CString& text, const CVideoItemPlace& item);
void ParseChromaRgbKey(CVideoItemPlace& item, const wchar_t* text);
void FormatItemOffset(CString& text, const CVideoItemPlace& item);
void ParseItemOffset(CVideoItemPlace& item, const wchar_t* text);
// The "shwpos:N" pieces of a source "File" text, the last one winning; false when there is none.
bool FindShowPositionInFileText(const wchar_t* text, int32_t& showPosition);
