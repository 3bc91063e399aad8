// The text of an application setting as the configuration gives it: its value,
// or the text of a file that replaces it, with environment references expanded.
// The program and its plug-ins read the same entries the same way.
#pragma once

#include <windows.h>

#include "platform/String.h"

// Text of bytes by their byte-order mark (UTF-32 LE/BE, UTF-8, UTF-16 BE/LE),
// else the ANSI code page; it ends at its first NUL.
CString DecodeText(const BYTE* bytes, size_t length);
// A file's decoded text; a relative path is taken from 'baseFolder'.
HRESULT ReadTextFile(const CString& baseFolder, const CString& path, CString& text);

// One entry's value: the text of 'file' (environment references expanded, a
// relative path taken from 'baseFolder') in place of 'value' when the file is
// named and can be read, then environment references in the value expanded.
// The file's read result, S_OK when none is named.
HRESULT ResolveSettingText(const CString& baseFolder, const CString& file, CString& value);
