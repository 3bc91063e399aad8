// A COM server's table of class objects: offered to clients while it runs, and
// its registry scripts, categories and type library for /RegServer and /UnregServer.
#pragma once

#include <windows.h>

#include <span>

// The full path of a module (the DLL or program that serves the classes).
HRESULT GetModulePath(HMODULE module, wchar_t* path, DWORD capacity);

// One creatable class of a server.
struct ComClassObjectEntry {
    const CLSID* clsid;
    // Makes the class factory; null for a class without a class object.
    HRESULT (*getClassObject)(IUnknown** factory);
    // Runs the class's registry script (RunRegistryResource) for registering or removing.
    HRESULT (*updateRegistry)(bool doRegister);
    // Implemented component categories.
    std::span<const GUID> categories;
    // CoRegisterClassObject's cookie; 0 while not registered.
    DWORD cookie = 0;
};

// Offers every entry's class factory to clients with these context and flags;
// stops at the first failure. S_FALSE for an empty table.
HRESULT RegisterClassObjects(std::span<ComClassObjectEntry> table, DWORD context, DWORD flags);
// Withdraws every registered factory in table order; stops at the first failure.
HRESULT RevokeClassObjects(std::span<ComClassObjectEntry> table);
// Each entry's registry script and categories (only the entry of 'clsid' when given),
// then the type library in typeLibModule's resources when registerTypeLib is set.
// Stops at the first failure.
HRESULT RegisterServer(std::span<ComClassObjectEntry> table, HMODULE typeLibModule, bool registerTypeLib,
                       const CLSID* clsid = nullptr);
// The reverse: categories, then the registry scripts, then the type library.
HRESULT UnregisterServer(std::span<ComClassObjectEntry> table, HMODULE typeLibModule, bool unregisterTypeLib,
                         const CLSID* clsid = nullptr);
