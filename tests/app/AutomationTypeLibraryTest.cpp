// The type library the program carries in its resources, and IDispatch served
// from it: a late-bound call reaches the same v-table entry an early-bound one does.
#include "CorvixMavrenLib.h"

#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "common/Test.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/TypeLibDispatch.h"
#include "platform/Variant.h"

namespace {

TEST(AutomationTypeLibrary, HoldsItsIdentityAndSevenInfosInOrder)
{
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(GetOwnTypeInfo(IID_ICorvixMavren, info.Put()), S_OK);
    ComPtr<ITypeLib> library;
    UINT index = 0;
    ASSERT_EQ(info->GetContainingTypeLib(library.Put(), &index), S_OK);
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, LIBID_CorvixMavrenLib);
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    EXPECT_EQ(attributes->lcid, LCID(0x409));
    EXPECT_EQ(attributes->syskind, SYS_WIN32);
    library->ReleaseTLibAttr(attributes);

    std::vector<CString> names;
    for (UINT at = 0; at < library->GetTypeInfoCount(); ++at) {
        BStr name;
        library->GetDocumentation(INT(at), name.Put(), nullptr, nullptr, nullptr);
        names.push_back(name.ToString());
    }
    EXPECT_EQ(names, (std::vector<CString>{L"ICorvixMavrenVideoItem", L"ICorvixMavrenScriptDllContext", L"INT_PTR",
                                           L"_ICorvixMavrenEvents", L"CorvixMavren", L"ICorvixMavren",
                                           L"ICorvixMavrenHostContext"}));
}

// Counts what reaches the property read, whichever way it is called.
class CountingProxy : public CCorvixMavrenProxy {
public:
    HRESULT OnGetProperty(BSTR name, BSTR* value) override
    {
        ++reads;
        return CCorvixMavrenProxy::OnGetProperty(name, value);
    }
    int reads = 0;
};

TEST(AutomationTypeLibrary, LateBoundPropertyAndVtableSlotSevenReachOneMethod)
{
    CountingProxy proxy;
    proxy.m_registryKey = L"Software\\Somewhere";
    IDispatch* dispatch = static_cast<ICorvixMavren*>(&proxy);

    LPOLESTR name = const_cast<LPOLESTR>(L"Property");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, 5);

    Variant argument(L"registrykey");
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    Variant result;
    ASSERT_EQ(dispatch->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &parameters, result.Put(),
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.ToString(), CString(L"Software\\Somewhere"));
    EXPECT_EQ(proxy.reads, 1);

    // The first member's v-table entry, called as an early-bound client does.
    using Slot = HRESULT(STDMETHODCALLTYPE*)(ICorvixMavren*, BSTR, BSTR*);
    ICorvixMavren* object = &proxy;
    Slot slot = (*reinterpret_cast<Slot**>(object))[7];
    BStr value;
    ASSERT_EQ(slot(object, BStr(L"registrykey"), value.Put()), S_OK);
    EXPECT_EQ(value.ToString(), CString(L"Software\\Somewhere"));
    EXPECT_EQ(proxy.reads, 2);

    // A late-bound write lands in the same option.
    Variant written(L"-");
    DISPID named = DISPID_PROPERTYPUT;
    VARIANT putArguments[2] = {written, argument};  // the last declared first
    DISPPARAMS put{putArguments, &named, 2, 1};
    EXPECT_EQ(dispatch->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(proxy.m_registryKey, CString(L"-"));

    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0, info.Put()), DISP_E_BADINDEX);
}

} // namespace
