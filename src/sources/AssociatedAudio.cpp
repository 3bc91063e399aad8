#include "sources/AssociatedAudio.h"

#include <strmif.h>

#include <map>
#include <vector>

#include "interfaces/AudioMixer.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"
#include "sources/AudioEndpoints.h"
#include "sources/KRMediaEnum.h"
#include "sources/PnpDeviceIds.h"

namespace {

constexpr CLSID kFilterGraph = corvix_uuid::Parse("E436EBB3-524F-11CE-9F53-0020AF0BA770");
constexpr CLSID kCaptureGraphBuilder2 = corvix_uuid::Parse("BF87B6E1-8C27-11D0-B3F0-00AA003761C5");
constexpr GUID kPinCategoryCapture = corvix_uuid::Parse("FB6C4281-0353-11D1-905F-0000C0CC16BA");
constexpr GUID kMediaTypeInterleaved = corvix_uuid::Parse("73766169-0000-0010-8000-00AA00389B71");
constexpr GUID kMediaTypeStream = corvix_uuid::Parse("E436EB83-524F-11CE-9F53-0020AF0BA770");
constexpr int32_t kDigitalPassthrough = 7;

struct UsbIdentity {
    std::map<CString, CString> pairs;
    std::vector<CString> pieces;
};

bool IsCandidate(const UsbIdentity& video, const UsbIdentity& audio)
{
    const auto value = [](const UsbIdentity& id, const wchar_t* key) {
        const auto found = id.pairs.find(key);
        return found == id.pairs.end() ? CString() : found->second;
    };
    if (!audio.pairs.count(L"mi") || value(audio, L"vid") != value(video, L"vid") ||
        value(audio, L"pid") != value(video, L"pid") || audio.pieces.size() != video.pieces.size())
        return false;
    // The last piece names the interface.
    for (size_t i = 0; i + 1 < video.pieces.size(); ++i)
        if (audio.pieces[i] != video.pieces[i]) return false;
    return true;
}

const CEnumWASAPI_dev* ChooseEndpoint(const UsbIdentity& video, const CEnumWASAPI& endpoints)
{
    std::vector<const CEnumWASAPI_dev*> candidates;
    for (const CEnumWASAPI_dev& endpoint : endpoints.m_devices) {
        if (endpoint.m_dataFlow.CompareNoCase(L"capture") != 0) continue;
        UsbIdentity audio;
        if (FAILED(ParseUsbInstanceId(endpoint.m_instanceId, audio.pairs, audio.pieces))) continue;
        if (IsCandidate(video, audio)) candidates.push_back(&endpoint);
    }
    if (candidates.empty()) return nullptr;
    if (video.pairs.at(L"vid").CompareNoCase(L"07ca") == 0 && video.pairs.at(L"pid").CompareNoCase(L"0570") == 0)
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
            if ((*it)->m_formFactor == kDigitalPassthrough) return *it;
    return candidates.front();
}

} // namespace

CKRMediaEnumDev& FindByWaveInId(CKRMediaEnum& devices, unsigned waveIn)
{
    return devices.FindByPropertyValue(L"WaveInId", waveIn);
}

HRESULT FindAssociatedAudioDeviceByUsbId(const wchar_t* video, CString& audio)
{
    CString path;
    if (FAILED(GetPnpInstancePath(video, path))) return E_FAIL;
    {
        CKRMediaEnumASrc devices;
        for (const CKRMediaEnumDev& device : devices.Devices()) {
            CString devicePath;
            if (SUCCEEDED(GetPnpInstancePath(device.m_displayName, devicePath)) && devicePath.CompareNoCase(path) == 0) {
                audio = device.m_displayName;
                return S_OK;
            }
        }
    }
    if (path.Left(4) != L"usb\\") return E_FAIL;
    UsbIdentity identity;
    RETURN_IF_FAILED(ParseUsbInstanceId(path, identity.pairs, identity.pieces));
    if (!identity.pairs.count(L"vid") || !identity.pairs.count(L"pid") || !identity.pairs.count(L"mi")) return E_FAIL;
    CEnumWASAPI endpoints;
    EnumAudioEndpoints(endpoints);
    const CEnumWASAPI_dev* chosen = ChooseEndpoint(identity, endpoints);
    if (!chosen) return E_FAIL;
    CKRMediaEnumASrc devices;
    if (!chosen->m_dsoundGuid.IsEmpty()) {
        const CKRMediaEnumDev& device = devices.FindByMoniker(
            FormatString(L"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\wave:%s", chosen->m_dsoundGuid));
        if (device.m_moniker) {
            audio = device.m_displayName;
            return S_OK;
        }
    }
    if (!chosen->m_waveId.IsEmpty()) {
        const CKRMediaEnumDev& device = FindByWaveInId(devices, unsigned(wcstoul(chosen->m_waveId, nullptr, 10)));
        if (device.m_moniker) {
            audio = device.m_displayName;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT FindAssociatedAudioDevice(const wchar_t* video, CString& audio)
{
    if (SUCCEEDED(FindAssociatedAudioDeviceByUsbId(video, audio))) return S_OK;
    return AskDeviceHelper(video, audio);
}

HRESULT AskDeviceHelper(const wchar_t* device, CString& answer)
{
    ComPtr<IDeviceHelper> helper;
    RETURN_IF_FAILED(helper.CreateInstance(CLSID_DeviceHelper, nullptr, CLSCTX_ALL));
    BStr text;
    const HRESULT result = helper->FindAudioDevice(BStr(device), text.Put());
    if (SUCCEEDED(result)) answer = text.ToString();
    return result;
}

HRESULT HasBuiltInAudioPin(const wchar_t* video)
{
    CKRMediaEnumVSrc devices;
    const CKRMediaEnumDev& device = devices.FindByMoniker(video);
    if (!device.m_moniker) return E_FAIL;
    ComPtr<IBaseFilter> filter;
    RETURN_IF_FAILED(device.m_moniker->BindToObject(nullptr, nullptr, __uuidof(IBaseFilter), filter.PutVoid()));
    ComPtr<IGraphBuilder> graph;
    RETURN_IF_FAILED(graph.CreateInstance(kFilterGraph));
    ComPtr<ICaptureGraphBuilder2> builder;
    RETURN_IF_FAILED(builder.CreateInstance(kCaptureGraphBuilder2));
    RETURN_IF_FAILED(builder->SetFiltergraph(graph));
    RETURN_IF_FAILED(graph->AddFilter(filter, L"Source"));
    const std::pair<const GUID*, const GUID*> wanted[] = {
        {&kPinCategoryCapture, &kMediaTypeAudio}, {&kPinCategoryCapture, &kMediaTypeInterleaved}, {nullptr, &kMediaTypeStream}};
    for (const auto& [category, type] : wanted) {
        ComPtr<IPin> pin;
        if (SUCCEEDED(builder->FindPin(filter, PINDIR_OUTPUT, category, type, TRUE, 0, pin.Put()))) return S_OK;
    }
    return S_FALSE;
}
