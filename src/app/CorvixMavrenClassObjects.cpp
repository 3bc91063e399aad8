// The classes the program serves to automation clients, one row each:
// {&CLSID, factory-making operation, registry-update operation, categories}.
#include "app/CorvixMavrenModule.h"

#include <vector>

#include "CorvixMavrenLib.h"
#include "app/CorvixMavrenProxy.h"
#include "platform/ClassFactory.h"

namespace {

constexpr UINT kCorvixMavrenScript = 105;

HRESULT CorvixMavrenClassObject(IUnknown** factory)
{
    *factory = &CClassFactory<CCorvixMavrenProxy>::Instance();
    (*factory)->AddRef();
    return S_OK;
}

HRESULT UpdateCorvixMavrenRegistry(bool doRegister)
{
    return CCorvixMavrenModule::UpdateRegistryFromResource(kCorvixMavrenScript, doRegister);
}

} // namespace

std::span<ComClassObjectEntry> CCorvixMavrenModule::ClassObjects()
{
    static std::vector<ComClassObjectEntry> table = {
        {&CLSID_CorvixMavren, &CorvixMavrenClassObject, &UpdateCorvixMavrenRegistry, {}},
    };
    return table;
}
