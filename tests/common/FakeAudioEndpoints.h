// A test double of the Core Audio endpoint enumerator (CLSID_MMDeviceEnumerator),
// registered with CoRegisterClassObject on the test's thread while the object
// lives, and fake legacy wave devices put into a wave function table for the same
// time. Endpoints have ids, data flows, states, property stores and a topology
// whose connector leads to the hardware device with a PnP instance id; defaults
// are scripted per data flow and role. The objects count in the live count of
// standins/DeviceFakes.h.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <memory>
#include <vector>

#include "common/FakeClassObject.h"
#include "platform/String.h"
#include "sources/AudioEndpoints.h"

struct FakeEndpoint {
    static constexpr int kNoDataFlow = -1;

    CString id{};
    int flow = eCapture;                // GetDataFlow's answer; kNoDataFlow: no IMMEndpoint
    DWORD state = DEVICE_STATE_ACTIVE;
    CString name{};                     // friendly name; the texts below: empty gives no value
    CString guid{};                     // the DirectSound GUID
    int formFactor = -1;                // -1: the property has no value
    CString hardwareId{};               // behind the topology's connector; empty: no topology
    bool storeOpens = true;
    CString adapter{};                  // interface friendly name
    CString adapterDev{};               // device description
    CString jackSubType{};
};

struct FakeMixerLine {
    DWORD destination = 0;
    CString name{};
    CString shortName{};
    DWORD componentType = 0;
};

struct FakeWaveDevice {
    CString instanceId{};               // function instance id; empty: the queries fail
    CString name{};                     // szPname
    DWORD formats = 0;                  // WAVE_FORMAT_... flags
    bool opens = true;                  // waveInOpen succeeds
    DWORD destinations = 1;             // of its mixer
    std::vector<FakeMixerLine> lines{};   // source lines in order, per destination
};

class FakeAudioEndpoints {
public:
    // Fakes the wave devices in 'table' (restored on destruction).
    explicit FakeAudioEndpoints(WaveFunctions& table);
    ~FakeAudioEndpoints();
    FakeAudioEndpoints(const FakeAudioEndpoints&) = delete;
    FakeAudioEndpoints& operator=(const FakeAudioEndpoints&) = delete;

    HRESULT Registration() const { return m_registration.Result(); }
    void SetEndpoints(std::vector<FakeEndpoint> endpoints);
    void SetDefault(EDataFlow flow, ERole role, const wchar_t* id);
    // EnumAudioEndpoints fails.
    void FailEnumeration(HRESULT failure);

    void SetWaveDevices(std::vector<FakeWaveDevice> in, std::vector<FakeWaveDevice> out = {});
    // The formats waveInOpen was asked for, in order.
    const std::vector<WAVEFORMATEX>& OpenedFormats() const;
    // Wave-in and mixer handles not closed yet.
    int OpenHandles() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    ClassRegistration m_registration;
    WaveFunctions& m_table;
    WaveFunctions m_saved;
};
