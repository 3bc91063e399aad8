#include "common/Test.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "plugins/filemanager/RegistryCommands.h"
#include "PluginCalls.h"

namespace {

class RegistryCommands : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
        DeleteRegistryTree(HKEY_CURRENT_USER, L"Software\\CorvixFileManagerTest");
        DeleteRegistryTree(HKEY_LOCAL_MACHINE, L"Software\\CorvixFileManagerTest");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, nullptr, L"CorvixFileManagerLevel");
        FileManagerPlugin::DeleteInstance();
    }
    static void Write(HKEY root, const wchar_t* subKey, const wchar_t* value, const wchar_t* text)
    {
        RegSetKeyValueW(root, subKey, value, REG_SZ, text, DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    static CString SettingsRead(const wchar_t* path)
    {
        BStr text;
        const HRESULT result = RegistryGetValue(BStr(path), text.Put());
        return FAILED(result) ? FormatString(L"result:%u", unsigned(result)) : text.ToString();
    }
};

TEST_F(RegistryCommands, ValuePathsResolveByTheirExactRootName)
{
    const CString hkcu = L"Software\\CorvixFileManagerTest";
    Write(HKEY_CURRENT_USER, hkcu, L"Level", L"deep");
    Write(HKEY_CURRENT_USER, nullptr, L"CorvixFileManagerLevel", L"top");
    Write(HKEY_LOCAL_MACHINE, hkcu, nullptr, L"default");
    Write(HKEY_CURRENT_USER, kPluginKey, L"Level", L"plain");
    Write(HKEY_CURRENT_USER, kPluginKey, L"Audio\\Level", L"whole name");
    Write(HKEY_CURRENT_USER, kPluginKey, L"hkey_current_user\\Level", L"wrong case");
    const struct {
        const wchar_t* path;
        const wchar_t* text;
    } rows[] = {
        {L"HKEY_CURRENT_USER\\Software\\CorvixFileManagerTest\\Level", L"deep"},
        {L"HKEY_CURRENT_USER\\CorvixFileManagerLevel", L"top"},
        {L"HKEY_LOCAL_MACHINE\\Software\\CorvixFileManagerTest\\", L"default"},
        {L"Level", L"plain"},
        {L"Audio\\Level", L"whole name"},
        {L"hkey_current_user\\Level", L"wrong case"},
        {L"HKCU\\Level", L"result:2147500037"},
        {L"Missing", L"result:2147500037"},
    };
    for (const auto& row : rows) EXPECT_EQ(SettingsRead(row.path), row.text) << row.path;
}

TEST_F(RegistryCommands, KeysAndValuesAreCreatedBelowThePluginKey)
{
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.CreateKey", {L"HKEY_LOCAL_MACHINE\\Example"}), L"result:0");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Tessaly\\Dorvel\\HKEY_LOCAL_MACHINE\\Example", 0,
                            KEY_READ | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // A missing key is made; the text keeps its terminating null.
    EXPECT_EQ(RegistrySetValue(BStr(L"HKEY_CURRENT_USER\\Software\\CorvixFileManagerTest\\New\\Name"), BStr(L"v")), S_OK);
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, L"Software\\CorvixFileManagerTest\\New", L"Name"), L"v");
    EXPECT_EQ(RegistrySetValue(nullptr, BStr(L"v")), E_INVALIDARG);
    EXPECT_EQ(RegistryCreateKey(nullptr), E_INVALIDARG);
}

TEST_F(RegistryCommands, ValuesAreReadWholeAsText)
{
    const CString longText(L'x', 700);  // 1402 bytes
    Write(HKEY_CURRENT_USER, kPluginKey, L"Long", longText);
    const DWORD number = 0x00620061;  // "ab" as two UTF-16 units
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey, L"Number", REG_DWORD, &number, sizeof(number));
    EXPECT_EQ(SettingsRead(L"Long"), longText);
    EXPECT_EQ(SettingsRead(L"Number"), L"ab");
}

