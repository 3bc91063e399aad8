// One capture device of a device category and the capture formats of its pins,
// as the XML that pages and automation clients read ("dev" with "format" children).
#pragma once

#include <objidl.h>

#include <cstdint>
#include <list>

#include "model/KRMediaEnumCtx.h"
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
    // A device with no moniker and empty texts (the lists' default device, and
    // devices read from XML).
    CKRMediaEnumDev() = default;
    // A device of the system's enumeration: its friendly name (control characters
    // blanked) and display name as far as they can be read.
    CKRMediaEnumDev(IMoniker* moniker, CKRMediaEnumCtx* context);
    // A device added by name, without moniker; the names are kept as given.
    CKRMediaEnumDev(const wchar_t* name, const wchar_t* displayName, CKRMediaEnumCtx* context);
    virtual ~CKRMediaEnumDev() = default;
    // "disp", "name", then (saving only) the values the device's property bag
    // still has, then the formats; the result is that of the format list.
    virtual bool Serialize(CXMLSerializeContext& context);

    // Read one named value of the moniker's property bag; the output is set only on success.
    HRESULT GetPropertyString(const wchar_t* name, CString& value) const;
    HRESULT GetPropertyUInt(const wchar_t* name, uint32_t& value) const;
    // The DeckLink device component's text about the device; E_FAIL without a
    // context, without the component or for no text.
    HRESULT QueryDeviceInfo(CString& info) const;
    // Lists the video formats the device's stream-configuration pin offers, in
    // capability order: S_FALSE without moniker or without such a pin.
    HRESULT EnumFormats();

    ComPtr<IMoniker> m_moniker;
    CString m_name;         // friendly name
    CString m_upperName;    // the friendly name upper-cased: the lists' sort key
    CString m_displayName;  // the moniker's display name
    std::list<CKRMediaEnumFormat> m_formats;
    ComPtr<CKRMediaEnumCtx> m_context;

private:
    HRESULT ReadProperty(const wchar_t* name, VARTYPE type, VARIANT& value) const;
};

// The C runtime's wide upper-casing of a device text (names, display names).
CString UpperCaseDeviceText(const CString& text);

bool ExchangeMediaFormatList(std::list<CKRMediaEnumFormat>& formats, CXMLSerializeContext& context, const wchar_t* name);
