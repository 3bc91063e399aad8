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

class FakeCreateDevEnum final : public ICreateDevEnum, device_fakes::FakeCounted {
public:
    explicit FakeCreateDevEnum(std::shared_ptr<FakeSystemDeviceEnum::Categories> categories)
        : m_categories(std::move(categories))
    {
    }
    FAKE_REFCOUNT
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        return device_fakes::QueryAs<ICreateDevEnum>(this, iid, object);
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
};

} // namespace

FakeSystemDeviceEnum::FakeSystemDeviceEnum()
    : m_categories(std::make_shared<Categories>()),
      m_registration(kSystemDeviceEnum, std::make_shared<FakeClassFactory<FakeCreateDevEnum, Categories>>(m_categories))
{
}

void FakeSystemDeviceEnum::SetDevices(REFCLSID category, std::vector<FakeDevice> devices)
{
    m_categories->devices[category] = std::move(devices);
}

void FakeSystemDeviceEnum::FailCategory(REFCLSID category, HRESULT failure)
{
    m_categories->failures[category] = failure;
}
