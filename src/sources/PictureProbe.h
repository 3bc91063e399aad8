// Quick tests on paths that source set-up makes before it picks how to show them:
// whether a file (or a named file mapping) holds a decodable picture, and whether
// a path names an existing file.
#pragma once

#include <windows.h>

// 0 when the path holds a picture that GDI+ decodes into a DIB section, 1 otherwise
// (also for a null path). "mmapfile:" followed by a name probes the bytes of that
// file mapping. The decoded picture is discarded.
int ProbePictureFile(const wchar_t* path);
// The same test on a block of encoded bytes; 1 for a null block or a count of 0.
int ProbePictureData(const void* bytes, DWORD count);

// True when the path (or, with wildcards, the first entry it matches) exists and is not a folder.
bool FileExists(const wchar_t* path);
