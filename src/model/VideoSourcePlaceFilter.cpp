// The source settings that go into filters of its graph: whether the depth
// camera's green-screen source takes the source, the smart-camera values and the
// live source extension.
#include <strmif.h>

#include <vector>

#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/CaptureFilters.h"
#include "model/VideoSourcePlace.h"
#include "platform/ComPtr.h"

namespace {
constexpr uint32_t kLiveDeviceType = 2;
} // namespace

int CVideoSourcePlace::CanLoadInSourceFilter() const
{
    if (m_type != kLiveDeviceType) return 0;
    ComPtr<IBaseFilter> filter;
    ComPtr<IFileSourceFilter> source;
    if (FAILED(filter.CreateInstance(CLSID_DepthGreenScreenSource)) || FAILED(filter.As(source)) || !source) return 0;
    return SUCCEEDED(source->Load(m_item, nullptr)) ? 1 : 0;
}

namespace {

constexpr GUID kSmartCamPropertySet = corvix_uuid::Parse("2FE37F73-7FE3-464C-8B13-D6C445D23698");

// The integer of the last "name:value" item named 'name' of an '&'-separated text.
long LastItemValue(const CString& text, const wchar_t* name, long fallback)
{
    std::vector<CString> items;
    if (!text.IsEmpty()) SplitToVector(items, text, L'&');
    long value = fallback;
    for (const CString& item : items) {
        CString key, rest;
        SplitAtChar(key, rest, item, L':');
        if (key == name) value = ParseLong(rest);
    }
    return value;
}

} // namespace

HRESULT CVideoSourcePlace::ApplySmartCamSettings(IKsPropertySet* properties) const
{
    if (!properties) return E_POINTER;
    struct Setting {
        const wchar_t* name;
        long fallback;
        ULONG property;
    };
    static constexpr Setting kSettings[] = {
        {L"q", 0, 0x0F9FA615}, {L"m", 0, 0x5567DA98}, {L"e", 2, 0x0A0F1E31}, {L"sb", 0, 0x1070C613}};
    for (const Setting& setting : kSettings) {
        int32_t value = int32_t(LastItemValue(m_keySmartCamConfig, setting.name, setting.fallback));
        properties->Set(kSmartCamPropertySet, setting.property, nullptr, 0, &value, sizeof(value));
    }
    return S_OK;
}

HRESULT CVideoSourcePlace::ApplyLiveSourceExt(IUnknown* filter) const
{
    if (!filter) return E_POINTER;
    ComPtr<ILiveSourceExtension> extension;
    if (FAILED(filter->QueryInterface(__uuidof(ILiveSourceExtension), extension.PutVoid()))) return S_FALSE;
    extension->SetValue(LastItemValue(m_keyRsSmartCamConfig, L"s", 0));
    return S_OK;
}
