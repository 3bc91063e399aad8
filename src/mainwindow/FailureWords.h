// A failure's reason in the words a user reads in a message box.
#pragma once

#include <windows.h>

#include "platform/String.h"

// The studio's own codes from one table (a file that is no presentation, one
// that is not there ...), every other code in the system's words; never empty.
CString FailureWords(HRESULT hr);
