// One capture device of a device category and the capture formats of its pins,
// as the XML that pages and automation clients read ("dev" with "format" children).
#pragma once

#include <objidl.h>

#include <cstdint>
#include <list>

#include "platform/ComPtr.h"
#include "platform/String.h"

class CXMLSerializeContext;

class CKRMediaEnumFormat {
public:
    virtual ~CKRMediaEnumFormat() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    GUID m_subtype = {};
    int64_t m_avgTimePerFrame = 0;  // 100-ns units
    uint32_t m_interlaceFlags = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class CKRMediaEnumDev {
public:
    virtual ~CKRMediaEnumDev() = default;
    // "disp", "name", then (saving only) the values the device's property bag
    // still has, then the formats; the result is that of the format list.
    virtual bool Serialize(CXMLSerializeContext& context);

    // Read one named value of the moniker's property bag; the output is set only on success.
    HRESULT GetPropertyString(const wchar_t* name, CString& value) const;
    HRESULT GetPropertyUInt(const wchar_t* name, uint32_t& value) const;
    // A text about the device from the outside device-information service; E_FAIL
    // while the device has no such service.
    HRESULT QueryDeviceInfo(CString& info) const;

    ComPtr<IMoniker> m_moniker;
    CString m_name;         // friendly name
    CString m_displayName;  // the moniker's display name
    std::list<CKRMediaEnumFormat> m_formats;

private:
    HRESULT ReadProperty(const wchar_t* name, VARTYPE type, VARIANT& value) const;
};

bool ExchangeMediaFormatList(std::list<CKRMediaEnumFormat>& formats, CXMLSerializeContext& context, const wchar_t* name);
