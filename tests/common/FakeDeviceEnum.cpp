#include "common/FakeDeviceEnum.h"

#include <cstring>
#include <map>

namespace {

constexpr CLSID kSystemDeviceEnum = corvix_uuid::Parse("62BE5D10-60EB-11D0-BD3B-00A0C911CE86");

bool GuidLess(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

} // namespace

struct FakeSystemDeviceEnum::Categories {
    std::map<GUID, std::vector<FakeDevice>, bool (*)(const GUID&, const GUID&)> devices{GuidLess};
    std::map<GUID, HRESULT, bool (*)(const GUID&, const GUID&)> failures{GuidLess};
};

namespace {

class FakeCreateDevEnum final : public ICreateDevEnum {
public:
    explicit FakeCreateDevEnum(std::shared_ptr<FakeSystemDeviceEnum::Categories> categories)
        : m_categories(std::move(categories))
    {
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = (iid == IID_IUnknown || iid == __uuidof(ICreateDevEnum)) ? static_cast<ICreateDevEnum*>(this) : nullptr;
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD) override
    {
        *monikers = nullptr;
        const auto failure = m_categories->failures.find(category);
        if (failure != m_categories->failures.end()) return failure->second;
        const auto found = m_categories->devices.find(category);
        if (found == m_categories->devices.end() || found->second.empty()) return S_FALSE;
        *monikers = MakeFakeMonikers(found->second).Detach();
        return S_OK;
    }

private:
    std::shared_ptr<FakeSystemDeviceEnum::Categories> m_categories;
    volatile LONG m_refs = 0;
};

class FakeDevEnumFactory final : public IClassFactory {
public:
    explicit FakeDevEnumFactory(std::shared_ptr<FakeSystemDeviceEnum::Categories> categories)
        : m_categories(std::move(categories))
    {
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = (iid == IID_IUnknown || iid == IID_IClassFactory) ? static_cast<IClassFactory*>(this) : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // Owned by FakeSystemDeviceEnum, which revokes it before it goes.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<ICreateDevEnum> created(new FakeCreateDevEnum(m_categories));
        return created->QueryInterface(iid, object);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<FakeSystemDeviceEnum::Categories> m_categories;
};

} // namespace

FakeSystemDeviceEnum::FakeSystemDeviceEnum() : m_categories(std::make_shared<Categories>())
{
    m_factory = std::make_shared<FakeDevEnumFactory>(m_categories);
    m_registered =
        CoRegisterClassObject(kSystemDeviceEnum, m_factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
}

FakeSystemDeviceEnum::~FakeSystemDeviceEnum()
{
    if (SUCCEEDED(m_registered)) CoRevokeClassObject(m_cookie);
}

void FakeSystemDeviceEnum::SetDevices(REFCLSID category, std::vector<FakeDevice> devices)
{
    m_categories->devices[category] = std::move(devices);
}

void FakeSystemDeviceEnum::FailCategory(REFCLSID category, HRESULT failure)
{
    m_categories->failures[category] = failure;
}
