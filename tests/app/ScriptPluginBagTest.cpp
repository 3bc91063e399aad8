#include <windows.h>

#include <thread>

#include "app/CorvixScriptDllPropertyBag.h"
#include "common/Test.h"
#include "platform/BStr.h"

namespace {

CString TempXml(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    CString path;
    path.Format(L"%s%s", folder, name);
    DeleteFileW(path);
    return path;
}

bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

CString FileText(const CString& path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return CString();
    char bytes[4096] = {};
    DWORD read = 0;
    ReadFile(file, bytes, sizeof(bytes) - 1, &read, nullptr);
    CloseHandle(file);
    return CString(bytes);
}

CString Read(ICorvixScriptDllPropertyBag* bag, const wchar_t* name, HRESULT* result = nullptr)
{
    BStr value;
    const HRESULT read = bag->GetValue(BStr(name), value.Put());
    if (result) *result = read;
    return value.Get() ? CString(value.Get()) : CString();
}

TEST(ScriptPluginBag, XmlValuesWithoutFileStayInMemory)
{
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
    ASSERT_EQ(bag->Load(nullptr), S_OK);
    EXPECT_EQ(bag->SetValue(BStr(L"plugin\\window\\left"), BStr(L"12")), S_OK);
    HRESULT result = E_FAIL;
    EXPECT_EQ(Read(bag.Get(), L"plugin\\window\\left", &result), L"12");
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(Read(bag.Get(), L"plugin\\missing", &result), L"");
    EXPECT_EQ(result, S_FALSE);
}

TEST(ScriptPluginBag, XmlSavesOutsideUpdatesAndOnceAtTheOutermostEnd)
{
    const CString path = TempXml(L"corvix-bag-test.xml");
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
    bag->Load(path);
    EXPECT_FALSE(Exists(path));

    EXPECT_EQ(bag->BeginUpdate(), 1u);
    EXPECT_EQ(bag->BeginUpdate(), 2u);
    for (const wchar_t* name : {L"a", L"b", L"c"}) bag->SetValue(BStr(name), BStr(L"1"));
    EXPECT_EQ(bag->EndUpdate(), 1u);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(bag->EndUpdate(), 0u);
    ASSERT_TRUE(Exists(path));
    EXPECT_NE(FileText(path).Find(L"c=\"1\""), -1);

    // Outside an update every value is saved at once, on the root element.
    bag->SetValue(BStr(L"AlwaysRunAsAdmin"), BStr(L"1"));
    const CString text = FileText(path);
    EXPECT_NE(text.Find(L"<configuration"), -1);
    EXPECT_NE(text.Find(L"AlwaysRunAsAdmin=\"1\""), -1);
    bag.Reset();
    DeleteFileW(path);
}

// A set that fails still saves outside an update: a new bag's file is written.
TEST(ScriptPluginBag, XmlSavesOutsideUpdatesAlsoAfterAFailedSet)
{
    const CString path = TempXml(L"corvix-bag-failed-set.xml");
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
    bag->Load(path);
    EXPECT_EQ(bag->SetValue(nullptr, BStr(L"1")), E_FAIL);  // no name: no attribute to set
    ASSERT_TRUE(Exists(path));
    EXPECT_NE(FileText(path).Find(L"<configuration"), -1);
    bag.Reset();
    DeleteFileW(path);
}

// The bag serves callers in any COM state.
TEST(ScriptPluginBag, XmlAnswersFromEveryApartment)
{
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
    bag->Load(nullptr);
    const DWORD modes[] = {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED, DWORD(-1)};
    int index = 0;
    for (const DWORD mode : modes) {
        HRESULT set = E_FAIL, read = E_FAIL;
        CString value;
        std::thread caller([&] {
            const bool com = mode != DWORD(-1) && SUCCEEDED(CoInitializeEx(nullptr, mode));
            CString name;
            name.Format(L"t%d", index);
            set = bag->SetValue(BStr(name), BStr(name));
            value = Read(bag.Get(), name, &read);
            if (com) CoUninitialize();
        });
        caller.join();
        EXPECT_EQ(set, S_OK) << index;
        EXPECT_EQ(read, S_OK) << index;
        EXPECT_EQ(value, FormatString(L"t%d", index)) << index;
        ++index;
    }
}

TEST(ScriptPluginBag, RegistryMissingValuesReadEmpty)
{
    ComPtr<CCorvixScriptDllPropertyBagReg> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagReg::CreateInstance(bag), S_OK);
    ASSERT_EQ(bag->Open(L"Software\\CorvixMavrenTests\\Bag"), S_OK);
    EXPECT_EQ(bag->Open(L"Software\\CorvixMavrenTests\\Bag"), E_UNEXPECTED);
    HRESULT result = E_FAIL;
    EXPECT_EQ(Read(bag.Get(), L"never-written", &result), L"");
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(bag->SetValue(BStr(L"sub\\name"), BStr(L"v")), S_OK);
    EXPECT_EQ(Read(bag.Get(), L"sub\\name"), L"v");

    // No name is the key's default value, for reads as for writes.
    EXPECT_EQ(bag->SetValue(nullptr, BStr(L"default")), S_OK);
    BStr value;
    EXPECT_EQ(bag->GetValue(nullptr, value.Put()), S_OK);
    EXPECT_EQ(value.ToString(), L"default");
    EXPECT_EQ(Read(bag.Get(), L""), L"default");
    EXPECT_EQ(bag->GetValue(nullptr, nullptr), E_POINTER);
}

} // namespace
