// Whether a file may be replaced. Windows refuses to rename over a read-only file
// (access denied); Wine's rename replaces it, attribute and all. Every save and
// rename that puts one file in the place of a user's file asks here first, so a
// file the user marked read-only stays as it was, as on Windows.
#pragma once

#include <windows.h>

// Access denied when 'path' names an existing read-only file; S_OK for anything
// else (nothing there, or a file that may be replaced).
HRESULT RefuseReadOnlyFile(const wchar_t* path);
