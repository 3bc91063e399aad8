#include "common/Test.h"

#include <vector>

#include "platform/ClassFactory.h"
#include "platform/ComPtr.h"
#include "platform/ComRegistrar.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

struct ITestServed : public IUnknown {
    virtual int STDMETHODCALLTYPE Answer() = 0;
};
CORVIX_DECLARE_UUID(ITestServed, "3F0C6B52-9D61-4E83-8F0A-6B7E2D4C1A90")

namespace {

constexpr CLSID kServedClass = corvix_uuid::Parse("B7D2E4A1-5C3F-4E6B-9A80-1F2E3D4C5B6A");

class CTestServed : public CUnknown, public ITestServed {
public:
    CTestServed() : CUnknown(L"test served", nullptr) {}
    CORVIX_DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(ITestServed)) return GetInterface(static_cast<ITestServed*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    int STDMETHODCALLTYPE Answer() override { return 42; }

    static HRESULT CreateInstance(IUnknown*, REFIID iid, void** object)
    {
        auto* created = new CTestServed;
        created->NonDelegatingAddRef();
        const HRESULT hr = created->NonDelegatingQueryInterface(iid, object);
        created->NonDelegatingRelease();
        return hr;
    }
};

TEST(ComServer, ClassFactoryServesItsClassThroughCoCreateInstance)
{
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kServedClass, &CClassFactory<CTestServed>::Instance(), CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    ComPtr<ITestServed> served;
    EXPECT_EQ(served.CreateInstance(kServedClass, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->Answer(), 42);

    // An aggregating caller may only ask for IUnknown.
    ComPtr<ITestServed> aggregated;
    EXPECT_EQ(CClassFactory<CTestServed>::Instance().CreateInstance(served.Get(), __uuidof(ITestServed),
                                                                    aggregated.PutVoid()),
              CLASS_E_NOAGGREGATION);
    const LONG locks = ComModuleLocks::Get();
    CClassFactory<CTestServed>::Instance().LockServer(TRUE);
    EXPECT_EQ(ComModuleLocks::Get(), locks + 1);
    CClassFactory<CTestServed>::Instance().LockServer(FALSE);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

HRESULT ServedFactory(IUnknown** factory)
{
    *factory = &CClassFactory<CTestServed>::Instance();
    (*factory)->AddRef();
    return S_OK;
}

HRESULT NoFactory(IUnknown**) { return E_ACCESSDENIED; }

std::vector<CString> g_updates;
HRESULT RecordUpdate(bool doRegister) { g_updates.push_back(doRegister ? L"register" : L"unregister"); return S_OK; }
HRESULT FailUpdate(bool) { g_updates.push_back(L"fail"); return E_ACCESSDENIED; }

constexpr CLSID kOtherClass = corvix_uuid::Parse("B7D2E4A1-5C3F-4E6B-9A80-1F2E3D4C5B6B");

TEST(ComServer, ClassObjectTableOffersFactoriesUntilRevoked)
{
    EXPECT_EQ(RegisterClassObjects({}, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_FALSE);

    ComClassObjectEntry table[] = {{&kServedClass, ServedFactory, nullptr, {}}};
    ASSERT_EQ(RegisterClassObjects(table, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_OK);
    EXPECT_NE(table[0].cookie, 0u);
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(CoGetClassObject(kServedClass, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
              S_OK);
    factory.Reset();
    EXPECT_EQ(RevokeClassObjects(table), S_OK);
    EXPECT_EQ(table[0].cookie, 0u);
    EXPECT_NE(CoGetClassObject(kServedClass, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, factory.PutVoid()),
              S_OK);

    // The first failure ends the walk: later entries are not offered.
    ComClassObjectEntry failing[] = {{&kOtherClass, NoFactory, nullptr, {}}, {&kServedClass, ServedFactory, nullptr, {}}};
    EXPECT_EQ(RegisterClassObjects(failing, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), E_ACCESSDENIED);
    EXPECT_EQ(failing[1].cookie, 0u);
}

TEST(ComServer, ServerRegistrationRunsEachScriptAndStopsAtTheFirstFailure)
{
    ComClassObjectEntry table[] = {{&kOtherClass, nullptr, RecordUpdate, {}},
                                   {&kServedClass, nullptr, FailUpdate, {}},
                                   {&kOtherClass, nullptr, RecordUpdate, {}}};
    g_updates.clear();
    EXPECT_EQ(RegisterServer(table, nullptr, false), E_ACCESSDENIED);
    EXPECT_EQ(g_updates, (std::vector<CString>{L"register", L"fail"}));

    g_updates.clear();
    EXPECT_EQ(UnregisterServer(table, nullptr, false, &kOtherClass), S_OK);
    EXPECT_EQ(g_updates, (std::vector<CString>{L"unregister", L"unregister"}));

    // A module without a type library fails its registration.
    g_updates.clear();
    EXPECT_TRUE(FAILED(RegisterServer(table, GetModuleHandleW(nullptr), true, &kOtherClass)));
}

} // namespace
