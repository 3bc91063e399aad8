// The application's drag-and-drop object, which start-up creates and exit lets
// go: pages switch its wrapper on their browser's window through it.
#pragma once

#include "interfaces/AudioMixer.h"
#include "platform/ComPtr.h"

// The object for the process, or none (null).
void SetProcessDragDropWrapper(IDeviceHelper* wrapper);
ComPtr<IDeviceHelper> GetProcessDragDropWrapper();
