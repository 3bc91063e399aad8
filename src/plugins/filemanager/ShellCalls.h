// The shell calls the file manager makes, in one table that tests replace:
// the system's own answers depend on what the machine has registered, and
// some are missing from the systems the tests run on.
#pragma once

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

struct ShellCalls {
    // The programs registered for a file type (".mp4").
    HRESULT (*assocEnumHandlers)(PCWSTR extension, ASSOC_FILTER filter, IEnumAssocHandlers** handlers);
    // A file type's default program: its display name or its executable.
    HRESULT (*assocQueryString)(ASSOCF flags, ASSOCSTR what, LPCWSTR type, LPCWSTR extra, LPWSTR out, DWORD* size);
    // Resolves an "@..." location into the text it names.
    HRESULT (*loadIndirectString)(PCWSTR source, PWSTR out, UINT size, void** reserved);
    // Opens a folder's window with items selected.
    HRESULT (*openFolderAndSelectItems)(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                        DWORD flags);
};

// The process-wide table; the system's calls unless a test replaced them.
ShellCalls& CurrentShellCalls();
