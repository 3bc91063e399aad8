#include "model/KRMediaEnumDev.h"

#include <oaidl.h>

#include "core/XMLSerializeContext.h"
#include "model/RecordCollections.h"
#include "platform/HResult.h"
#include "platform/Variant.h"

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

HRESULT CKRMediaEnumDev::QueryDeviceInfo(CString&) const
{
    return E_FAIL;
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

bool ExchangeMediaFormatList(std::list<CKRMediaEnumFormat>& formats, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordList(formats, context, name);
}
