#include "common/FakeAudioEndpoints.h"

#include <devicetopology.h>
#include <propsys.h>

#include <cstring>
#include <utility>

#include "platform/ComUuid.h"
#include "standins/FakeCom.h"

using namespace device_fakes;
using namespace core_audio;

namespace {

constexpr HRESULT kNotFound = HRESULT(0x80070490);  // ERROR_NOT_FOUND

// The hardware device behind an endpoint has the endpoint's id after this.
constexpr wchar_t kHardwarePrefix[] = L"hardware:";

struct StoreValue {
    PROPERTYKEY key;
    CString text;
    int number = -1;  // a VT_UI4 value unless -1
};

// One device as the enumerator hands it out: an endpoint or the hardware behind one.
struct DeviceScript {
    CString id;
    int flow = FakeEndpoint::kNoDataFlow;
    DWORD state = DEVICE_STATE_ACTIVE;
    bool storeOpens = true;
    std::vector<StoreValue> store;
    CString connectedTo;  // the topology connector's device id; empty: no topology
};

DeviceScript EndpointScript(const FakeEndpoint& endpoint)
{
    DeviceScript script{endpoint.id, endpoint.flow, endpoint.state, endpoint.storeOpens, {}, {}};
    const std::pair<PROPERTYKEY, const CString*> texts[] = {{kFriendlyName, &endpoint.name},
                                                            {kInterfaceFriendlyName, &endpoint.adapter},
                                                            {kDeviceDesc, &endpoint.adapterDev},
                                                            {kEndpointGuid, &endpoint.guid},
                                                            {kJackSubType, &endpoint.jackSubType}};
    for (const auto& [key, text] : texts)
        if (!text->IsEmpty()) script.store.push_back({key, *text});
    if (endpoint.formFactor >= 0) script.store.push_back({kFormFactor, {}, endpoint.formFactor});
    if (!endpoint.hardwareId.IsEmpty()) script.connectedTo = CString(kHardwarePrefix) + endpoint.id;
    return script;
}

bool SameKey(const PROPERTYKEY& a, const PROPERTYKEY& b)
{
    return a.fmtid == b.fmtid && a.pid == b.pid;
}

class FakePropertyStore final : public IPropertyStore, FakeCounted {
public:
    explicit FakePropertyStore(std::vector<StoreValue> values) : m_values(std::move(values)) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IPropertyStore>(this, iid, object); }
    STDMETHODIMP GetCount(DWORD* count) override
    {
        *count = DWORD(m_values.size());
        return S_OK;
    }
    STDMETHODIMP GetAt(DWORD index, PROPERTYKEY* key) override
    {
        if (index >= m_values.size()) return E_INVALIDARG;
        *key = m_values[index].key;
        return S_OK;
    }
    // A key the store doesn't hold gives an empty value, as the system's stores do.
    STDMETHODIMP GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override
    {
        PropVariantInit(value);
        for (const StoreValue& stored : m_values) {
            if (!SameKey(stored.key, key)) continue;
            if (stored.number >= 0) {
                value->vt = VT_UI4;
                value->ulVal = ULONG(stored.number);
            } else {
                if (SUCCEEDED(CoTaskCopy(stored.text, &value->pwszVal))) value->vt = VT_LPWSTR;
            }
        }
        return S_OK;
    }
    STDMETHODIMP SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
    STDMETHODIMP Commit() override { return STG_E_ACCESSDENIED; }

private:
    std::vector<StoreValue> m_values;
};

