// Settings of capture devices as short texts: the routes of a crossbar, the
// camera-control and picture values; and the running object a capture process
// registered.
#pragma once

#include <strmif.h>

#include "platform/String.h"

// For each output pin the input pin routed to it, joined by ',' (an empty field
// for an output that is not routed). S_FALSE without output pins, text unchanged.
HRESULT FormatCrossbarRoutes(IAMCrossbar* crossbar, CString& text);
// Routes output i to the input the i-th ',' field names; empty and negative
// fields are skipped. The OR of the Route results; E_POINTER without either.
HRESULT ApplyCrossbarRoutes(IAMCrossbar* crossbar, const wchar_t* routes);
// The value text ("property,value,flags;...") of properties 0 to count-1; a
// property the device cannot read is left out. A device that is gone
// (0x800701B1) ends the reading at once with
// the text unchanged. E_POINTER without the control.
HRESULT FormatCameraControlValues(IAMCameraControl* control, CString& text, int count);
HRESULT FormatCameraControlValues(IAMVideoProcAmp* control, CString& text, int count);
// Camera-control and picture value texts applied entry by entry through a worker
// thread (CameraControlThread.h); entries with fewer than three fields are
// skipped. E_POINTER without either, the worker's set-up failure, else S_OK (the
// devices' answers are not reported).
HRESULT ApplyCameraControlSettings(IAMCameraControl* control, const wchar_t* values);
HRESULT ApplyVideoProcAmpSettings(IAMVideoProcAmp* control, const wchar_t* values);

// The running object registered under the item name 'name' (display name "!name");
// E_POINTER without either argument, E_UNEXPECTED when none has that name.
HRESULT FindRunningObjectByItemName(const wchar_t* name, IUnknown** object);
