// The path rules as pages meet them, and the confinement of an instance's
// current directory to its root.
#include <filesystem>

#include "common/Test.h"
#include "common/TestFiles.h"
#include "platform/BStr.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/PathFunctions.h"
#include "PluginCalls.h"

namespace {

class PathRules : public ::testing::Test {
protected:
    void SetUp() override { DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey); }
    void TearDown() override
    {
        FileManagerDestroy();
        DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    }
    // Loads store the listed folder in the root setting, which must exist.
    static void WriteRootSetting(const CString& folder) { WritePluginSetting(L"MyMediaLocation", folder); }
    // The folder last listed, as the manager stores it.
    static CString RootSetting() { return ReadRegistryText(HKEY_CURRENT_USER, kPluginKey, L"MyMediaLocation"); }
    ScratchFolder m_scratch;
};

TEST_F(PathRules, GetSupportedPathAnswersTheRuleThatRefused)
{
    CreateDirectoryW(m_scratch.File(L"clips"), nullptr);
    WriteFileBytes(m_scratch.File(L"clips\\a.mp4"), "frames");
    const struct {
        CString path;
        const wchar_t* reply;
    } rows[] = {
        {L"clips\\a.mp4", L"result:0(PathNotRootedException)"},
        {m_scratch.File(L"a<b.mp4"), L"result:0(PathInvalidCharException)"},
        {L"\\\\server\\share", L"result:0(PathUnsupportedException)"},
        {L"C:\\x\\CON\\y", L"result:0(PathWithReservedNameException)"},
        {L"C:\\x\\C O N\\y", L"result:0(PathWithReservedNameException)"},
        {L"C:\\x\\COM1.txt", L"result:0(FileWithReservedNameException)"},
        {L"C:\\x\\CON", L"result:0(FileWithReservedNameException)"},
        {L"C:\\missing-folder\\CONSOLE.txt", L"result:0(PathInvalidException)"},
        {L"C:\\missing-folder\\con.txt", L"result:0(PathInvalidException)"},
        {L"C:", L"result:0"},  // a drive alone: its current folder
        {L"Z:", L"result:0"},
        {m_scratch.File(L"clips"), L"result:0"},
        {m_scratch.File(L"clips\\a.mp4"), L"result:0"},
        {m_scratch.File(L"clips\\b.mp4"), L"result:0(PathNotExistsException)"},
    };
    for (const auto& row : rows) EXPECT_EQ(CallPlugin(L"corvix.FileManager.GetSupportedPath", {row.path}), row.reply) << row.path.GetString();
}

// A path is a drive path before anything is opened: the network and device
// forms of a path that exists are refused by the rules and read as absent by
// the verbs without an instance, which still see the drive path itself.
TEST_F(PathRules, NetworkAndDeviceFormsAreRefusedBeforeAnythingIsOpened)
{
    CreateDirectoryW(m_scratch.File(L"clips"), nullptr);
    const CString file = m_scratch.File(L"clips\\a.mp4");
    WriteFileBytes(file, "frames");
    ASSERT_EQ(CallPlugin(L"corvix.FileManager.GetSupportedPath", {file}), L"result:0");
    ASSERT_EQ(CallPlugin(L"corvix.FileManager.FileExists", {file}), L"1");
    ASSERT_EQ(CallPlugin(L"corvix.FileManager.FolderExists", {m_scratch.File(L"clips")}), L"1");
    ASSERT_EQ(CallPlugin(L"corvix.FileManager.PathFileExists", {file}), L"1");
    ASSERT_EQ(CallPlugin(L"corvix.FileManager.GetListOfFiles", {m_scratch.File(L"clips")}), L"a.mp4");

    const struct {
        CString path;
        const wchar_t* rule;  // none: a form the verbs alone meet
    } forms[] = {
        {L"\\\\host\\share\\a:b", L"PathUnsupportedException"},
        {L"\\\\.\\" + file, L"PathUnsupportedException"},
        {L"\\\\?\\" + file, L"PathInvalidCharException"},
        {L"\\??\\" + file, nullptr},
        {L"//?/" + file, nullptr},
    };
    for (const auto& form : forms) {
        const wchar_t* path = form.path;
        if (form.rule) {
            EXPECT_EQ(CallPlugin(L"corvix.FileManager.GetSupportedPath", {path}), FormatString(L"result:0(%s)", form.rule))
                << path;
            EXPECT_EQ(CallPlugin(L"corvix.FileManager.SavePresentation", {form.path + L"\\show", L"<show/>"}),
                      FormatString(L"result:2147942487(%s)", form.rule))
                << path;
        }
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.FileExists", {path}), L"0") << path;
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.PathFileExists", {path}), L"0") << path;
        const CString folder = DirectoryOf(form.path);
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.FolderExists", {folder}), L"0") << path;
        EXPECT_EQ(CallPlugin(L"corvix.FileManager.GetListOfFiles", {folder}), L"result:2147942405") << path;
    }
}