// The endpoint's topology with its one connector.
class FakeTopology final : public IDeviceTopology, public IConnector, FakeCounted {
public:
    explicit FakeTopology(const CString& connectedTo) : m_connectedTo(connectedTo) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        return QueryAs<IDeviceTopology, IConnector>(this, iid, object);
    }
    // IDeviceTopology
    STDMETHODIMP GetConnectorCount(UINT* count) override
    {
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetConnector(UINT index, IConnector** connector) override
    {
        *connector = nullptr;
        if (index != 0) return E_INVALIDARG;
        *connector = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetSubunitCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSubunit(UINT, ISubUnit**) override { return E_NOTIMPL; }
    STDMETHODIMP GetPartById(UINT, IPart**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDeviceId(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSignalPath(IPart*, IPart*, BOOL, IPartsList**) override { return E_NOTIMPL; }
    // IConnector
    STDMETHODIMP GetType(ConnectorType*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDataFlow(DataFlow*) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectTo(IConnector*) override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect() override { return E_NOTIMPL; }
    STDMETHODIMP IsConnected(BOOL* connected) override
    {
        *connected = TRUE;
        return S_OK;
    }
    STDMETHODIMP GetConnectedTo(IConnector**) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectorIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDeviceIdConnectedTo(LPWSTR* id) override
    {
        return CoTaskCopy(m_connectedTo, id);
    }

private:
    CString m_connectedTo;
};

class FakeMMDevice final : public IMMDevice, public IMMEndpoint, FakeCounted {
public:
    explicit FakeMMDevice(DeviceScript script) : m_script(std::move(script)) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (m_script.flow == FakeEndpoint::kNoDataFlow) return QueryAs<IMMDevice>(this, iid, object);
        return QueryAs<IMMDevice, IMMEndpoint>(this, iid, object);
    }
    // IMMDevice
    STDMETHODIMP Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override
    {
        *object = nullptr;
        if (iid != __uuidof(IDeviceTopology) || m_script.connectedTo.IsEmpty()) return E_NOINTERFACE;
        return Adopt<IDeviceTopology>(new FakeTopology(m_script.connectedTo))->QueryInterface(iid, object);
    }
    STDMETHODIMP OpenPropertyStore(DWORD, IPropertyStore** store) override
    {
        *store = nullptr;
        if (!m_script.storeOpens) return E_ACCESSDENIED;
        *store = new FakePropertyStore(m_script.store);
        return S_OK;
    }
    STDMETHODIMP GetId(LPWSTR* id) override
    {
        return CoTaskCopy(m_script.id, id);
    }
    STDMETHODIMP GetState(DWORD* state) override
    {
        *state = m_script.state;
        return S_OK;
    }
    // IMMEndpoint
    STDMETHODIMP GetDataFlow(EDataFlow* flow) override
    {
        *flow = EDataFlow(m_script.flow);
        return S_OK;
    }

private:
    DeviceScript m_script;
};

class FakeDeviceCollection final : public IMMDeviceCollection, FakeCounted {
public:
    explicit FakeDeviceCollection(std::vector<DeviceScript> devices) : m_devices(std::move(devices)) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IMMDeviceCollection>(this, iid, object); }
    STDMETHODIMP GetCount(UINT* count) override
    {
        *count = UINT(m_devices.size());
        return S_OK;
    }
    STDMETHODIMP Item(UINT index, IMMDevice** device) override
    {
        *device = nullptr;
        if (index >= m_devices.size()) return E_INVALIDARG;
        *device = new FakeMMDevice(m_devices[index]);
        return S_OK;
    }

private:
    std::vector<DeviceScript> m_devices;
};

} // namespace

struct FakeAudioEndpoints::State {
    std::vector<FakeEndpoint> endpoints;
    CString defaults[2][3];  // [flow][role]
    HRESULT enumFailure = S_OK;
    std::vector<FakeWaveDevice> waveIn, waveOut;
    std::vector<WAVEFORMATEX> opened;
    int openHandles = 0;
};

namespace {

class FakeMMDeviceEnumerator final : public IMMDeviceEnumerator, FakeCounted {
public:
    explicit FakeMMDeviceEnumerator(std::shared_ptr<FakeAudioEndpoints::State> state) : m_state(std::move(state)) {}
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { return QueryAs<IMMDeviceEnumerator>(this, iid, object); }
    STDMETHODIMP EnumAudioEndpoints(EDataFlow flow, DWORD mask, IMMDeviceCollection** devices) override
    {
        *devices = nullptr;
        if (FAILED(m_state->enumFailure)) return m_state->enumFailure;
        std::vector<DeviceScript> listed;
        // The whole mask lists states without a known bit too.
        for (const FakeEndpoint& endpoint : m_state->endpoints)
            if ((flow == eAll || endpoint.flow == int(flow)) && ((endpoint.state & mask) || mask == DEVICE_STATEMASK_ALL))
                listed.push_back(EndpointScript(endpoint));
        *devices = new FakeDeviceCollection(std::move(listed));
        return S_OK;
    }
    STDMETHODIMP GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** device) override
    {
        *device = nullptr;
        if (flow < 0 || flow > 1 || role < 0 || role > 2 || m_state->defaults[flow][role].IsEmpty()) return kNotFound;
        return GetDevice(m_state->defaults[flow][role], device);
    }
    // Endpoints by id, and the hardware behind each one.
    STDMETHODIMP GetDevice(LPCWSTR id, IMMDevice** device) override
    {
        *device = nullptr;
        const CString wanted(id);
        for (const FakeEndpoint& endpoint : m_state->endpoints) {
            if (wanted == endpoint.id) {
                *device = new FakeMMDevice(EndpointScript(endpoint));
                return S_OK;
            }
            if (!endpoint.hardwareId.IsEmpty() && wanted == CString(kHardwarePrefix) + endpoint.id) {
                *device = new FakeMMDevice({wanted, FakeEndpoint::kNoDataFlow, DEVICE_STATE_ACTIVE, true,
                                            {{kInstanceId, endpoint.hardwareId}}, {}});
                return S_OK;
            }
        }
        return kNotFound;
    }
    STDMETHODIMP RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }
    STDMETHODIMP UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }

