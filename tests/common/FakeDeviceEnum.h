// A test double of the system device enumerator (CLSID_SystemDeviceEnum),
// registered with CoRegisterClassObject on the test's thread while the object
// lives: CreateClassEnumerator lists each category's scripted devices
// (standins/DeviceFakes.h), S_FALSE and no enumerator for an empty category, or a
// scripted failure.
#pragma once

#include <objbase.h>

#include <memory>
#include <vector>

#include "common/FakeClassObject.h"
#include "standins/DeviceFakes.h"

class FakeSystemDeviceEnum {
public:
    FakeSystemDeviceEnum();
    FakeSystemDeviceEnum(const FakeSystemDeviceEnum&) = delete;
    FakeSystemDeviceEnum& operator=(const FakeSystemDeviceEnum&) = delete;

    HRESULT Registration() const { return m_registration.Result(); }
    // A category without devices answers S_FALSE and no enumerator.
    void SetDevices(REFCLSID category, std::vector<FakeDevice> devices);
    // CreateClassEnumerator fails for the category.
    void FailCategory(REFCLSID category, HRESULT failure);

    // Fake device objects alive now.
    static LONG LiveObjects() { return device_fakes::LiveObjects(); }

    struct Categories;

private:
    std::shared_ptr<Categories> m_categories;
    ClassRegistration m_registration;
};
