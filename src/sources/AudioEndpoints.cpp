#include "sources/AudioEndpoints.h"

#include <devicetopology.h>
#include <mmdeviceapi.h>
#include <propidl.h>

#include <map>

#include "core/StringHelpers.h"
#include "platform/ComPtr.h"
#include "platform/ComUuid.h"
#include "platform/HResult.h"

using namespace core_audio;

namespace {

constexpr IID kIMMDeviceEnumerator = corvix_uuid::Parse("A95664D2-9614-4F35-A746-DE8DB63617E6");
constexpr IID kIMMEndpoint = corvix_uuid::Parse("1BE09788-6894-4089-8586-9A2A6C265AC5");
constexpr IID kIDeviceTopology = corvix_uuid::Parse("2A07407E-6497-4A18-9787-32F79BD0D98F");

class CoTaskText {
public:
    ~CoTaskText() { CoTaskMemFree(m_text); }
    LPWSTR* Put() { return &m_text; }
    CString Get() const { return CString(m_text); }

private:
    LPWSTR m_text = nullptr;
};

class PropVariant : public PROPVARIANT {
public:
    PropVariant() { PropVariantInit(this); }
    ~PropVariant() { PropVariantClear(this); }
    PropVariant(const PropVariant&) = delete;
    PropVariant& operator=(const PropVariant&) = delete;
};

// Upper-cased function instance id -> the last device number that reports it.
template <class Handle>
std::map<CString, UINT> WaveDeviceMap(UINT count, MMRESULT(WINAPI* message)(Handle, UINT, DWORD_PTR, DWORD_PTR))
{
    std::map<CString, UINT> map;
    for (UINT n = 0; n < count; ++n) {
        const Handle device = reinterpret_cast<Handle>(static_cast<UINT_PTR>(n));
        ULONG size = 0;
        if (message(device, kQueryInstanceIdSize, reinterpret_cast<DWORD_PTR>(&size), 0) != MMSYSERR_NOERROR || !size) continue;
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        if (message(device, kQueryInstanceId, reinterpret_cast<DWORD_PTR>(buffer.data()), size) != MMSYSERR_NOERROR) continue;
        CString id(buffer.data());
        map[id.MakeUpper()] = n;
    }
    return map;
}

CString StateText(DWORD state)
{
    static const wchar_t* const kNames[] = {L"Active | ", L"Disabled | ", L"Not present | ", L"Unplugged | "};
    CString text;
    for (int bit = 0; bit < 4; ++bit) {
        if (!(state & (1u << bit))) continue;
        text += kNames[bit];
        state &= ~(1u << bit);
    }
    if (state || text.IsEmpty()) text += FormatString(L"%08X | ", unsigned(state));
    int end = text.GetLength();
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'|')) --end;
    return text.Left(end);
}

void ReadText(IPropertyStore* store, const PROPERTYKEY& key, CString& text)
{
    PropVariant value;
    if (FAILED(store->GetValue(key, &value))) return;
    text = value.vt == VT_LPWSTR ? CString(value.pwszVal) : CString();
}

struct DefaultIds {
    CString ids[2][3];  // [flow][role], upper case; empty when there is none
};

DefaultIds ReadDefaults(IMMDeviceEnumerator* enumerator)
{
    DefaultIds defaults;
    for (int flow = 0; flow < 2; ++flow)
        for (int role = 0; role < 3; ++role) {
            ComPtr<IMMDevice> device;
            CoTaskText id;
            if (FAILED(enumerator->GetDefaultAudioEndpoint(EDataFlow(flow), ERole(role), device.Put())) || !device ||
                FAILED(device->GetId(id.Put())))
                continue;
            defaults.ids[flow][role] = id.Get();
            defaults.ids[flow][role].MakeUpper();
        }
    return defaults;
}

