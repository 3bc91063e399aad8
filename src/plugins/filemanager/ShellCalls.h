// The shell and property-system calls the file manager makes, as one table of
// function pointers. The process-wide table holds the real calls; tests put
// doubles in its rows. Calls that older systems' DLLs may not export are looked
// up by name, so the plug-in always loads; a missing one answers E_NOTIMPL.
#pragma once

#include <windows.h>

#include <propsys.h>
#include <shobjidl.h>

struct ShellCalls {
    HRESULT(WINAPI* PSGetPropertyKeyFromName)(PCWSTR name, PROPERTYKEY* key);
    HRESULT(WINAPI* SHGetPropertyStoreFromParsingName)(PCWSTR path, IBindCtx* context, GETPROPERTYSTOREFLAGS flags,
                                                       REFIID iid, void** store);
    HRESULT(WINAPI* PSFormatForDisplayAlloc)(REFPROPERTYKEY key, REFPROPVARIANT value, PROPDESC_FORMAT_FLAGS flags,
                                             PWSTR* text);
};

// The table in use; the real calls until a test replaces rows.
ShellCalls& CurrentShellCalls();
// The real calls, for a test to put back.
ShellCalls RealShellCalls();
