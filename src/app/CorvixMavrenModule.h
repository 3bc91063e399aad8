// CCorvixMavrenModule: the program as a COM local server: its AppID, the table of
// classes it serves, their registration with COM while it runs and in the
// registry for /RegServer and /UnregServer (machine-wide).
#pragma once

#include <windows.h>

#include <span>

#include "platform/ComRegistrar.h"

class CCorvixMavrenModule {
public:
    static constexpr const wchar_t* kAppId = L"{FED12A37-04E5-412A-9C05-1F9DE59F598E}";
    static constexpr UINT kAppIdScript = 103;

    // The served classes (CorvixMavrenClassObjects.cpp).
    static std::span<ComClassObjectEntry> ClassObjects();

    // The AppID script (REGISTRY resource 103) with "APPID" replaced.
    static HRESULT UpdateRegistryAppId(bool doRegister);
    // Runs a REGISTRY script of the program with "APPID" (and "MODULE") replaced;
    // a class's registry-update operation calls it with its own script id.
    static HRESULT UpdateRegistryFromResource(UINT scriptId, bool doRegister);

    static HRESULT RegisterClassObjects(DWORD context, DWORD flags);
    static HRESULT RevokeClassObjects();
    static HRESULT RegisterServer(bool registerTypeLib = true, const CLSID* clsid = nullptr);
    static HRESULT UnregisterServer(bool unregisterTypeLib = true, const CLSID* clsid = nullptr);
    // What /RegServer and /UnregServer do: the AppID script, then the classes and
    // the type library whatever the script answered. The first failure.
    static HRESULT UpdateServerRegistration(bool doRegister);
};
