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
// Camera-control and picture value texts ("property,value,flags;...") applied
// entry by entry; entries with fewer than three fields are skipped. E_POINTER
// without either; S_OK otherwise (the devices' answers are not reported).
// These set each value directly on the calling thread.
HRESULT ApplyCameraControlSettings(IAMCameraControl* control, const wchar_t* values);
HRESULT ApplyVideoProcAmpSettings(IAMVideoProcAmp* control, const wchar_t* values);

// The running object registered under the item name 'name' (display name "!name");
// E_POINTER without either argument, E_UNEXPECTED when none has that name.
HRESULT FindRunningObjectByItemName(const wchar_t* name, IUnknown** object);
