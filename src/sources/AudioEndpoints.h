// The machine's audio devices besides the DirectShow lists: the Core Audio
// endpoints (CEnumWASAPI records) and the lines of the legacy wave-in mixers.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <vector>

#include "model/EnumWASAPI.h"
#include "platform/ComUuid.h"
#include "platform/String.h"

// The endpoint enumerator, the properties of endpoints and devices the records
// are read from, and the wave messages that give a device's instance id.
namespace core_audio {
inline constexpr CLSID kMMDeviceEnumerator = corvix_uuid::Parse("BCDE0395-E52F-467C-8E3D-C4579291692E");
inline constexpr GUID kDeviceKeys = corvix_uuid::Parse("A45C254E-DF1C-4EFD-8020-67D146A850E0");
inline constexpr GUID kEndpointKeys = corvix_uuid::Parse("1DA5D803-D492-4EDD-8C23-E0C0FFEE7F0E");
inline constexpr PROPERTYKEY kFriendlyName = {kDeviceKeys, 14};
inline constexpr PROPERTYKEY kInterfaceFriendlyName = {corvix_uuid::Parse("026E516E-B814-414B-83CD-856D6FEF4822"), 2};
inline constexpr PROPERTYKEY kDeviceDesc = {kDeviceKeys, 2};
inline constexpr PROPERTYKEY kEndpointGuid = {kEndpointKeys, 4};
inline constexpr PROPERTYKEY kFormFactor = {kEndpointKeys, 0};
inline constexpr PROPERTYKEY kJackSubType = {kEndpointKeys, 8};
inline constexpr PROPERTYKEY kInstanceId = {corvix_uuid::Parse("78C34FC8-104A-4ACA-9EA4-524D52996E57"), 256};
inline constexpr UINT kQueryInstanceId = 2065;      // DRV_QUERYFUNCTIONINSTANCEID
inline constexpr UINT kQueryInstanceIdSize = 2066;  // DRV_QUERYFUNCTIONINSTANCEIDSIZE
} // namespace core_audio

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