void FillRecord(CEnumWASAPI_dev& record, IMMDevice* device, IMMDeviceEnumerator* enumerator, const DefaultIds& defaults,
                const std::map<CString, UINT> (&waveMaps)[2])
{
    CoTaskText id;
    if (SUCCEEDED(device->GetId(id.Put()))) record.m_id = id.Get();
    DWORD state = 0;
    if (SUCCEEDED(device->GetState(&state))) record.m_state = StateText(state);
    int flow = -1;
    ComPtr<IMMEndpoint> endpoint;
    EDataFlow dataFlow{};
    if (SUCCEEDED(device->QueryInterface(kIMMEndpoint, endpoint.PutVoid())) && SUCCEEDED(endpoint->GetDataFlow(&dataFlow))) {
        flow = int(dataFlow);
        record.m_dataFlow = flow == eRender ? CString(L"Render") : flow == eCapture ? CString(L"Capture") : FormatString(L"%d", flow);
    }
    if (!record.m_id.IsEmpty() && (flow == eRender || flow == eCapture)) {
        CString upper = record.m_id;
        upper.MakeUpper();
        const auto wave = waveMaps[flow].find(upper);
        if (wave != waveMaps[flow].end()) record.m_waveId = FormatString(L"%u", wave->second);
        int32_t* flags[3] = {&record.m_defaultConsole, &record.m_defaultMultimedia, &record.m_defaultCommunication};
        for (int role = 0; role < 3; ++role)
            if (defaults.ids[flow][role] == upper) *flags[role] = 1;
    }
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, store.Put())) && store) {
        ReadText(store, kFriendlyName, record.m_name);
        ReadText(store, kInterfaceFriendlyName, record.m_adapter);
        ReadText(store, kDeviceDesc, record.m_adapterDev);
        ReadText(store, kEndpointGuid, record.m_dsoundGuid);
        record.m_dsoundGuid.MakeUpper();
        PropVariant formFactor;
        if (SUCCEEDED(store->GetValue(kFormFactor, &formFactor)))
            record.m_formFactor = formFactor.vt == VT_EMPTY ? 0 : int32_t(formFactor.ulVal);
        ReadText(store, kJackSubType, record.m_jackSubType);
        GetEndpointHardwareId(device, enumerator, record.m_instanceId);
    }
    record.SanitizeNames();
}

// The first PCM format the device offers, best first.
WAVEFORMATEX ChooseWaveFormat(DWORD formats)
{
    static const struct { DWORD flag; DWORD rate; WORD channels, bits; } kFormats[] = {
        {WAVE_FORMAT_44S16, 44100, 2, 16}, {WAVE_FORMAT_44S08, 44100, 2, 8}, {WAVE_FORMAT_44M16, 44100, 1, 16}, {WAVE_FORMAT_44M08, 44100, 1, 8},
        {WAVE_FORMAT_48S16, 48000, 2, 16}, {WAVE_FORMAT_48S08, 48000, 2, 8}, {WAVE_FORMAT_48M16, 48000, 1, 16}, {WAVE_FORMAT_48M08, 48000, 1, 8},
        {WAVE_FORMAT_2S16, 22050, 2, 16},  {WAVE_FORMAT_2S08, 22050, 2, 8},  {WAVE_FORMAT_2M16, 22050, 1, 16},  {WAVE_FORMAT_2M08, 22050, 1, 8},
        {WAVE_FORMAT_1S16, 11025, 2, 16},  {WAVE_FORMAT_1S08, 11025, 2, 8},  {WAVE_FORMAT_1M16, 11025, 1, 16},  {WAVE_FORMAT_1M08, 11025, 1, 8},
        {WAVE_FORMAT_96S16, 96000, 2, 16}, {WAVE_FORMAT_96S08, 96000, 2, 8}, {WAVE_FORMAT_96M16, 96000, 1, 16}, {WAVE_FORMAT_96M08, 96000, 1, 8},
    };
    DWORD rate = 44100;
    WORD channels = 2, bits = 16;
    for (const auto& format : kFormats)
        if (formats & format.flag) {
            rate = format.rate, channels = format.channels, bits = format.bits;
            break;
        }
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = channels;
    wave.nSamplesPerSec = rate;
    wave.wBitsPerSample = bits;
    wave.nBlockAlign = WORD(bits * channels / 8);
    wave.nAvgBytesPerSec = rate * wave.nBlockAlign;
    return wave;
}

void AddMixerLines(const WaveFunctions& wave, HMIXER mixer, const CString& deviceName, CLegacyAudioDeviceList& list)
{
    MIXERCAPSW caps{};
    if (wave.mixerGetDevCapsW(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof(caps)) != MMSYSERR_NOERROR) return;
    for (DWORD destination = 0; destination < caps.cDestinations; ++destination)
        for (DWORD index = 0;; ++index) {
            MIXERLINEW line{};
            line.cbStruct = sizeof(line);
            line.dwDestination = destination;
            line.dwSource = index;
            if (wave.mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                                       MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) != MMSYSERR_NOERROR)
                break;
            if (line.dwComponentType == list.componentType)
                list.devices.push_back({deviceName, line.szName, line.szShortName, line.dwComponentType});
        }
}

} // namespace

