#include "common/Test.h"

#include "platform/Handles.h"
#include "platform/RegistryScript.h"

namespace {

constexpr const wchar_t* kRoot = L"Software\\CorvixRegistryScriptTest";

CString Read(const wchar_t* subKey, const wchar_t* valueName = nullptr)
{
    const CString path = CString(kRoot) + (subKey && *subKey ? CString(L"\\") + subKey : CString());
    union {
        wchar_t text[MAX_PATH];
        DWORD number;
    } value{};
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, path, valueName, RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, &value, &size) !=
        ERROR_SUCCESS)
        return L"<missing>";
    if (type == REG_DWORD) return FormatString(L"dword %u", unsigned(value.number));
    return value.text;
}

bool Exists(const wchar_t* subKey)
{
    UniqueRegKey key;
    const CString path = CString(kRoot) + L"\\" + subKey;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

class RegistryScript : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kRoot), RegDeleteKeyW(HKEY_CURRENT_USER, kRoot); }
};

const RegistryReplacement kReplacements[] = {{L"APPID", L"{FED12A37-04E5-412A-9C05-1F9DE59F598E}"},
                                             {L"MODULE", L"C:\\Program Files\\studio.exe"}};

const wchar_t* const kScript = LR"(
HKCU
{
    NoRemove Software
    {
        NoRemove CorvixRegistryScriptTest
        {
            Prog.Id.1 = s 'Class ''One'''
            {
                CLSID = s '{E76B247F-F269-472A-882A-2E3DB8E7E904}'
            }
            ForceRemove {E76B247F-F269-472A-882A-2E3DB8E7E904} = s 'Served class'
            {
                ForceRemove 'Programmable'
                LocalServer32 = s '%MODULE%'
                val AppID = s '%APPID%'
                val Flags = d '0x10'
                Percent = s '100%%'
            }
            Delete Obsolete
        }
    }
}
)";

TEST_F(RegistryScript, RegistersKeysValuesAndReplacementsThenRemovesWhatItWrote)
{
    // What a ForceRemove key held before is gone; a Delete key goes on registration.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\CorvixRegistryScriptTest\\{E76B247F-F269-472A-882A-2E3DB8E7E904}\\Stale",
                    nullptr, REG_SZ, L"x", 4);
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\CorvixRegistryScriptTest\\Obsolete", nullptr, REG_SZ, L"x", 4);
    ASSERT_EQ(RunRegistryScript(kScript, true, kReplacements), S_OK);

    const wchar_t* server = L"{E76B247F-F269-472A-882A-2E3DB8E7E904}";
    EXPECT_EQ(Read(L"Prog.Id.1"), CString(L"Class 'One'"));
    EXPECT_EQ(Read(L"Prog.Id.1\\CLSID"), CString(L"{E76B247F-F269-472A-882A-2E3DB8E7E904}"));
    EXPECT_EQ(Read(server), CString(L"Served class"));
    EXPECT_EQ(Read(FormatString(L"%s\\LocalServer32", server)), CString(L"C:\\Program Files\\studio.exe"));
    EXPECT_EQ(Read(server, L"AppID"), CString(L"{FED12A37-04E5-412A-9C05-1F9DE59F598E}"));
    EXPECT_EQ(Read(server, L"Flags"), CString(L"dword 16"));
    EXPECT_EQ(Read(FormatString(L"%s\\Percent", server)), CString(L"100%"));
    EXPECT_TRUE(Exists(FormatString(L"%s\\Programmable", server)));
    EXPECT_FALSE(Exists(FormatString(L"%s\\Stale", server)));
    EXPECT_FALSE(Exists(L"Obsolete"));

    // A key that holds a subkey the script does not name stays on removal.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\CorvixRegistryScriptTest\\Prog.Id.1\\Foreign", nullptr, REG_SZ,
                    L"x", 4);
    ASSERT_EQ(RunRegistryScript(kScript, false, kReplacements), S_OK);
    EXPECT_FALSE(Exists(server));
    EXPECT_TRUE(Exists(L"Prog.Id.1\\Foreign"));
    EXPECT_FALSE(Exists(L"Prog.Id.1\\CLSID"));
    UniqueRegKey root;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, root.Put()), ERROR_SUCCESS) << "NoRemove";
    // Removing again finds nothing to remove.
    EXPECT_EQ(RunRegistryScript(kScript, false, kReplacements), S_OK);
}

TEST_F(RegistryScript, AScriptThatDoesNotParseChangesNothing)
{
    struct Case {
        const wchar_t* what;
        const wchar_t* script;
    };
    const Case cases[] = {
        {L"unknown replacement", LR"(HKCU { Software { CorvixRegistryScriptTest { A = s '%NOPE%' } } })"},
        {L"missing brace", LR"(HKCU { Software { CorvixRegistryScriptTest { A = s 'x' } })"},
        {L"open quote", LR"(HKCU { Software { CorvixRegistryScriptTest { A = s 'x } } })"},
        {L"unknown type", LR"(HKCU { Software { CorvixRegistryScriptTest { A = q 'x' } } })"},
        {L"unknown root", LR"(HKXX { Software { CorvixRegistryScriptTest { A = s 'x' } } })"},
        {L"value without data", LR"(HKCU { Software { CorvixRegistryScriptTest { val A } } })"},
    };
    for (const Case& c : cases) {
        // A first, valid root is not written either.
        const CString script = CString(LR"(HKCU { Software { CorvixRegistryScriptTest { B = s 'y' } } } )") + c.script;
        EXPECT_EQ(RunRegistryScript(script, true, kReplacements), DISP_E_EXCEPTION) << c.what;
        EXPECT_FALSE(Exists(L"A")) << c.what;
        EXPECT_FALSE(Exists(L"B")) << c.what;
    }
}

TEST_F(RegistryScript, ResourceScriptGetsTheModulePath)
{
    ASSERT_EQ(RunRegistryResource(GetModuleHandleW(nullptr), 300, true, kReplacements), S_OK);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_EQ(Read(L"Server"), CString(path));
    EXPECT_EQ(Read(L"Server", L"AppID"), CString(L"{FED12A37-04E5-412A-9C05-1F9DE59F598E}"));
    EXPECT_EQ(RunRegistryResource(GetModuleHandleW(nullptr), 301, true, kReplacements),
              HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
}

} // namespace
