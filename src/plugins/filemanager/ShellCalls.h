// The shell and property-system calls the file manager makes, as one table of
// function pointers. The process-wide table holds the real calls; tests put
// doubles in its rows (the system's answers depend on what the machine has
// registered). Calls that older systems' DLLs may not export are looked up by
// name, so the plug-in always loads; a missing one answers E_NOTIMPL.
#pragma once

#include <windows.h>

#include <propsys.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

struct ShellCalls {
    // A file's properties: a key from its canonical name, the file's store, a value's display text.
    HRESULT(WINAPI* PSGetPropertyKeyFromName)(PCWSTR name, PROPERTYKEY* key);
    HRESULT(WINAPI* SHGetPropertyStoreFromParsingName)(PCWSTR path, IBindCtx* context, GETPROPERTYSTOREFLAGS flags,
                                                       REFIID iid, void** store);
    HRESULT(WINAPI* PSFormatForDisplayAlloc)(REFPROPERTYKEY key, REFPROPVARIANT value, PROPDESC_FORMAT_FLAGS flags,
                                             PWSTR* text);
    // The programs registered for a file type (".mp4").
    HRESULT(WINAPI* assocEnumHandlers)(PCWSTR extension, ASSOC_FILTER filter, IEnumAssocHandlers** handlers);
    // A file type's default program: its display name or its executable.
    HRESULT(WINAPI* assocQueryString)(ASSOCF flags, ASSOCSTR what, LPCWSTR type, LPCWSTR extra, LPWSTR out,
                                      DWORD* size);
    // Resolves an "@..." location into the text it names.
    HRESULT(WINAPI* loadIndirectString)(PCWSTR source, PWSTR out, UINT size, void** reserved);
    // Opens a folder's window with items selected.
    HRESULT(WINAPI* openFolderAndSelectItems)(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items,
                                              DWORD flags);
};

// The table in use; the real calls until a test replaces rows.
ShellCalls& CurrentShellCalls();
// The real calls, for a test to put back.
ShellCalls RealShellCalls();
