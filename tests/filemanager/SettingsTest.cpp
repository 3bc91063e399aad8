#include "app/CorvixScriptDllPropertyBag.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "PluginCalls.h"

namespace {

class PluginSettings : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        FileManagerDestroy();
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    }
    // A setting as the host's configuration holds it: a "param" element with the
    // attributes "key" and "value" (each left out when null).
    static CString Param(const wchar_t* key, const wchar_t* value = nullptr)
    {
        CString param = L"<param";
        if (key) param.AppendFormat(L" key=\"%s\"", key);
        if (value) param.AppendFormat(L" value=\"%s\"", value);
        return param + L" />";
    }
    // The host's configuration with the given params, in the in-memory bag of a
    // program in 'folder'.
    static ComPtr<CCorvixScriptDllPropertyBagXml> Bag(const wchar_t* params, const CString& folder = L"C:\\app")
    {
        ComPtr<CCorvixScriptDllPropertyBagXml> bag;
        EXPECT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
        bag->Load(nullptr);
        bag->SetIdentity(folder, folder + L"\\CorvixMavren.exe",
                         FormatString(L"<configuration><appSettings>%s</appSettings></configuration>", params));
        return bag;
    }
    static void WriteRegistry(const wchar_t* name, const wchar_t* text)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey, name, REG_SZ, text, DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    static std::pair<HRESULT, CString> Get(const wchar_t* name, bool reload = false)
    {
        CString value = L"(unchanged)";
        const HRESULT result = FileManagerPlugin::Instance().GetSetting(name, value, reload);
        return {result, value};
    }
};

using Read = std::pair<HRESULT, CString>;

