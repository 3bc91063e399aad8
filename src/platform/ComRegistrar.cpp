#include "platform/ComRegistrar.h"

#include <comcat.h>

#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "platform/String.h"

HRESULT GetModulePath(HMODULE module, wchar_t* path, DWORD capacity)
{
    RETURN_HR_IF(E_INVALIDARG, !path || capacity == 0);
    const DWORD length = GetModuleFileNameW(module, path, capacity);
    RETURN_LAST_ERROR_IF(length == 0);
    RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), length >= capacity);
    return S_OK;
}

namespace {

HRESULT UpdateCategories(const ComClassObjectEntry& entry, bool doRegister)
{
    if (entry.categories.empty()) return S_OK;
    ComPtr<ICatRegister> categories;
    RETURN_IF_FAILED(categories.CreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER));
    CATID* ids = const_cast<CATID*>(entry.categories.data());
    const ULONG count = ULONG(entry.categories.size());
    return doRegister ? categories->RegisterClassImplCategories(*entry.clsid, count, ids)
                      : categories->UnRegisterClassImplCategories(*entry.clsid, count, ids);
}

bool Selected(const ComClassObjectEntry& entry, const CLSID* clsid) { return !clsid || *clsid == *entry.clsid; }

HRESULT ModuleTypeLib(HMODULE module, REGKIND kind, ComPtr<ITypeLib>& typeLib)
{
    wchar_t path[MAX_PATH * 2] = {};
    RETURN_IF_FAILED(GetModulePath(module, path, DWORD(std::size(path))));
    return LoadTypeLibEx(path, kind, typeLib.Put());
}

} // namespace

HRESULT RegisterClassObjects(std::span<ComClassObjectEntry> table, DWORD context, DWORD flags)
{
    HRESULT result = S_FALSE;
    for (ComClassObjectEntry& entry : table) {
        if (!entry.getClassObject) continue;
        ComPtr<IUnknown> factory;
        RETURN_IF_FAILED(entry.getClassObject(factory.Put()));
        RETURN_IF_FAILED(CoRegisterClassObject(*entry.clsid, factory.Get(), context, flags, &entry.cookie));
        result = S_OK;
    }
    return result;
}

HRESULT RevokeClassObjects(std::span<ComClassObjectEntry> table)
{
    for (ComClassObjectEntry& entry : table) {
        if (!entry.cookie) continue;
        RETURN_IF_FAILED(CoRevokeClassObject(entry.cookie));
        entry.cookie = 0;
    }
    return S_OK;
}

HRESULT RegisterServer(std::span<ComClassObjectEntry> table, HMODULE typeLibModule, bool registerTypeLib,
                       const CLSID* clsid)
{
    for (const ComClassObjectEntry& entry : table) {
        if (!Selected(entry, clsid)) continue;
        if (entry.updateRegistry) RETURN_IF_FAILED(entry.updateRegistry(true));
        RETURN_IF_FAILED(UpdateCategories(entry, true));
    }
    if (!registerTypeLib) return S_OK;
    ComPtr<ITypeLib> typeLib;
    return ModuleTypeLib(typeLibModule, REGKIND_REGISTER, typeLib);
}

HRESULT UnregisterServer(std::span<ComClassObjectEntry> table, HMODULE typeLibModule, bool unregisterTypeLib,
                         const CLSID* clsid)
{
    for (const ComClassObjectEntry& entry : table) {
        if (!Selected(entry, clsid)) continue;
        RETURN_IF_FAILED(UpdateCategories(entry, false));
        if (entry.updateRegistry) RETURN_IF_FAILED(entry.updateRegistry(false));
    }
    if (!unregisterTypeLib) return S_OK;
    ComPtr<ITypeLib> typeLib;
    RETURN_IF_FAILED(ModuleTypeLib(typeLibModule, REGKIND_NONE, typeLib));
    TLIBATTR* attributes = nullptr;
    RETURN_IF_FAILED(typeLib->GetLibAttr(&attributes));
    const HRESULT result = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                             attributes->lcid, attributes->syskind);
    typeLib->ReleaseTLibAttr(attributes);
    return result;
}
