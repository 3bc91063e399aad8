// A file's bytes saved as a document is saved: beside the file first, then in
// its place, so a save that fails leaves the file that was there.
#pragma once

#include <windows.h>

// The bytes as the whole of 'path', which keeps its attributes; a folder, a
// device or a read-only file is refused before anything is written.
HRESULT SaveBytesReplacingFile(const wchar_t* path, const void* bytes, ULONG size);