private:
    std::shared_ptr<FakeAudioEndpoints::State> m_state;
};

// The wave functions below serve the latest FakeAudioEndpoints.
FakeAudioEndpoints::State* g_wave = nullptr;

// Handles name the device: wave-in handles and mixer handles in two ranges.
constexpr UINT_PTR kWaveInHandle = 0x1000;
constexpr UINT_PTR kMixerHandle = 0x2000;

const FakeWaveDevice* WaveDevice(const std::vector<FakeWaveDevice>& devices, UINT_PTR number)
{
    return number < devices.size() ? &devices[number] : nullptr;
}

MMRESULT InstanceIdMessage(const FakeWaveDevice* device, UINT message, DWORD_PTR first, DWORD_PTR second)
{
    if (!device || device->instanceId.IsEmpty()) return MMSYSERR_NOTSUPPORTED;
    const ULONG bytes = ULONG(device->instanceId.GetLength() + 1) * sizeof(wchar_t);
    if (message == kQueryInstanceIdSize) {
        *reinterpret_cast<ULONG*>(first) = bytes;
        return MMSYSERR_NOERROR;
    }
    if (message != kQueryInstanceId || second < bytes) return MMSYSERR_INVALPARAM;
    std::memcpy(reinterpret_cast<void*>(first), device->instanceId.GetString(), bytes);
    return MMSYSERR_NOERROR;
}

UINT WINAPI FakeWaveInCount() { return UINT(g_wave->waveIn.size()); }
UINT WINAPI FakeWaveOutCount() { return UINT(g_wave->waveOut.size()); }

MMRESULT WINAPI FakeWaveInMessage(HWAVEIN device, UINT message, DWORD_PTR first, DWORD_PTR second)
{
    return InstanceIdMessage(WaveDevice(g_wave->waveIn, reinterpret_cast<UINT_PTR>(device)), message, first, second);
}

MMRESULT WINAPI FakeWaveOutMessage(HWAVEOUT device, UINT message, DWORD_PTR first, DWORD_PTR second)
{
    return InstanceIdMessage(WaveDevice(g_wave->waveOut, reinterpret_cast<UINT_PTR>(device)), message, first, second);
}

