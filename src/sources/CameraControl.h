// Settings of capture devices as short texts: the routes of a crossbar.
#pragma once

#include <strmif.h>

#include "platform/String.h"

// For each output pin the input pin routed to it, joined by ',' (an empty field
// for an output that is not routed). S_FALSE without output pins, text unchanged.
HRESULT FormatCrossbarRoutes(IAMCrossbar* crossbar, CString& text);
