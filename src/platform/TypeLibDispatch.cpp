#include "platform/TypeLibDispatch.h"

#include <map>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"

namespace {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct TypeLibCache {
    CriticalSection lock;
    ComPtr<ITypeLib> library;
    std::map<GUID, ComPtr<ITypeInfo>, GuidLess> infos;
};

TypeLibCache& Cache()
{
    static TypeLibCache cache;
    return cache;
}

} // namespace

HRESULT GetOwnTypeInfo(REFIID iid, ITypeInfo** info)
{
    RETURN_HR_IF_NULL(E_POINTER, info);
    *info = nullptr;
    return ComBoundary([&] {
        TypeLibCache& cache = Cache();
        ScopedLock lock(cache.lock);
        const auto found = cache.infos.find(iid);
        if (found != cache.infos.end()) return found->second.CopyTo(info);
        if (!cache.library) {
            wchar_t path[MAX_PATH];
            const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
            RETURN_LAST_ERROR_IF(length == 0 || length >= MAX_PATH);
            RETURN_IF_FAILED(::LoadTypeLibEx(path, REGKIND_NONE, cache.library.Put()));
        }
        ComPtr<ITypeInfo> loaded;
        RETURN_IF_FAILED(cache.library->GetTypeInfoOfGuid(iid, loaded.Put()));
        cache.infos[iid] = loaded;
        return loaded.CopyTo(info);
    });
}
