// The presentation's records beside its scenes: the remembered settings of each
// camera device ("global" with its "camera" elements) and the property sets that
// pages keep with the presentation ("scriptproperty").
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "model/RecordCollections.h"
#include "platform/String.h"

class CXMLSerializeContext;

// One camera's remembered capture settings, keyed by the device's moniker text.
class CVideoPlaceGlobalCam {
public:
    virtual ~CVideoPlaceGlobalCam() = default;
    CVideoPlaceGlobalCam() = default;
    CVideoPlaceGlobalCam(const CVideoPlaceGlobalCam&) = default;
    CVideoPlaceGlobalCam& operator=(const CVideoPlaceGlobalCam&) = default;

    // Never fails: missing attributes take their defaults.
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_id;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int64_t m_frameTime = 0;  // 100-ns units
    GUID m_videoSubtype = GUID_NULL;
    uint32_t m_videoInterlaceFlags = 0;
    CString m_xbarRoute1;
    CString m_xbarRoute2;
    int32_t m_runtimeState = -1;  // not persisted
    int32_t m_runtimeValue = 0;   // not persisted
    CString m_vPersist;   // base64
    CString m_camCtrl;    // "index,value,flags;..."
    CString m_vProcAmp;
    CString m_aPersist;
};

class CVideoPlaceGlobal {
public:
    virtual ~CVideoPlaceGlobal() = default;
    CVideoPlaceGlobal() = default;
    CVideoPlaceGlobal(const CVideoPlaceGlobal&) = default;
    CVideoPlaceGlobal& operator=(const CVideoPlaceGlobal&) = default;

    // Saving writes the cameras in ascending "id" order; loading keeps, for a
    // repeated "id", the element read last.
    virtual bool Serialize(CXMLSerializeContext& context);

    std::map<CString, CVideoPlaceGlobalCam> m_cameras;
    std::vector<CVideoPlaceGlobalCam> m_cameraList;  // exchange buffer only
};

// One page's property set: names to values, each a "presproperty" element.
class CGlobalScriptProperties {
public:
    virtual ~CGlobalScriptProperties() = default;
    CGlobalScriptProperties() = default;
    CGlobalScriptProperties(const CGlobalScriptProperties&) = default;
    CGlobalScriptProperties& operator=(const CGlobalScriptProperties&) = default;

    virtual bool Serialize(CXMLSerializeContext& context);

    CStringMap m_properties;
};

using CGlobalScriptPropertyMap = std::map<CString, CGlobalScriptProperties>;

bool ExchangeGlobalCamList(std::vector<CVideoPlaceGlobalCam>& cameras, CXMLSerializeContext& context, const wchar_t* name);
bool ExchangeScriptPropertyMap(CGlobalScriptPropertyMap& sets, CXMLSerializeContext& context, const wchar_t* name);
