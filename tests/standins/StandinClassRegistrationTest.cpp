#include "common/Test.h"

#include "common/RegistryText.h"
#include "platform/ComUuid.h"
#include "standins/StandinClassRegistration.h"

namespace {

constexpr CLSID kServedClass = corvix_uuid::Parse("B7D2E4A1-5C3F-4E6B-9A80-1F2E3D4C5B6A");

TEST(StandinClassRegistration, WritesAndRemovesTheClassKeys)
{
    const ComClassRegistration classes[] = {{&kServedClass, L"Test served class", L"Both"}};
    const wchar_t* classKey = L"CLSID\\{B7D2E4A1-5C3F-4E6B-9A80-1F2E3D4C5B6A}";
    const wchar_t* inprocKey = L"CLSID\\{B7D2E4A1-5C3F-4E6B-9A80-1F2E3D4C5B6A}\\InprocServer32";

    ASSERT_EQ(RegisterComClasses(classes, 1, L"InprocServer32", L"C:\\test\\served.dll"), S_OK);
    EXPECT_EQ(ReadClassesRoot(classKey, nullptr), CString(L"Test served class"));
    EXPECT_EQ(ReadClassesRoot(inprocKey, nullptr), CString(L"C:\\test\\served.dll"));
    EXPECT_EQ(ReadClassesRoot(inprocKey, L"ThreadingModel"), CString(L"Both"));

    // A local server's entry carries no threading model.
    const ComClassRegistration local[] = {{&kServedClass, L"Test served class", nullptr}};
    ASSERT_EQ(RegisterComClasses(local, 1, L"LocalServer32", L"C:\\test\\served.exe"), S_OK);
    EXPECT_EQ(ReadClassesRoot(L"CLSID\\{B7D2E4A1-5C3F-4E6B-9A80-1F2E3D4C5B6A}\\LocalServer32", nullptr),
              CString(L"C:\\test\\served.exe"));

    EXPECT_EQ(UnregisterComClasses(classes, 1), S_OK);
    EXPECT_EQ(ReadClassesRoot(classKey, nullptr), CString(L"<missing>"));
    EXPECT_EQ(UnregisterComClasses(classes, 1), S_OK);  // gone already: no failure
}

} // namespace
