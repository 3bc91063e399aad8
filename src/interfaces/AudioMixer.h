// The sound engine: the studio's audio mixer, created at start-up (the main
// window's capture and render proxies, unless a client gave its own), and the
// device helper that suggests the audio device of a video capture device.
// Entry numbers count the three IUnknown entries.
//
// Choices where the numbering leaves the form open:
// - IAudioMixer: GetRenderDevice is the first entry (3) and hands out the object
//   that a source graph's WASAPI renderer node is bound to (none: S_FALSE and
//   null); SetFormat, the second entry (4), takes the mix format; GetCaptureDevice,
//   the third (5), hands out the custom capture object that the "custom" audio
//   input mixes (an automation client's capture proxy answers the same interface).
// - IDeviceHelper: FindAudioDevice is entry 8 (video display name in, audio
//   display name out, freed by the caller); entries 3 to 7 are reserved.
#pragma once

#include <objbase.h>
#include <mmreg.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_SoundEngine = corvix_uuid::Parse("F1113CDB-33B9-4192-91B4-9504D19B90DB");
inline constexpr CLSID CLSID_DeviceHelper = corvix_uuid::Parse("89786ADD-D780-4686-A834-13FC06151A7A");

struct IAudioMixer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRenderDevice(IUnknown** device) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE SetFormat(const WAVEFORMATEX* format) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE GetCaptureDevice(IUnknown** device) = 0;  // 5
};
CORVIX_DECLARE_UUID(IAudioMixer, "0A05F13C-2D0C-479E-B0C5-A49CEA5E847C")

struct IDeviceHelper : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    CORVIX_RESERVED_SLOT(4)
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
    virtual HRESULT STDMETHODCALLTYPE FindAudioDevice(BSTR videoDisplayName, BSTR* audioDisplayName) = 0;  // 8
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    // The same object is the application's drag-and-drop wrapper: whether its
    // wrapper is on for a window, and switching it on (non-zero) or off.
    virtual HRESULT STDMETHODCALLTYPE IsDragDropEnabled(HWND window, int* enabled) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE EnableDragDrop(HWND window, int enable) = 0;      // 12
};
CORVIX_DECLARE_UUID(IDeviceHelper, "701CE257-2A4E-48D2-B9C8-ECA9B155196A")
