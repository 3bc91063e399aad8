// The main window's outside audio object: engine objects send their sound to it.
// Its proxy interface names the channel an engine object feeds ("audio\prxch").
//
// Choice where the form is open: one entry after IUnknown's, the channel text.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

struct IAudioProxyChannel : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetChannelText(BSTR* text) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE SetProxyName(BSTR name) = 0;     // 4: start-up's proxy name
};
CORVIX_DECLARE_UUID(IAudioProxyChannel, "A32B0DB6-06BD-4A10-A56A-C7E4A66CEF69")

// The audio proxy server the sound worker holds. Choice where the form is open:
// the three numbered entries; the others are reserved.
inline constexpr CLSID CLSID_AudioProxyServer = corvix_uuid::Parse("84FA38A2-9B2F-4123-8792-B34BDAA4360F");
struct IAudioProxyServer : public IUnknown {
    CORVIX_RESERVED_SLOT(3)
    virtual HRESULT STDMETHODCALLTYPE SetProxyName(BSTR name) = 0;  // 4
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    virtual HRESULT STDMETHODCALLTYPE Start() = 0;  // 7
    CORVIX_RESERVED_SLOT(8)
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    CORVIX_RESERVED_SLOT(11)
    CORVIX_RESERVED_SLOT(12)
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    CORVIX_RESERVED_SLOT(15)
    CORVIX_RESERVED_SLOT(16)
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    virtual HRESULT STDMETHODCALLTYPE SetDevice(LONG device) = 0;  // 19: start-up gives -1
};
CORVIX_DECLARE_UUID(IAudioProxyServer, "D53B5858-D23F-4A68-8C4F-A76C94EF68A9")

// The outside audio component's proxy interface that automation clients hand
// over for capture and for rendering; only the main window calls it.
inline constexpr IID IID_ICorvixAudioProxy = corvix_uuid::Parse("0A05F13C-2D0C-479E-B0C5-A49CEA5E847C");
