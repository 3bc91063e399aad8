// The audio capture device that carries a video capture device's sound, and
// whether the video device's own filter has an audio output.
#pragma once

#include <windows.h>

#include "platform/String.h"

class CKRMediaEnum;
class CKRMediaEnumDev;

// By the device's USB identity first, else as the device helper suggests. On
// failure 'audio' is unchanged.
HRESULT FindAssociatedAudioDevice(const wchar_t* video, CString& audio);
// The device helper's answer about a device: the audio device that goes with it,
// which also names the process that has the device open. On failure 'answer' is
// unchanged.
HRESULT AskDeviceHelper(const wchar_t* device, CString& answer);
// An audio filter of the same device instance, or the audio interface of the same
// composite USB device. E_FAIL when none is found or the name is no PnP device,
// E_INVALIDARG for a USB instance path of another form.
HRESULT FindAssociatedAudioDeviceByUsbId(const wchar_t* video, CString& audio);
// The audio capture device whose "WaveInId" is 'waveIn'.
CKRMediaEnumDev& FindByWaveInId(CKRMediaEnum& devices, unsigned waveIn);
// S_OK when the device's filter has an audio or multiplexed output pin, S_FALSE
// when not, E_FAIL for a name no video capture device has.
HRESULT HasBuiltInAudioPin(const wchar_t* video);
