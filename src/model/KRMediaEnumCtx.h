// What the devices of one enumeration share: the DeckLink device component, asked
// for a text about the card behind a device.
#pragma once

#include "interfaces/DeckLinkDevices.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CKRMediaEnumCtx : public IUnknown, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN

    // A new context in *context (the old one released): it holds the DeckLink
    // device component when that can be created, nothing otherwise.
    // E_OUTOFMEMORY when the context cannot be allocated.
    static HRESULT Create(CKRMediaEnumCtx** context);
    static HRESULT Create(ComPtr<CKRMediaEnumCtx>& context);

    // The component's text about the device of that display name: E_FAIL without
    // the component or for no text; the component's failure as is.
    HRESULT QueryDeviceInfo(const CString& displayName, CString& info) const;

    const ComPtr<IDeckLinkDeviceInfo>& DeviceInfo() const { return m_deviceInfo; }

private:
    CKRMediaEnumCtx();

    ComPtr<IDeckLinkDeviceInfo> m_deviceInfo;
};
