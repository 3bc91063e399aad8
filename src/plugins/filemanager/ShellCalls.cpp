#include "plugins/filemanager/ShellCalls.h"

namespace {

// Looks a call up in a system DLL once; missing, the fallback answers.
template <class Function> Function Resolve(const wchar_t* module, const char* name, Function fallback)
{
    HMODULE library = GetModuleHandleW(module);
    if (!library) library = LoadLibraryExW(module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const FARPROC found = library ? GetProcAddress(library, name) : nullptr;
    return found ? reinterpret_cast<Function>(reinterpret_cast<void*>(found)) : fallback;
}

HRESULT WINAPI MissingKeyFromName(PCWSTR, PROPERTYKEY*) { return E_NOTIMPL; }
HRESULT WINAPI MissingStore(PCWSTR, IBindCtx*, GETPROPERTYSTOREFLAGS, REFIID, void** store)
{
    if (store) *store = nullptr;
    return E_NOTIMPL;
}
HRESULT WINAPI MissingFormat(REFPROPERTYKEY, REFPROPVARIANT, PROPDESC_FORMAT_FLAGS, PWSTR* text)
{
    if (text) *text = nullptr;
    return E_NOTIMPL;
}

} // namespace

ShellCalls RealShellCalls()
{
    static const ShellCalls real{
        Resolve(L"propsys.dll", "PSGetPropertyKeyFromName", &MissingKeyFromName),
        Resolve(L"shell32.dll", "SHGetPropertyStoreFromParsingName", &MissingStore),
        Resolve(L"propsys.dll", "PSFormatForDisplayAlloc", &MissingFormat),
        &SHAssocEnumHandlers,
        &AssocQueryStringW,
        &SHLoadIndirectString,
        &SHOpenFolderAndSelectItems,
    };
    return real;
}

ShellCalls& CurrentShellCalls()
{
    static ShellCalls current = RealShellCalls();
    return current;
}
