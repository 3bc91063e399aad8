// The classes the program serves to automation clients, one row each:
// {&CLSID, factory-making operation, registry-update operation, categories}.
#include "app/CorvixMavrenModule.h"

#include <vector>

std::span<ComClassObjectEntry> CCorvixMavrenModule::ClassObjects()
{
    static std::vector<ComClassObjectEntry> table = {
    };
    return table;
}