WaveFunctions& SystemWaveFunctions()
{
    static WaveFunctions functions{&waveInGetNumDevs,  &waveInMessage, &waveOutGetNumDevs, &waveOutMessage,
                                   &waveInGetDevCapsW, &waveInOpen,    &waveInClose,       &mixerOpen,
                                   &mixerGetDevCapsW,  &mixerGetLineInfoW, &mixerClose};
    return functions;
}

HRESULT EnumAudioEndpoints(CEnumWASAPI& out)
{
    const WaveFunctions& wave = SystemWaveFunctions();
    const std::map<CString, UINT> waveMaps[2] = {WaveDeviceMap(wave.waveOutGetNumDevs(), wave.waveOutMessage),
                                                 WaveDeviceMap(wave.waveInGetNumDevs(), wave.waveInMessage)};
    ComPtr<IMMDeviceEnumerator> enumerator;
    RETURN_IF_FAILED(CoCreateInstance(kMMDeviceEnumerator, nullptr, CLSCTX_ALL, kIMMDeviceEnumerator, enumerator.PutVoid()));
    const DefaultIds defaults = ReadDefaults(enumerator);
    ComPtr<IMMDeviceCollection> collection;
    RETURN_IF_FAILED(enumerator->EnumAudioEndpoints(eAll, DEVICE_STATEMASK_ALL, collection.Put()));
    UINT count = 0;
    if (FAILED(collection->GetCount(&count))) count = 0;
    for (UINT index = 0; index < count; ++index) {
        ComPtr<IMMDevice> device;
        if (FAILED(collection->Item(index, device.Put())) || !device) continue;
        CEnumWASAPI_dev record;
        FillRecord(record, device, enumerator, defaults, waveMaps);
        out.m_devices.push_back(std::move(record));
    }
    return S_OK;
}

HRESULT GetEndpointHardwareId(IMMDevice* endpoint, IMMDeviceEnumerator* enumerator, CString& id)
{
    RETURN_HR_IF(E_POINTER, !endpoint || !enumerator);
    ComPtr<IDeviceTopology> topology;
    RETURN_IF_FAILED(endpoint->Activate(kIDeviceTopology, CLSCTX_ALL, nullptr, topology.PutVoid()));
    ComPtr<IConnector> connector;
    RETURN_IF_FAILED(topology->GetConnector(0, connector.Put()));
    CoTaskText connected;
    RETURN_IF_FAILED(connector->GetDeviceIdConnectedTo(connected.Put()));
    ComPtr<IMMDevice> hardware;
    RETURN_IF_FAILED(enumerator->GetDevice(connected.Get(), hardware.Put()));
    ComPtr<IPropertyStore> store;
    RETURN_IF_FAILED(hardware->OpenPropertyStore(STGM_READ, store.Put()));
    PropVariant value;
    RETURN_IF_FAILED(store->GetValue(kInstanceId, &value));
    id = value.vt == VT_LPWSTR ? CString(value.pwszVal) : CString();
    return S_OK;
}

void EnumLegacyWaveDevices(CLegacyAudioDeviceList& list)
{
    list.devices.clear();
    const WaveFunctions& wave = SystemWaveFunctions();
    const UINT count = wave.waveInGetNumDevs();
    for (UINT n = 0; n < count; ++n) {
        WAVEINCAPSW caps{};
        if (wave.waveInGetDevCapsW(n, &caps, sizeof(caps)) != MMSYSERR_NOERROR) continue;
        const WAVEFORMATEX format = ChooseWaveFormat(caps.dwFormats);
        HWAVEIN input = nullptr;
        if (wave.waveInOpen(&input, n, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) continue;
        HMIXER mixer = nullptr;
        if (wave.mixerOpen(&mixer, UINT(reinterpret_cast<UINT_PTR>(input)), 0, 0, MIXER_OBJECTF_HWAVEIN) == MMSYSERR_NOERROR) {
            AddMixerLines(wave, mixer, caps.szPname, list);
            wave.mixerClose(mixer);
        }
        wave.waveInClose(input);
    }
}
