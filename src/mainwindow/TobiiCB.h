// CTobiiCB: the eye-tracker callback context of the main window. The eye-tracker
// plug-in reports gaze points, its registration and device states through it,
// from its own threads; the composition thread reads them.
#pragma once

#include <cstdint>

#include "interfaces/ScriptPlugin.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "platform/Unknown.h"

// The identity check between two eye-tracker contexts.
struct ICorvixScriptDllTobiiCBInternal : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE MatchesContext(IUnknown* context) = 0;  // 3
};
CORVIX_DECLARE_UUID(ICorvixScriptDllTobiiCBInternal, "45FBEF7B-519D-4C87-8739-0A73BB768724")

// The object's first face: an IUnknown of its own, never answered to a query.
struct ITobiiCBPrimary : public IUnknown {};

class CTobiiCB : public ITobiiCBPrimary,
                 public ICorvixScriptDllContext,
                 public ICorvixScriptDllTobiiCBInternal,
                 public CUnknown {
public:
    CTobiiCB();
    CORVIX_DECLARE_IUNKNOWN
    // The context and identity interfaces, IUnknown as CUnknown answers it;
    // E_POINTER without an out pointer, E_NOINTERFACE (out none) for the rest.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // A new object with one reference in 'place' (whatever it held is released
    // first); E_OUTOFMEMORY with 'place' empty.
    static HRESULT CreateInstance(ComPtr<CTobiiCB>& place);

    // "TobiiGazePointEvent" (x and y as the second and third of at least three
    // arguments), "TobiiRegisterEvents" and "TobiiDeviceStateEvent" (exactly one
    // argument each); anything else is ignored. Always S_OK.
    STDMETHODIMP Callback(const wchar_t* function, BSTR* parameters, UINT count) override;
    // Hands out the break event when asked; S_OK.
    STDMETHODIMP IsValid(HANDLE* breakEvent) override;
    // S_OK for the same eye-tracker context, E_FAIL otherwise; E_POINTER for none.
    STDMETHODIMP IsSameContext(IUnknown* other) override;
    STDMETHODIMP MatchesContext(IUnknown* context) override;

    // The device state; the result is whether one was received.
    int32_t GetDeviceState(CString& state);
    // Forgets the gaze point, the device state and the registration.
    void Reset();
    // The registration answer (empty for none).
    CString GetRegistration();

    UniqueHandle m_validEvent;  // manual-reset, never signalled
    CriticalSection m_lock;     // guards the gaze point, the device state and the registration
    int32_t m_gazeX = 0;
    int32_t m_gazeY = 0;
    CString m_deviceState;
    int32_t m_gazeUpdated = 0;
    int32_t m_deviceStateUpdated = 0;
    BStr m_registration;
};
