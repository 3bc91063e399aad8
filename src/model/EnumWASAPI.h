// The audio endpoints of the machine as XML: a list of "dev" elements, one per
// Core Audio endpoint, for pages and automation clients.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/String.h"

class CXMLSerializeContext;

class CEnumWASAPI_dev {
public:
    virtual ~CEnumWASAPI_dev() = default;
    // Saving cleans the three names (SanitizeNames) and the id first; every
    // attribute is written. Never fails.
    virtual bool Serialize(CXMLSerializeContext& context);

    // Control characters 1..31 in name, adapter and adapterdev become blanks.
    void SanitizeNames();

    CString m_name;
    CString m_adapter;
    CString m_adapterDev;
    CString m_id;
    CString m_dataFlow;    // "Render", "Capture" or the flow number
    CString m_state;       // the state flags as names
    CString m_dsoundGuid;  // upper case
    CString m_waveId;      // empty when no legacy wave device matches
    CString m_instanceId;
    int32_t m_defaultConsole = 0;
    int32_t m_defaultMultimedia = 0;
    int32_t m_defaultCommunication = 0;
    int32_t m_formFactor = 10;  // UnknownFormFactor until read
    CString m_jackSubType;
};

class CEnumWASAPI {
public:
    virtual ~CEnumWASAPI() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    std::vector<CEnumWASAPI_dev> m_devices;
};

bool ExchangeWasapiDevList(std::vector<CEnumWASAPI_dev>& devices, CXMLSerializeContext& context, const wchar_t* name);
