// Dropped files as the shell hands them over, and shell shortcuts, for the tests
// of the windows that take drops.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Test.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

// A real drop handle for WM_DROPFILES: wide paths, each ended, the list ended by one more.
inline HDROP MakeDropHandle(POINT at, const std::vector<CString>& paths)
{
    std::wstring list;
    for (const CString& path : paths) list.append(path.GetString()).push_back(L'\0');
    list.push_back(L'\0');
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = at;
    header->fWide = TRUE;
    memcpy(header + 1, list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

inline void MakeShortcut(const CString& shortcut, const CString& target)
{
    ComPtr<IShellLinkW> link;
    ASSERT_HRESULT_SUCCEEDED(link.CreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER));
    ASSERT_HRESULT_SUCCEEDED(link->SetPath(target));
    ComPtr<IPersistFile> file;
    ASSERT_HRESULT_SUCCEEDED(link.As(file));
    ASSERT_HRESULT_SUCCEEDED(file->Save(shortcut, TRUE));
}
