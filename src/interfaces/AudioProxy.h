// The main window's outside audio object: engine objects send their sound to it.
// Its proxy interface names the channel an engine object feeds ("audio\prxch").
//
// Choice where the form is open: one entry after IUnknown's, the channel text.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct IAudioProxyChannel : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetChannelText(BSTR* text) = 0;  // 3
};
CORVIX_DECLARE_UUID(IAudioProxyChannel, "A32B0DB6-06BD-4A10-A56A-C7E4A66CEF69")
