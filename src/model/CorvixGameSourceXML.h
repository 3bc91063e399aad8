// The games an outside game-capture hook reports: a root "configuration" with one
// "src" element per hooked game. One "src" element is also the stored
// configuration of a game-capture source.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

// "name", then "value", texts with default empty: the exchange of every
// name/value parameter record.
void ExchangeNameValueFields(CXMLSerializeContext& context, CString& name, CString& value);

class CCorvixGameSourceXML_src_param {
public:
    virtual ~CCorvixGameSourceXML_src_param() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_name;
    CString m_value;
};

class CCorvixGameSourceXML_src {
public:
    virtual ~CCorvixGameSourceXML_src() = default;
    // The attributes, then the "param" elements; fails only through the parameters.
    virtual bool Serialize(CXMLSerializeContext& context);

    uint32_t m_pid = 0;
    uint64_t m_handle = 0;  // opaque to the studio; shown and compared only
    uint64_t m_hwnd = 0;
    CString m_gapiType;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_flags = 0;
    CString m_wndName;
    uint32_t m_lastFrameTs = 0;
    CString m_mods;
    float m_fpsRender = 0.0f;
    float m_fpsCapture = 0.0f;
    uint32_t m_gpuVendorId = 0;
    uint32_t m_gpuDeviceId = 0;
    int64_t m_gpuLuid = 0;
    std::list<CCorvixGameSourceXML_src_param> m_params;
};

class CCorvixGameSourceXML {
public:
    virtual ~CCorvixGameSourceXML() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    std::vector<CCorvixGameSourceXML_src> m_sources;
};

bool ExchangeGameSourceList(std::vector<CCorvixGameSourceXML_src>& sources, CXMLSerializeContext& context, const wchar_t* name);
bool ExchangeGameSourceParamList(std::list<CCorvixGameSourceXML_src_param>& params, CXMLSerializeContext& context,
                                 const wchar_t* name);
