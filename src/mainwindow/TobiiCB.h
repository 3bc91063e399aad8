// CTobiiCB: the eye-tracker callback context of the main window. The eye-tracker
// plug-in reports gaze points and device states through it.
#pragma once

#include <cstdint>

#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CTobiiCB : public IUnknown, public CUnknown {
public:
    CTobiiCB();
    CORVIX_DECLARE_IUNKNOWN

    // A new object with one reference in 'place' (whatever it held is released
    // first); E_OUTOFMEMORY with 'place' empty.
    static HRESULT CreateInstance(ComPtr<CTobiiCB>& place);

    UniqueHandle m_validEvent;  // manual-reset, never signalled
    CriticalSection m_lock;     // guards the gaze point and the device state
    int32_t m_gazeX = 0;
    int32_t m_gazeY = 0;
    CString m_deviceState;
    int32_t m_gazeUpdated = 0;
    int32_t m_deviceStateUpdated = 0;
    BStr m_registration;
};