TEST_F(RegistryCommands, PageVerbsServeRootedPathsOnlyInsideThePluginKey)
{
    const struct {
        const wchar_t* verb;
        std::vector<const wchar_t*> arguments;
        const wchar_t* reply;
    } rows[] = {
        {L"SetValue", {L"Level", L"5"}, L"result:0"},
        {L"GetValue", {L"Level"}, L"5"},
        {L"SetValue", {L"HKEY_CURRENT_USER\\software\\tessaly\\dorvel\\Inner\\Level", L"6"}, L"result:0"},
        {L"GetValue", {L"HKEY_CURRENT_USER\\SOFTWARE\\Tessaly\\Dorvel\\Inner\\Level"}, L"6"},
        {L"SetValue", {L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\x", L"evil"},
         L"result:2147942405"},
        {L"SetValue", {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly\\Dorvel\\Level", L"1"}, L"result:2147942405"},
        {L"SetValue", {L"HKEY_CURRENT_USER\\SOFTWARE\\Tessaly\\DorvelX\\Level", L"1"}, L"result:2147942405"},
        {L"GetValue", {L"HKEY_CURRENT_USER\\CorvixFileManagerLevel"}, L"result:2147942405"},
        {L"GetValue", {L"Missing"}, L"result:2147500037"},
        {L"GetValue", {}, L"result:2147614734"},
        {L"SetValue", {L"Level"}, L"result:2147614734"},
        {L"CreateKey", {L"a", L"b"}, L"result:2147614734"},
        {L"Nope", {}, L"result:2147614723"},
        {L"getValue", {L"Level"}, L"result:2147614723"},
    };
    Write(HKEY_CURRENT_USER, nullptr, L"CorvixFileManagerLevel", L"top");
    for (const auto& row : rows)
        EXPECT_EQ(CallPlugin(CString(L"corvix.FileManager.") + row.verb, row.arguments), row.reply) << row.verb;
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"x"),
              L"(missing)");
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, kPluginKey, L"Level"), L"(missing)");
}

TEST_F(RegistryCommands, PagesCannotWriteThePluginsOwnSettings)
{
    for (const wchar_t* path : {L"FILEMANAGERAPPS", L"filemanagerext", L"FileManagerKey", L"mymedialocation",
                                L"HKEY_CURRENT_USER\\SOFTWARE\\Tessaly\\Dorvel\\FILEMANAGERAPPS",
                                L"HKEY_CURRENT_USER\\software\\tessaly\\dorvel\\\\filemanagerapps"}) {
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.SetValue", {path, L"cmd.exe"}), L"result:2147942405") << path;
    }
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"filemanagerapps"), L"(missing)");
    // Reading them, and writing a value of that name in a key below, is allowed.
    Write(HKEY_CURRENT_USER, kPluginKey, L"filemanagerapps", L"notepad.exe");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.GetValue", {L"filemanagerapps"}), L"notepad.exe");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SetValue",
                         {L"HKEY_CURRENT_USER\\SOFTWARE\\Tessaly\\Dorvel\\Page\\filemanagerapps", L"x"}),
              L"result:0");
}

TEST_F(RegistryCommands, OnlyTheFileManagerPrefixIsHandled)
{
    BStr reply(L"untouched");
    EXPECT_EQ(FileManagerCall(nullptr, BStr(L"corvix.GameTracker.GetValue"), nullptr, 0, reply.Put()), 0);
    EXPECT_EQ(FileManagerCall(nullptr, nullptr, nullptr, 0, reply.Put()), 0);
    EXPECT_EQ(FileManagerCall(nullptr, BStr(L"corvix.FileManager.GetValue"), nullptr, 1, nullptr), 0);
    EXPECT_EQ(CallPlugin(L"corvix.FileManagerXGetValue", {L"Level"}), L"result:2147614723");
    // A null text where the verb reads one counts as a wrong count.
    BSTR nullArgument[] = {nullptr};
    EXPECT_EQ(FileManagerCall(nullptr, BStr(L"corvix.FileManager.GetValue"), nullArgument, 1, reply.Put()), 1);
    EXPECT_EQ(reply.ToString(), L"result:2147614734");
}

} // namespace
