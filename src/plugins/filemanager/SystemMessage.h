// The system's text for a Win32 error code, as replies to pages carry it.
#pragma once

#include <windows.h>

#include "platform/String.h"

// The message in the user's language; "No error" for 0, empty when the system has none.
CString SystemMessageText(DWORD code);
