// The small path functions of the file manager, and the check that keeps a
// path inside a root folder.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/String.h"

// A folder and a name in it; a drive root already ends with its "\".
CString JoinPath(const CString& folder, const CString& name);
// The text after the last "\"; empty without one.
CString FileNameOf(const CString& path);
// The text before the last "\"; empty without one.
CString DirectoryOf(const CString& path);
// The text after the last "."; empty without one.
CString ExtensionOf(const CString& name);
// The text before the last "\", with "\" after a drive ("D:\"); E_FAIL without a "\".
HRESULT ParentDirectory(const CString& path, CString& parent);
// Every entry of a folder but "." and "..", files and folders, in the system's
// order; the callback returns false to stop. E_FAIL when the folder cannot be listed.
HRESULT EnumerateDirectory(const CString& folder, const std::function<bool(const wchar_t* name)>& callback);

// True when 'path' lies in 'root': the path is a plain drive path ("X:\...")
// without "." or ".." components, empty components or streams, and its longest
// existing part, resolved by the file system (junctions, links, short names),
// lies in the root's resolved path by whole components, ignoring case.
bool IsInsideRoot(const CString& root, const CString& path);
