#include "common/Test.h"
#include "common/TestFiles.h"
#include "platform/Handles.h"
#include "plugins/gametracker/SteamGameDetailsHandler.h"

namespace {

std::string Manifest(int appId, const char* installDir)
{
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::to_string(appId) + "\"\n\t\"installdir\"\t\t\"" + installDir +
           "\"\n}\n";
}

class Steam : public testing::Test {
protected:
    void SetUp() override
    {
        ::CreateDirectoryW(m_library.File(L"steamapps"), nullptr);
        ::CreateDirectoryW(m_library.File(L"steamapps\\common"), nullptr);
    }
    void WriteManifest(const wchar_t* name, const std::string& text)
    {
        WriteFileBytes(m_library.File(L"steamapps\\") + name, text);
    }
    uint32_t AppIdOf(const wchar_t* gamePath)
    {
        GameFingerprintDetails details;
        details.fileex.FullPath = m_library.File(L"steamapps\\common\\") + gamePath;
        m_handler.FindAppId(details);
        return details.process.SteamId;
    }

    ScratchFolder m_library;
    SteamGameDetailsHandler m_handler;
};

TEST_F(Steam, ManifestsOfTheLibraryNameTheGame)
{
    WriteManifest(L"appmanifest_123.acf", Manifest(123, "Foo"));
    WriteManifest(L"appmanifest_789.acf", Manifest(789, "Bar"));
    WriteManifest(L"appmanifest_456.acf", Manifest(456, "FooBar"));
    WriteManifest(L"appmanifest_5.acf", "\"appid\" \"5\"\n\"installdir\"\n\"Next\"\n");
    WriteManifest(L"notes.txt", Manifest(6, "Notes"));
    WriteManifest(L".acf", Manifest(7, "Hidden"));
    EXPECT_EQ(AppIdOf(L"Foo\\bin\\game.exe"), 123u);
    EXPECT_EQ(m_handler.KnownApps().size(), 3u) << "one scan read every manifest";
    for (const wchar_t* name : {L"appmanifest_123.acf", L"appmanifest_789.acf", L"appmanifest_456.acf"})
        ::DeleteFileW(m_library.File(L"steamapps\\") + name);
    const struct {
        const wchar_t* path;
        uint32_t appId;
    } rows[] = {
        {L"Bar\\bar.exe", 789},   {L"FOO\\BIN\\GAME.EXE", 123}, {L"FooBar\\g.exe", 456},
        {L"Next\\g.exe", 0},      {L"Notes\\g.exe", 0},         {L"Hidden\\g.exe", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(AppIdOf(row.path), row.appId) << row.path;

    GameFingerprintDetails outside;
    outside.fileex.FullPath = m_library.File(L"games\\g.exe");
    m_handler.FindAppId(outside);
    EXPECT_EQ(outside.process.SteamId, 0u);
}

TEST_F(Steam, LargeAndLockedManifestsAreSkipped)
{
    std::string large = Manifest(321, "Large");
    large.resize(2 << 20, ' ');
    WriteManifest(L"appmanifest_321.acf", large);
    WriteManifest(L"appmanifest_654.acf", Manifest(654, "Locked"));
    UniqueHandle locked(::CreateFileW(m_library.File(L"steamapps\\appmanifest_654.acf"), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_EQ(AppIdOf(L"Large\\g.exe"), 0u);
    EXPECT_EQ(AppIdOf(L"Locked\\g.exe"), 0u);
    locked.Reset();
    EXPECT_EQ(AppIdOf(L"Locked\\g.exe"), 654u) << "read by a later scan";
}

} // namespace
