// The walk over the FILE_NOTIFY_INFORMATION records that one completed folder
// read returned, turned into changes with full paths.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/String.h"

enum class ChangeKind : DWORD { kAdded = 0, kRemoved = 1, kModified = 2, kRenamed = 3 };

using ChangeSink = std::function<void(ChangeKind kind, const CString& path, const CString& newPath)>;

// Longest name taken from a record, in bytes (260 characters).
inline constexpr DWORD kMaxRecordNameBytes = 520;

// 'folder' + "\" (unless it ends with one) + name.
CString ChangePath(const CString& folder, const CString& name);

// Walks the first 'bytes' bytes of 'buffer' (DWORD-aligned); nothing is read
// beyond them, and zero bytes (the system's change buffer overflowed) walks
// nothing. An old name that ends one completion waits in 'pendingOldPath' for
// the record that opens the next; a new name without an old one is an added file.
// A record with an unknown action ends the walk.
void WalkChangeRecords(const BYTE* buffer, DWORD bytes, const CString& folder, CString& pendingOldPath,
                       const ChangeSink& sink);
