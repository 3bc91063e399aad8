// CVideoSourcePlugin: what a source asks of an in-process plug-in that runs its
// content (the PowerPoint slide show): its properties by name.
#pragma once

#include <windows.h>

#include "platform/String.h"

class CVideoSourcePlugin {
public:
    virtual ~CVideoSourcePlugin() = default;
    // A property read ('get') or set of the plug-in; 'value' is read on a set and
    // replaced on a get. HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a name it lacks.
    virtual HRESULT CallProperty(const wchar_t* name, CString& value, bool get) = 0;
};