TEST_F(PathRules, PathFunctionsCutAtTheLastSeparator)
{
    EXPECT_EQ(FileNameOf(L"D:\\Media\\a.mp4"), L"a.mp4");
    EXPECT_EQ(FileNameOf(L"a.mp4"), L"");
    EXPECT_EQ(DirectoryOf(L"D:\\Media\\a.mp4"), L"D:\\Media");
    EXPECT_EQ(ExtensionOf(L"clip.final.MP4"), L"MP4");
    EXPECT_EQ(ExtensionOf(L"clip"), L"");
    CString parent;
    EXPECT_EQ(ParentDirectory(L"D:\\Media", parent), S_OK);
    EXPECT_EQ(parent, L"D:\\");
    EXPECT_EQ(ParentDirectory(L"D:\\", parent), S_OK);
    EXPECT_EQ(parent, L"D:\\");
    EXPECT_EQ(ParentDirectory(L"Media", parent), E_FAIL);
}

// An instance over the fixture folder that the build made: root\inside, and
// root\away, a link from the host's side to a folder beside the root.
class Confinement : public PathRules {
protected:
    std::pair<HRESULT, CString> ChangeTo(FileManager& manager, const wchar_t* name)
    {
        BStr error;
        const HRESULT result = manager.ChangeDirectory(BStr(name), error.Put());
        return {result, error.ToString()};
    }
};

using Change = std::pair<HRESULT, CString>;

TEST_F(Confinement, OnlyFoldersInsideTheRootBecomeCurrent)
{
    CString base = CORVIX_LINK_FIXTURE;
    base.Replace(L'/', L'\\');
    const CString root = base + L"\\root";
    CreateDirectoryW(root + L"\\a long folder name", nullptr);
    WriteFileBytes(root + L"\\a.mp4", "frames");
    WriteRootSetting(root);
    FileManager manager(nullptr, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(root), error.Put()), S_OK);
    const Change unauthorized{E_INVALIDARG, L"PathAccessUnauthorizedException"};
    const Change invalid{E_INVALIDARG, L"PathInvalidException"};
    const struct {
        const wchar_t* name;
        Change expected;
    } rows[] = {
        {L"..", {S_OK, L"PathNoException"}},  // at the root: stays
        {L"..\\outside", unauthorized},
        {L"..\\..", unauthorized},
        {L"inside\\..\\..\\outside", unauthorized},
        {L"away", unauthorized},
        {L"a.mp4", invalid},
        {L"a.mp4:s", invalid},
        {L"C:\\windows", invalid},
        {L"missing", invalid},
        {L"inside", {S_OK, L"PathNoException"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ChangeTo(manager, row.name), row.expected) << row.name;
        EXPECT_EQ(RootSetting(), wcscmp(row.name, L"inside") ? root : root + L"\\inside") << row.name;
    }
    EXPECT_EQ(ChangeTo(manager, L"\\"), Change(S_OK, L"PathNoException"));
    // A short name of a folder inside is the folder.
    wchar_t shortPath[MAX_PATH] = {};
    GetShortPathNameW(root + L"\\a long folder name", shortPath, MAX_PATH);
    const CString shortName = FileNameOf(shortPath);
    ASSERT_FALSE(shortName.IsEmpty());
    EXPECT_EQ(ChangeTo(manager, shortName), Change(S_OK, L"PathNoException"));
    DeleteFileW(root + L"\\a.mp4");
    RemoveDirectoryW(root + L"\\a long folder name");
}

TEST_F(Confinement, ThePathMustResolveInsideByWholeComponents)
{
    CreateDirectoryW(m_scratch.File(L"root"), nullptr);
    CreateDirectoryW(m_scratch.File(L"root\\in"), nullptr);
    CreateDirectoryW(m_scratch.File(L"rootless"), nullptr);
    const CString root = m_scratch.File(L"root");
    EXPECT_TRUE(IsInsideRoot(root, root));
    EXPECT_TRUE(IsInsideRoot(root, m_scratch.File(L"ROOT\\IN")));
    EXPECT_TRUE(IsInsideRoot(root, m_scratch.File(L"root\\in\\not yet\\made")));
    EXPECT_FALSE(IsInsideRoot(root, m_scratch.File(L"rootless")));
    EXPECT_FALSE(IsInsideRoot(root, m_scratch.File(L"root\\in\\..\\..\\rootless")));
    EXPECT_FALSE(IsInsideRoot(root, L"\\\\?\\" + m_scratch.File(L"root\\in")));
    EXPECT_FALSE(IsInsideRoot(root, m_scratch.File(L"root\\in\\x:stream")));
}

} // namespace
