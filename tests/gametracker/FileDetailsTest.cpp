#include "GameHelperRun.h"
#include "common/Test.h"
#include "plugins/gametracker/FileInfoHandler.h"
#include "plugins/gametracker/ProcessInspection.h"
#include "plugins/gametracker/SteamGameDetailsHandler.h"

namespace {

GameFingerprintDetails::File ReadFile(const wchar_t* name, bool* read = nullptr)
{
    FileInfoHandler handler;
    GameFingerprintDetails details;
    details.fileex.FullPath = TestProgramFolder() + L"\\" + name;
    const bool filled = handler.FillFileInfo(details);
    if (read) *read = filled;
    return details.file;
}

int64_t SizeOf(const wchar_t* name)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(TestProgramFolder() + L"\\" + name, GetFileExInfoStandard, &data);
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST(FileDetails, VersionResourcesOfEachKind)
{
    const auto helper = ReadFile(L"GameHelper.exe");
    EXPECT_EQ(helper.CompanyName, L"Helper Games Ltd");
    EXPECT_EQ(helper.FileVersion, L"3.1.4.1");
    EXPECT_EQ(helper.ProductVersion, L"") << "absent stays empty";
    EXPECT_EQ(helper.OriginalFilename, L"GameHelper.exe");
    EXPECT_EQ(helper.Filename, L"GameHelper.exe");
    EXPECT_EQ(helper.Size, SizeOf(L"GameHelper.exe"));
    EXPECT_TRUE(helper.IsPrivateBuild);
    EXPECT_FALSE(helper.IsPreRelease);

    const auto noTranslation = ReadFile(L"VersionNoTranslation.dll");
    EXPECT_EQ(noTranslation.CompanyName, L"");
    EXPECT_EQ(noTranslation.FileVersion, L"");
    EXPECT_FALSE(noTranslation.IsPreRelease || noTranslation.IsSpecialBuild);
    EXPECT_EQ(noTranslation.Filename, L"VersionNoTranslation.dll");
    EXPECT_EQ(noTranslation.Size, SizeOf(L"VersionNoTranslation.dll"));

    const auto emptyVersion = ReadFile(L"VersionEmptyFileVersion.dll");
    EXPECT_EQ(emptyVersion.CompanyName, L"Somebody");
    EXPECT_EQ(emptyVersion.FileVersion, L"1.2.3.4");
    EXPECT_EQ(emptyVersion.ProductVersion, L"");
    EXPECT_TRUE(emptyVersion.IsPreRelease && emptyVersion.IsSpecialBuild);
    EXPECT_FALSE(emptyVersion.IsPrivateBuild || emptyVersion.IsDebug || emptyVersion.IsPatched);
}

TEST(FileDetails, NoFileEndsTheChain)
{
    for (const wchar_t* path : {L"missing.exe", L"."}) {
        bool read = true;
        ReadFile(path, &read);
        EXPECT_FALSE(read) << path;
    }
    // Nothing after the file handler runs: no modules, no integrity level.
    auto chain = CreateHandlerChain();
    GameFingerprintDetails details;
    details.ProcessId = GetCurrentProcessId();
    details.fileex.FullPath = TestProgramFolder() + L"\\missing.exe";
    chain->Handle(details, GetCurrentProcess());
    EXPECT_EQ(details.ToJSON(), [] {
        GameFingerprintDetails expected;
        expected.ProcessId = GetCurrentProcessId();
        expected.fileex.FullPath = TestProgramFolder() + L"\\missing.exe";
        return expected.ToJSON();
    }());
}

TEST(FileDetails, TextFunctions)
{
    const struct {
        CString (*function)(const CString&);
        const wchar_t* in;
        const wchar_t* out;
    } rows[] = {
        {&GetFileNameOfPath, L"C:\\a\\b.exe", L"b.exe"},
        {&GetFileNameOfPath, L"\\b.exe", L"\\b.exe"},
        {&GetFileNameOfPath, L"b.exe", L"b.exe"},
        {&GetFolderOfPath, L"C:\\a\\b.exe", L"C:\\a\\"},
        {&GetFolderOfPath, L"\\b.exe", L""},
        {&GetArgumentsOfCommandLine, L"\"C:\\x y\\g.exe\" \"a b\" c", L"a b c"},
        {&GetArgumentsOfCommandLine, L"g.exe", L""},
        {[](const CString& level) { return GetIntegrityLevelName(_wtoi(level)); }, L"2", L"High"},
        {[](const CString& level) { return GetIntegrityLevelName(_wtoi(level)); }, L"3", L""},
    };
    for (const auto& row : rows) EXPECT_EQ(row.function(row.in), row.out) << row.in;
}

TEST(FileDetails, ManifestValues)
{
    const struct {
        const char* manifest;
        const wchar_t* value;
    } rows[] = {
        {"\"AppState\"\n{\n\t\"appid\"\t\t\"123\"\n}", L"123"},
        {"\"appid\"\n\t\t\"123\"", L""},
        {"\"appid\"\t\t\"12", L""},
        {"\"appidx\" \"1\"", L""},
        {"\"name\" \"caf\xc3\xa9\"", L"caf\x00e9"},
    };
    for (const auto& row : rows) {
        const bool isName = std::string(row.manifest).find("\"name\"") != std::string::npos;
        EXPECT_EQ(GetManifestValue(row.manifest, isName ? L"name" : L"appid"), row.value) << row.manifest;
    }
}

} // namespace
