// Whether the Elgato capture filter behind a source should stream its transport
// stream: asked on a worker thread in its own multithreaded apartment, because the
// vendor's interfaces live there.
#pragma once

#include "platform/String.h"

// 1 when the filter has more than two output pins and the device the source's
// "item" names (its third ':' part), or else the filter's current device, does
// not rule the stream out; 0 otherwise (also when the filter cannot be created).
// Blocks until the worker has finished.
int RunCaptureCardProbe(const CString& item);
