#include "model/KRMediaEnumDev.h"

#include <oaidl.h>
#include <strmif.h>
#include <amvideo.h>
#include <dvdmedia.h>

#include <cwctype>
#include <memory>
#include <vector>

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"
#include "platform/Variant.h"

namespace {

// A capability the list takes: a video type whose format block holds a
// VIDEOINFOHEADER or VIDEOINFOHEADER2 (not the MPEG forms that start with one).
bool ToFormat(const AM_MEDIA_TYPE& type, CKRMediaEnumFormat& format)
{
    if (type.majortype != kMediaTypeVideo || !type.pbFormat) return false;
    const BITMAPINFOHEADER* bitmap = nullptr;
    if (type.formattype == kFormatVideoInfo && type.cbFormat >= kVideoInfoSize) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
        format.m_avgTimePerFrame = info->AvgTimePerFrame;
        format.m_interlaceFlags = 0;
        bitmap = &info->bmiHeader;
    } else if (type.formattype == kFormatVideoInfo2 && type.cbFormat >= kVideoInfo2Size) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
        format.m_avgTimePerFrame = info->AvgTimePerFrame;
        format.m_interlaceFlags = info->dwInterlaceFlags;
        bitmap = &info->bmiHeader;
    } else {
        return false;
    }
    format.m_subtype = type.subtype;
    // Bottom-up and top-down forms of a size are one format.
    format.m_width = bitmap->biWidth < 0 ? -bitmap->biWidth : bitmap->biWidth;
    format.m_height = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
    return true;
}

// The first pin that configures a stream, whatever its direction.
ComPtr<IAMStreamConfig> FindStreamConfig(IEnumPins& pins)
{
    ComPtr<IPin> pin;
    while (pins.Next(1, pin.Put(), nullptr) == S_OK && pin) {
        ComPtr<IAMStreamConfig> config;
        if (SUCCEEDED(pin.As(config)) && config) return config;
    }
    return nullptr;
}

} // namespace

CKRMediaEnumDev::CKRMediaEnumDev(IMoniker* moniker, CKRMediaEnumCtx* context) : m_moniker(moniker), m_context(context)
{
    if (!moniker) return;
    CString name;
    if (GetPropertyString(L"FriendlyName", name) == S_OK) {
        for (wchar_t& ch : name.Str())
            if (ch >= 1 && ch <= 31) ch = L' ';
        m_name = name;
        m_upperName = UpperCaseDeviceText(name);
    }
    LPOLESTR raw = nullptr;
    const HRESULT hr = moniker->GetDisplayName(nullptr, nullptr, &raw);
    const std::unique_ptr<wchar_t, TaskMemDeleter> display(raw);
    if (SUCCEEDED(hr) && display) m_displayName = display.get();
}

CKRMediaEnumDev::CKRMediaEnumDev(const wchar_t* name, const wchar_t* displayName, CKRMediaEnumCtx* context)
    : m_name(name), m_upperName(UpperCaseDeviceText(m_name)), m_displayName(displayName), m_context(context)
{
}

bool CKRMediaEnumFormat::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"subtype", m_subtype, GUID{});
    context.ExchangeField(L"AvgTimePerFrame", m_avgTimePerFrame, 0);
    context.ExchangeField(L"InterlaceFlags", m_interlaceFlags, 0u);
    context.ExchangeField(L"Width", m_width, 0);
    context.ExchangeField(L"Height", m_height, 0);
    return true;
}

HRESULT CKRMediaEnumDev::ReadProperty(const wchar_t* name, VARTYPE type, VARIANT& value) const
{
    RETURN_HR_IF(E_UNEXPECTED, !m_moniker);
    RETURN_HR_IF(E_POINTER, !name);
    ComPtr<IPropertyBag> bag;
    RETURN_IF_FAILED(m_moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(bag.Put())));
    RETURN_IF_FAILED(bag->Read(name, &value, nullptr));
    return VariantChangeType(&value, &value, 0, type);
}

HRESULT CKRMediaEnumDev::GetPropertyString(const wchar_t* name, CString& value) const
{
    Variant read;
    RETURN_IF_FAILED(ReadProperty(name, VT_BSTR, read));
    value = CString(read.bstrVal, int(SysStringLen(read.bstrVal)));
    return S_OK;
}

HRESULT CKRMediaEnumDev::GetPropertyUInt(const wchar_t* name, uint32_t& value) const
{
    Variant read;
    RETURN_IF_FAILED(ReadProperty(name, VT_UI4, read));
    value = read.ulVal;
    return S_OK;
}

HRESULT CKRMediaEnumDev::QueryDeviceInfo(CString& info) const
{
    RETURN_HR_IF(E_FAIL, !m_context);
    return m_context->QueryDeviceInfo(m_displayName, info);
}

HRESULT CKRMediaEnumDev::EnumFormats()
{
    m_formats.clear();
    RETURN_HR_IF(S_FALSE, !m_moniker);
    ComPtr<IBaseFilter> filter;
    RETURN_IF_FAILED(m_moniker->BindToObject(nullptr, nullptr, __uuidof(IBaseFilter), filter.PutVoid()));
    ComPtr<IEnumPins> pins;
    RETURN_IF_FAILED(filter->EnumPins(pins.Put()));
    RETURN_HR_IF(E_POINTER, !pins);
    const ComPtr<IAMStreamConfig> config = FindStreamConfig(*pins);
    RETURN_HR_IF(S_FALSE, !config);

    int count = 0;
    int size = 0;
    RETURN_IF_FAILED(config->GetNumberOfCapabilities(&count, &size));
    std::vector<BYTE> caps(size_t(size > 128 ? size : 128));
    for (int index = 0; index < count; ++index) {
        AM_MEDIA_TYPE* raw = nullptr;
        const HRESULT hr = config->GetStreamCaps(index, &raw, caps.data());
        const std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter> type(raw);
        CKRMediaEnumFormat format;
        if (hr == S_OK && type && ToFormat(*type, format)) m_formats.push_back(format);
    }
    return S_OK;
}

bool CKRMediaEnumDev::Serialize(CXMLSerializeContext& context)
{
    context.ExchangeField(L"disp", m_displayName, L"");
    context.ExchangeField(L"name", m_name, L"");
    if (!context.IsLoading()) {
        for (const wchar_t* name : {L"AcmId", L"WaveInId", L"WaveOutId"}) {
            uint32_t value = 0;
            if (SUCCEEDED(GetPropertyUInt(name, value))) context.ExchangeField(name, value, 0u);
        }
        for (const wchar_t* name : {L"EndpointGuid", L"EndpointId", L"DSGuid"}) {
            CString value;
            if (SUCCEEDED(GetPropertyString(name, value))) context.ExchangeField(name, value, L"");
        }
        CString info;
        if (SUCCEEDED(QueryDeviceInfo(info))) context.ExchangeField(L"DecklinkDev", info, L"");
    }
    return ExchangeMediaFormatList(m_formats, context, L"format");
}

CString UpperCaseDeviceText(const CString& text)
{
    CString upper(text);
    for (wchar_t& ch : upper.Str()) ch = wchar_t(std::towupper(ch));
    return upper;
}

bool ExchangeMediaFormatList(std::list<CKRMediaEnumFormat>& formats, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordList(formats, context, name);
}