TEST_F(PluginSettings, WithoutABagTheDefaultThenTheRegistryAnswer)
{
    EXPECT_EQ(Get(kSettingRootKey, true), Read(S_OK, L"MyMediaLocation"));
    EXPECT_EQ(Get(L"MyMediaLocation"), Read(E_FAIL, L"(unchanged)"));
    WriteRegistry(L"MyMediaLocation", L"C:\\Media");
    EXPECT_EQ(Get(L"MyMediaLocation"), Read(S_OK, L"C:\\Media"));
    // Cached: a later change is seen only on reload; a failed reload keeps the value.
    WriteRegistry(L"MyMediaLocation", L"D:\\Other");
    EXPECT_EQ(Get(L"MyMediaLocation"), Read(S_OK, L"C:\\Media"));
    DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    EXPECT_EQ(Get(L"MyMediaLocation", true), Read(S_OK, L"C:\\Media"));
    // Without a bag, a name neither in the host nor in the registry is only cached.
    FileManagerInit2(nullptr);
    EXPECT_EQ(FileManagerPlugin::Instance().SetSetting(L"MyMediaLocation", L"E:\\"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(Get(L"MyMediaLocation"), Read(S_OK, L"E:\\"));
}

TEST_F(PluginSettings, HostParamsAreScannedUpToTheFirstWithoutKey)
{
    const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    const struct {
        CString params;
        const wchar_t* name;
        Read host;
    } rows[] = {
        {Param(L"a", L"1") + Param(L"MyMediaLocation", L"C:\\M"), L"MyMediaLocation", {S_OK, L"C:\\M"}},
        {Param(L"a") + Param(L"b") + Param(nullptr, L"v") + Param(L"wanted", L"x"), L"wanted",
         {notFound, L"(unchanged)"}},
        {Param(L"FileManagerKey", L"Other"), L"filemanagerkey", {notFound, L"(unchanged)"}},
        {Param(L"novalue"), L"novalue", {S_FALSE, L""}},
        {Param(L"dup", L"first") + Param(L"dup", L"second"), L"dup", {S_OK, L"first"}},
        // Names and values written as child elements are no settings of the host's.
        {L"<param><key>MyMediaLocation</key><value>C:\\M</value></param>", L"MyMediaLocation",
         {notFound, L"(unchanged)"}},
    };
    for (const auto& row : rows) {
        auto bag = Bag(row.params);
        FileManagerInit2(bag.Get());
        CString value = L"(unchanged)";
        EXPECT_EQ(Read(FileManagerPlugin::Instance().ReadHostAppSetting(row.name, value), value), row.host)
            << row.params.GetString();
        FileManagerDestroy();
    }
}

TEST_F(PluginSettings, TheHostWinsOverTheRegistryAndAKeylessParamFallsBackToIt)
{
    WriteRegistry(L"MyMediaLocation", L"C:\\FromRegistry");
    WriteRegistry(L"wanted", L"registry");
    auto bag = Bag(Param(L"MyMediaLocation", L"C:\\FromHost") + Param(nullptr) + Param(L"wanted", L"host") +
                   Param(L"empty"));
    EXPECT_EQ(FileManagerInit2(bag.Get()), 1);
    EXPECT_EQ(Get(L"MyMediaLocation"), Read(S_OK, L"C:\\FromHost"));
    EXPECT_EQ(Get(L"wanted"), Read(S_OK, L"registry"));
    EXPECT_EQ(Get(L"empty"), Read(E_FAIL, L"(unchanged)"));
}

// The host resolves its params as it loads them, and the plug-in reads them so:
// the text of a file named from the program's folder or through an environment
// reference, and the value's own references expanded. A page's instance starts
// over the folder a file names.
TEST_F(PluginSettings, SettingsGivenByFileAreReadAsTheHostReadsThem)
{
    ScratchFolder program;
    const CString media = program.File(L"media");
    ASSERT_TRUE(CreateDirectoryW(media, nullptr));
    WriteFileBytes(program.File(L"root.txt"), "\xEF\xBB\xBF" + ToUtf8(media));
    WriteFileBytes(program.File(L"apps.txt"), "notepad.exe");
    ASSERT_TRUE(SetEnvironmentVariableW(L"CORVIX_TEST_SETTINGS", program.Path()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"CORVIX_TEST_EXTENSIONS", L"mp4,mov"));
    auto bag = Bag(L"<param key=\"MyMediaLocation\" file=\"root.txt\" />"
                   L"<param key=\"filemanagerapps\" value=\"own\" file=\"%CORVIX_TEST_SETTINGS%\\apps.txt\" />"
                   L"<param key=\"filemanagerext\" value=\"%CORVIX_TEST_EXTENSIONS%\" />"
                   L"<param key=\"unreadable\" value=\"own\" file=\"missing.txt\" />",
                   program.Path());
    FileManagerInit2(bag.Get());
    const struct {
        const wchar_t* name;
        Read read;
    } rows[] = {
        {L"MyMediaLocation", {S_OK, media}},
        {kSettingApplications, {S_OK, L"notepad.exe"}},
        {kSettingExtensions, {S_OK, L"mp4,mov"}},
        {L"unreadable", {S_OK, L"own"}},  // the host keeps the param's own value too
    };
    for (const auto& row : rows) EXPECT_EQ(Get(row.name), row.read) << row.name;
    EXPECT_TRUE(StringStartsWith(CallPlugin(L"corvix.FileManager.Start", {}), L"FileManager#"));
    SetEnvironmentVariableW(L"CORVIX_TEST_SETTINGS", nullptr);
    SetEnvironmentVariableW(L"CORVIX_TEST_EXTENSIONS", nullptr);
}

TEST_F(PluginSettings, SetSettingCachesAndWritesOnlyAnExistingRegistryValue)
{
    auto bag = Bag(Param(L"hosted", L"h"));
    FileManagerInit2(bag.Get());
    WriteRegistry(L"inRegistry", L"old");
    const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    EXPECT_EQ(FileManagerPlugin::Instance().SetSetting(L"unknown", L"u"), notFound);
    EXPECT_EQ(Get(L"unknown"), Read(S_OK, L"u"));
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"unknown"), L"(missing)");
    EXPECT_EQ(FileManagerPlugin::Instance().SetSetting(L"inRegistry", L"new"), S_OK);
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"inRegistry"), L"new");
    // The host configuration is only read: nothing is written back.
    EXPECT_EQ(FileManagerPlugin::Instance().SetSetting(L"hosted", L"changed"), S_OK);
    CString configuration;
    {
        BStr text;
        bag->GetAppConfig(text.Put());
        configuration = text.ToString();
    }
    EXPECT_EQ(configuration.Find(L"changed"), -1);
    // Destroy releases the bag; a fresh object has only the default.
    FileManagerDestroy();
    EXPECT_EQ(Get(L"hosted"), Read(E_FAIL, L"(unchanged)"));
    EXPECT_EQ(Get(kSettingRootKey), Read(S_OK, L"MyMediaLocation"));
}

TEST_F(PluginSettings, ABagThatCannotBeParsedFallsBackToTheRegistry)
{
    auto bag = Bag(L"<param>");  // not well-formed
    FileManagerInit2(bag.Get());
    WriteRegistry(L"MyMediaLocation", L"C:\\R");
    EXPECT_EQ(Get(L"MyMediaLocation"), Read(S_OK, L"C:\\R"));
    EXPECT_TRUE(FAILED(FileManagerPlugin::Instance().SetSetting(L"MyMediaLocation", L"C:\\S")));
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation"), L"C:\\R");
}

TEST_F(PluginSettings, PagesCannotWriteTheRootSettingTheHostNames)
{
    auto bag = Bag(Param(L"filemanagerkey", L"MediaRoot"));
    FileManagerInit2(bag.Get());
    for (const wchar_t* name : {L"MediaRoot", L"MYMEDIALOCATION"})
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.SetValue", {name, L"C:\\Windows"}), L"result:2147942405") << name;
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"MediaRoot"), L"(missing)");
    // Only Start takes the host's new name into the cache.
    EXPECT_EQ(Get(kSettingRootKey), Read(S_OK, L"MyMediaLocation"));
}

} // namespace
