// A failure's reason in the words a user reads in a message box.
#pragma once

#include <windows.h>

#include "platform/String.h"

// The studio's own codes from one table (a file that is no presentation, one
// that is not there ...), every other code in the system's words; never empty.
CString FailureWords(HRESULT hr);

// What a user is told for a file that could not be added: the engine says only
// that it made nothing of it, while a file that is not there is the reason the
// user can act on. The code of the missing file or folder, else 'hr'.
HRESULT WhyFileNotAdded(const wchar_t* file, HRESULT hr);
