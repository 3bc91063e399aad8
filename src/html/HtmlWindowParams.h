// CHtmlWindowParams: the window options of an HTML window.
#pragma once

#include <windows.h>

#include "platform/String.h"

struct CHtmlWindowParams {
    CString title;
    SIZE initialSize{0, 0};
    SIZE minimumSize{0, 0};  // 0 by 0: none
    UINT flags = 0;
    CString trackingName;
    bool track = false;      // the placement is tracked under the tracking name
    CString browserParameters;
    CString page;
    bool hasTimeout = false;
    DWORD timeoutMs = 0;     // page-load wait
    bool hasBackground = false;
    COLORREF background = 0;
};