MMRESULT WINAPI FakeWaveInCaps(UINT_PTR number, LPWAVEINCAPSW caps, UINT size)
{
    const FakeWaveDevice* device = WaveDevice(g_wave->waveIn, number);
    if (!device || size < sizeof(WAVEINCAPSW)) return MMSYSERR_BADDEVICEID;
    *caps = WAVEINCAPSW{};
    wcsncpy(caps->szPname, device->name, MAXPNAMELEN - 1);
    caps->dwFormats = device->formats;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeWaveInOpen(LPHWAVEIN handle, UINT number, LPCWAVEFORMATEX format, DWORD_PTR, DWORD_PTR, DWORD)
{
    const FakeWaveDevice* device = WaveDevice(g_wave->waveIn, number);
    g_wave->opened.push_back(*format);
    if (!device || !device->opens) return MMSYSERR_ALLOCATED;
    *handle = reinterpret_cast<HWAVEIN>(kWaveInHandle + number);
    ++g_wave->openHandles;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeHandleClose(HWAVEIN)
{
    --g_wave->openHandles;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeMixerOpen(LPHMIXER mixer, UINT waveIn, DWORD_PTR, DWORD_PTR, DWORD flags)
{
    if (flags != MIXER_OBJECTF_HWAVEIN || waveIn < kWaveInHandle) return MMSYSERR_INVALHANDLE;
    *mixer = reinterpret_cast<HMIXER>(kMixerHandle + (waveIn - kWaveInHandle));
    ++g_wave->openHandles;
    return MMSYSERR_NOERROR;
}

const FakeWaveDevice* MixerDevice(UINT_PTR mixer)
{
    return mixer < kMixerHandle ? nullptr : WaveDevice(g_wave->waveIn, mixer - kMixerHandle);
}

MMRESULT WINAPI FakeMixerCaps(UINT_PTR mixer, LPMIXERCAPSW caps, UINT)
{
    const FakeWaveDevice* device = MixerDevice(mixer);
    if (!device) return MMSYSERR_INVALHANDLE;
    *caps = MIXERCAPSW{};
    caps->cDestinations = device->destinations;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeMixerLineInfo(HMIXEROBJ mixer, LPMIXERLINEW line, DWORD flags)
{
    const FakeWaveDevice* device = MixerDevice(reinterpret_cast<UINT_PTR>(mixer));
    if (!device || flags != (MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE)) return MMSYSERR_INVALHANDLE;
    DWORD index = 0;
    for (const FakeMixerLine& source : device->lines) {
        if (source.destination != line->dwDestination || index++ != line->dwSource) continue;
        wcsncpy(line->szName, source.name, MIXER_LONG_NAME_CHARS - 1);
        wcsncpy(line->szShortName, source.shortName, MIXER_SHORT_NAME_CHARS - 1);
        line->dwComponentType = source.componentType;
        return MMSYSERR_NOERROR;
    }
    return MIXERR_INVALLINE;
}

MMRESULT WINAPI FakeMixerClose(HMIXER)
{
    --g_wave->openHandles;
    return MMSYSERR_NOERROR;
}

} // namespace

FakeAudioEndpoints::FakeAudioEndpoints(WaveFunctions& table)
    : m_state(std::make_shared<State>()),
      m_registration(kMMDeviceEnumerator, std::make_shared<FakeClassFactory<FakeMMDeviceEnumerator, State>>(m_state)),
      m_table(table), m_saved(table)
{
    g_wave = m_state.get();
    m_table = {&FakeWaveInCount, &FakeWaveInMessage, &FakeWaveOutCount, &FakeWaveOutMessage, &FakeWaveInCaps,
               &FakeWaveInOpen,  &FakeHandleClose,   &FakeMixerOpen,    &FakeMixerCaps,      &FakeMixerLineInfo,
               &FakeMixerClose};
}

FakeAudioEndpoints::~FakeAudioEndpoints()
{
    m_table = m_saved;
    g_wave = nullptr;
}

void FakeAudioEndpoints::SetEndpoints(std::vector<FakeEndpoint> endpoints)
{
    m_state->endpoints = std::move(endpoints);
}

void FakeAudioEndpoints::SetDefault(EDataFlow flow, ERole role, const wchar_t* id)
{
    m_state->defaults[flow][role] = id;
}

void FakeAudioEndpoints::FailEnumeration(HRESULT failure)
{
    m_state->enumFailure = failure;
}

void FakeAudioEndpoints::SetWaveDevices(std::vector<FakeWaveDevice> in, std::vector<FakeWaveDevice> out)
{
    m_state->waveIn = std::move(in);
    m_state->waveOut = std::move(out);
}

const std::vector<WAVEFORMATEX>& FakeAudioEndpoints::OpenedFormats() const
{
    return m_state->opened;
}

int FakeAudioEndpoints::OpenHandles() const
{
    return m_state->openHandles;
}
