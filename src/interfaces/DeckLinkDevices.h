// The DeckLink device component: a text about the card behind a capture device,
// and the list of the cards' playout devices.
//
// Choices where the numbering leaves the form open:
// - Entry 3, GetDeviceInfo(display name, out text): the display name travels as
//   a BSTR; the answer is allocated with CoTaskMemAlloc and freed by the caller.
// - Entry 4, GetPlayoutDevices(out object): the object answers IEnumMoniker.
//   The device-list property calls this entry the component's "fourth
//   operation"; it is this entry 4 (counted from QueryInterface at 0).
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IDeckLinkDeviceInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDeviceInfo(BSTR displayName, LPWSTR* info) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE GetPlayoutDevices(IUnknown** devices) = 0;        // 4
};
CORVIX_DECLARE_UUID(IDeckLinkDeviceInfo, "3E29CC92-4EDB-459E-AFD6-2CD6BF388738")

inline constexpr CLSID CLSID_DeckLinkDeviceInfo = corvix_uuid::Parse("DA5E1647-5D84-43EB-9075-8E52FC2A486C");
