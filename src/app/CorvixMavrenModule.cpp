#include "app/CorvixMavrenModule.h"

#include "platform/RegistryScript.h"

HRESULT CCorvixMavrenModule::UpdateRegistryFromResource(UINT scriptId, bool doRegister)
{
    const RegistryReplacement replacements[] = {{L"APPID", kAppId}};
    return RunRegistryResource(GetModuleHandleW(nullptr), scriptId, doRegister, replacements);
}

HRESULT CCorvixMavrenModule::UpdateRegistryAppId(bool doRegister)
{
    return UpdateRegistryFromResource(kAppIdScript, doRegister);
}

HRESULT CCorvixMavrenModule::RegisterClassObjects(DWORD context, DWORD flags)
{
    return ::RegisterClassObjects(ClassObjects(), context, flags);
}

HRESULT CCorvixMavrenModule::RevokeClassObjects()
{
    return ::RevokeClassObjects(ClassObjects());
}

HRESULT CCorvixMavrenModule::RegisterServer(bool registerTypeLib, const CLSID* clsid)
{
    return ::RegisterServer(ClassObjects(), GetModuleHandleW(nullptr), registerTypeLib, clsid);
}

HRESULT CCorvixMavrenModule::UnregisterServer(bool unregisterTypeLib, const CLSID* clsid)
{
    return ::UnregisterServer(ClassObjects(), GetModuleHandleW(nullptr), unregisterTypeLib, clsid);
}

HRESULT CCorvixMavrenModule::UpdateServerRegistration(bool doRegister)
{
    const HRESULT appId = UpdateRegistryAppId(doRegister);
    const HRESULT server = doRegister ? RegisterServer(true) : UnregisterServer(true);
    return FAILED(appId) ? appId : server;
}
