// Texts of a module's version resource, such as its "FileVersion".
#pragma once

#include <windows.h>

#include "platform/String.h"

// The value 'name' of the version resource of 'module' (null: the program's own),
// in the language and code page its translation names, or when it does not name
// exactly one, the user's language and Unicode; empty when there is none.
CString GetFileVersionString(HMODULE module, const wchar_t* name);
// A version text with each ',' made a '.' and every blank removed: "3, 1, 2" is "3.1.2".
CString FormatVersionText(const wchar_t* text);
