// Registering the automation server writes its class with both ProgIDs, its
// type library and a quoted server path, names no key for the video item class,
// and unregistering removes all of it. Machine-wide keys: the test holds the
// registration lock that every registering test takes.
#include "common/Test.h"

#include "app/CorvixMavrenModule.h"
#include "common/RegistryText.h"

namespace {

bool KeyExists(const wchar_t* key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

constexpr wchar_t kClassKey[] = L"CLSID\\{E76B247F-F269-472A-882A-2E3DB8E7E904}";

TEST(AutomationRegistration, ClassProgIdsAndTypeLibraryComeAndGo)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    ASSERT_EQ(CCorvixMavrenModule::RegisterServer(), S_OK);

    EXPECT_EQ(ReadClassesRoot(kClassKey), CString(L"CorvixMavren Class"));
    EXPECT_EQ(ReadClassesRoot(CString(kClassKey) + L"\\LocalServer32"), CString(L"\"") + program + L"\"");
    EXPECT_EQ(ReadClassesRoot(CString(kClassKey) + L"\\ProgID"), CString(L"CorvixMavren.CorvixMavren.1"));
    EXPECT_EQ(ReadClassesRoot(CString(kClassKey) + L"\\VersionIndependentProgID"),
              CString(L"CorvixMavren.CorvixMavren"));
    EXPECT_EQ(ReadClassesRoot(CString(kClassKey) + L"\\TypeLib"), CString(L"{447D4AB1-DBD1-4C73-B136-39004E31C0E5}"));
    EXPECT_TRUE(KeyExists(CString(kClassKey) + L"\\Programmable"));
    EXPECT_EQ(ReadClassesRoot(L"CorvixMavren.CorvixMavren\\CurVer"), CString(L"CorvixMavren.CorvixMavren.1"));
    EXPECT_EQ(ReadClassesRoot(L"CorvixMavren.CorvixMavren.1\\CLSID"),
              CString(L"{E76B247F-F269-472A-882A-2E3DB8E7E904}"));
    EXPECT_TRUE(KeyExists(L"TypeLib\\{447D4AB1-DBD1-4C73-B136-39004E31C0E5}\\1.0"));
    // The client's call-back interfaces cross processes through the type library.
    EXPECT_EQ(ReadClassesRoot(L"Interface\\{4B27EEFA-FDF5-4150-A9DC-EF9FFB94F347}\\ProxyStubClsid32"),
              CString(L"{00020424-0000-0000-C000-000000000046}"));
    EXPECT_FALSE(KeyExists(L"CLSID\\{EC38F8D5-2163-4755-A5F1-C4CDBB1B2C1C}"));
    EXPECT_FALSE(KeyExists(L"CorvixMavren.CorvixMavrenVi.1"));

    ASSERT_EQ(CCorvixMavrenModule::UnregisterServer(), S_OK);
    for (const wchar_t* key : {kClassKey, L"CorvixMavren.CorvixMavren", L"CorvixMavren.CorvixMavren.1",
                               L"Interface\\{4B27EEFA-FDF5-4150-A9DC-EF9FFB94F347}",
                               L"TypeLib\\{447D4AB1-DBD1-4C73-B136-39004E31C0E5}\\1.0"})
        EXPECT_FALSE(KeyExists(key)) << key;
}

} // namespace
