// Telling paths on this machine's drives from network and device paths, and
// the path the system resolved for an open file or folder.
#pragma once

#include <windows.h>

#include "platform/String.h"

// A path on a drive of this machine: a letter, ':' and '\' ("C:\..."). Network
// paths and the "\\?\" and "\\.\" forms are not; null is not.
bool IsDriveLetterPath(const wchar_t* path);

// A path that leaves this machine's drives before any folder is read: two
// separators first (a network path, "\\?\", "\\.\", either slash) or the
// "\??\" prefix, which the system passes on as it is.
bool IsNetworkOrDevicePath(const wchar_t* path);

// A path whose last component names a device the system opens in place of a
// file: "CON", "PRN", "AUX", "NUL", "COM0".."COM9", "LPT0".."LPT9" (also with
// the superscript digits 1 to 3), "CONIN$", "CONOUT$", "CLOCK$", in any case,
// with or without an extension or trailing spaces, in any folder.
bool NamesReservedDevice(const wchar_t* path);

// The full path the file system opens for a path of this machine: "." and ".."
// taken out, "/" read as "\", relative and drive-relative forms resolved and a
// last name's trailing dots and blanks dropped ("\\?\" forms stay as they
// are); empty when it has none.
CString FullPathOf(const CString& path);

// The final path of what 'handle' opens, links and junctions resolved, in the
// drive form ("C:\dir\file") or the network form ("\\server\share\file"),
// without trailing backslashes beyond a drive root; empty when the system
// cannot tell.
CString FinalPathOfHandle(HANDLE handle);
