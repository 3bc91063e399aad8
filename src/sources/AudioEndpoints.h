// The machine's audio devices besides the DirectShow lists: the Core Audio
// endpoints (CEnumWASAPI records) and the lines of the legacy wave-in mixers.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "model/EnumWASAPI.h"
#include "platform/String.h"

struct IMMDevice;
struct IMMDeviceEnumerator;

// The system's wave and mixer functions the enumeration calls; tests put fakes
// in their place.
struct WaveFunctions {
    UINT(WINAPI* waveInGetNumDevs)();
    MMRESULT(WINAPI* waveInMessage)(HWAVEIN, UINT, DWORD_PTR, DWORD_PTR);
    UINT(WINAPI* waveOutGetNumDevs)();
    MMRESULT(WINAPI* waveOutMessage)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR);
    MMRESULT(WINAPI* waveInGetDevCapsW)(UINT_PTR, LPWAVEINCAPSW, UINT);
    MMRESULT(WINAPI* waveInOpen)(LPHWAVEIN, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* waveInClose)(HWAVEIN);
    MMRESULT(WINAPI* mixerOpen)(LPHMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* mixerGetDevCapsW)(UINT_PTR, LPMIXERCAPSW, UINT);
    MMRESULT(WINAPI* mixerGetLineInfoW)(HMIXEROBJ, LPMIXERLINEW, DWORD);
    MMRESULT(WINAPI* mixerClose)(HMIXER);
};
// The table in use, the system's unless a test replaced entries.
WaveFunctions& SystemWaveFunctions();

// Appends one record per endpoint, render and capture, in every state. The
// failure of the enumerator's creation or of its enumeration, else S_OK.
HRESULT EnumAudioEndpoints(CEnumWASAPI& out);
// The PnP instance id of the hardware behind an endpoint, through its topology's
// first connector; the first failure leaves 'id' as it was.
HRESULT GetEndpointHardwareId(IMMDevice* endpoint, IMMDeviceEnumerator* enumerator, CString& id);

struct CLegacyAudioDevice {
    CString deviceName;  // the wave-in device
    CString lineName;
    CString shortLineName;
    uint32_t componentType = 0;
};
struct CLegacyAudioDeviceList {
    uint32_t componentType = 0;  // MIXERLINE_COMPONENTTYPE_SRC_...
    std::vector<CLegacyAudioDevice> devices;
};
// The source lines of that component type of every wave-in device's mixer.
void EnumLegacyWaveDevices(CLegacyAudioDeviceList& list);
