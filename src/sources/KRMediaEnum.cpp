#include "sources/KRMediaEnum.h"

#include <strmif.h>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "interfaces/ElgatoCapture.h"
#include "model/RecordCollections.h"
#include "platform/HResult.h"

CKRMediaEnum::CKRMediaEnum()
{
    // Without a context the devices just lack the DeckLink text.
    CKRMediaEnumCtx::Create(m_context);
}

CKRMediaEnum::CKRMediaEnum(REFCLSID category, HRESULT* result) : CKRMediaEnum()
{
    const HRESULT hr = EnumCategory(category);
    if (result) *result = hr;
}

CKRMediaEnum::~CKRMediaEnum() = default;

bool CKRMediaEnum::BeginFill(REFCLSID category)
{
    if (m_filled) return false;
    m_filled = 1;
    m_category = category;
    return true;
}

HRESULT CKRMediaEnum::EnumCategory(REFCLSID category)
{
    RETURN_HR_IF(E_UNEXPECTED, !BeginFill(category));
    ComPtr<ICreateDevEnum> system;
    RETURN_IF_FAILED(CoCreateInstance(CLSID_SystemDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(ICreateDevEnum), system.PutVoid()));
    ComPtr<IEnumMoniker> monikers;
    const HRESULT hr = system->CreateClassEnumerator(category, monikers.Put(), 0);
    if (hr != S_OK) return hr;
    return AddMonikers(monikers);
}

HRESULT CKRMediaEnum::EnumMonikers(IEnumMoniker* monikers)
{
    RETURN_HR_IF(E_UNEXPECTED, !BeginFill(GUID_NULL));
    return AddMonikers(monikers);
}

HRESULT CKRMediaEnum::AddMonikers(IEnumMoniker* monikers)
{
    RETURN_HR_IF_NULL(E_POINTER, monikers);
    return ComBoundary([&] {
        monikers->Reset();
        ComPtr<IMoniker> moniker;
        while (monikers->Next(1, moniker.Put(), nullptr) == S_OK)
            if (moniker) m_devices.emplace_back(moniker.Get(), m_context.Get());
        return SortByName();
    });
}

HRESULT CKRMediaEnum::AddDevice(const wchar_t* name, const wchar_t* displayName)
{
    return ComBoundary([&] {
        m_devices.emplace_back(name, displayName, m_context.Get());
        return S_OK;
    });
}

HRESULT CKRMediaEnum::SortByName()
{
    // std::list::sort is a stable merge sort; wchar_t compares as an unsigned code unit.
    m_devices.sort([](const CKRMediaEnumDev& a, const CKRMediaEnumDev& b) { return a.m_upperName.Str() < b.m_upperName.Str(); });
    return S_OK;
}

HRESULT CKRMediaEnum::EnumAllFormats()
{
    for (CKRMediaEnumDev& device : m_devices) device.EnumFormats();
    return S_OK;
}

template <class Match> const CKRMediaEnumDev* CKRMediaEnum::Walk(Match match, int skip, int* count) const
{
    int matches = 0;
    for (const CKRMediaEnumDev& device : m_devices) {
        if (!match(device)) continue;
        if (skip >= 0 && matches == skip) return &device;
        ++matches;
    }
    if (count) *count = matches;
    return nullptr;
}

CKRMediaEnumDev& CKRMediaEnum::Found(const CKRMediaEnumDev* device)
{
    return device ? const_cast<CKRMediaEnumDev&>(*device) : m_default;
}

CKRMediaEnumDev& CKRMediaEnum::GetAt(int index)
{
    return Found(index < 0 ? nullptr : Walk([](const CKRMediaEnumDev&) { return true; }, index, nullptr));
}

int CKRMediaEnum::CountByName(const wchar_t* name) const
{
    int count = 0;
    Walk([&](const CKRMediaEnumDev& device) { return !name || device.m_name == name; }, -1, &count);
    return count;
}

CKRMediaEnumDev& CKRMediaEnum::FindByName(const wchar_t* name, int n)
{
    if (!name || n < 0) return m_default;
    return Found(Walk([&](const CKRMediaEnumDev& device) { return device.m_name == name; }, n, nullptr));
}

CKRMediaEnumDev& CKRMediaEnum::FindByMoniker(const wchar_t* displayName)
{
    if (!displayName) return m_default;
    const CString wanted = UpperCaseDeviceText(displayName);
    return Found(Walk(
        [&](const CKRMediaEnumDev& device) { return UpperCaseDeviceText(device.m_displayName) == wanted; }, 0, nullptr));
}

CKRMediaEnumDev& CKRMediaEnum::FindByPropertyValue(const wchar_t* name, unsigned value)
{
    if (!name) return m_default;
    return Found(Walk(
        [&](const CKRMediaEnumDev& device) {
            uint32_t read = 0;
            return device.m_moniker && SUCCEEDED(device.GetPropertyUInt(name, read)) && read == value;
        },
        0, nullptr));
}

HRESULT EnumVideoInputDevices(CKRMediaEnum& devices)
{
    const HRESULT enumerated = devices.EnumCategory(kCategoryVideoInput);
    ComPtr<IUnknown> capture;
    if (SUCCEEDED(capture.CreateInstance(CLSID_ElgatoCaptureFilter))) {
        CString clsid;
        FormatGuid(clsid, CLSID_ElgatoCaptureFilter);
        devices.AddDevice(L"Elgato Game Capture HD", L"clsid:" + clsid);
        devices.SortByName();
    }
    return enumerated;
}

bool CKRMediaEnum::Exchange(CXMLSerializeContext& context)
{
    return ReadNumberedXmlList(m_devices, context, L"dev");
}

bool ReadNumberedXmlList(std::list<CKRMediaEnumDev>& devices, CXMLSerializeContext& context, const wchar_t* name)
{
    return ExchangeRecordList(devices, context, name);
}
