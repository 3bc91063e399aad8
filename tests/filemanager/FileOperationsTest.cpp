// The file verbs on an instance's files, through the plug-in's entry point:
// which names they take, what they change on disk and what pages read back.
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "platform/Handles.h"
#include "plugins/filemanager/PathFunctions.h"
#include "plugins/filemanager/SystemMessage.h"
#include "StartedInstance.h"

namespace {

using FileOperations = StartedInstance;

// The verbs that change a file or act on it take bare names only; a..b.mp4 is
// refused with the rest. OpenFileLocation and GetAssociatedPrograms judge the
// path a name makes instead (FileOperationDoublesTest).
TEST_F(FileOperations, NamesThatCouldLeaveTheFolderAreRefusedByEveryVerbActingOnAFile)
{
    CreateDirectoryW(Media(L"sub"), nullptr);
    const CString kept[] = {Media(L"sub\\x.mp4"), m_scratch.File(L"x.mp4"), Media(L"a..b.mp4"), Media(L"a.txt")};
    for (const CString& file : kept) WriteFileBytes(file, "frames");
    const wchar_t* names[] = {L"..\\x.mp4", L"sub\\x.mp4", L"a..b.mp4", L"sub/x.mp4", L"a.txt:b.mp4", L"C:x.mp4"};
    for (const wchar_t* name : names) {
        EXPECT_EQ(Verb(L"DeleteFile", {name}), L"result:2147942416(Attempt to delete file outside of current directory)")
            << name;
        EXPECT_EQ(Verb(L"MoveToRecycleBin", {name}),
                  L"result:2147942416(Attempt to delete file outside of current directory)")
            << name;
        EXPECT_EQ(Verb(L"RenameFile", {name, L"y.mp4"}),
                  L"result:2147942416(Attempt to rename file outside of current directory)")
            << name;
        EXPECT_EQ(Verb(L"RenameFile", {L"a..b.mp4", name}),
                  L"result:2147942416(Attempt to rename file outside of current directory)")
            << name;
        EXPECT_EQ(Verb(L"WriteMetadata", {name, L"comment"}), L"result:2147942416") << name;
    }
    for (const CString& file : kept) EXPECT_TRUE(Exists(file)) << file.GetString();
    EXPECT_FALSE(Exists(Media(L"y.mp4")));
}

TEST_F(FileOperations, ALinkOutOfTheRootIsNoFileOfIt)
{
    CString base = CORVIX_LINK_FIXTURE;
    base.Replace(L'/', L'\\');
    StartOver(base + L"\\root");
    EXPECT_EQ(Verb(L"DeleteFile", {L"away.mp4"}),
              L"result:2147942416(Attempt to delete file outside of current directory)");
    EXPECT_EQ(Verb(L"RenameFile", {L"away.mp4", L"b.mp4"}),
              L"result:2147942416(Attempt to rename file outside of current directory)");
    EXPECT_TRUE(Exists(base + L"\\root\\away.mp4"));
    EXPECT_EQ(ReadFileBytes(base + L"\\outside\\clip.mp4"), "outside");
}

TEST_F(FileOperations, DeleteAndRenameKeepTypesAndExtensions)
{
    WriteFileBytes(Media(L"a.mp4"), "a");
    WriteFileBytes(Media(L"b.mp4"), "b");
    WriteFileBytes(Media(L"c.MP4"), "c");
    WriteFileBytes(Media(L"x.txt"), "x");
    StartOverOnceWalked();
    const struct {
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* reply;
    } renames[] = {
        {L"a.mp4", L"b.mov", L"result:2147746278(Attempt to change extension)"},
        {L"a.mp4", L"b", L"result:2147746278(Attempt to change extension)"},
        {L"c.MP4", L"d.mp4", L"result:2147746278(Attempt to change extension)"},
        {L"x.txt", L"y.txt", L"result:2147942405(Can't rename file of this type)"},
        {L"gone.mp4", L"d.mp4", L"result:2147500037(PathNotExistsException)"},
        {L"a.mp4", L"CON.mp4", L"result:2147500037(FileWithReservedNameException)"},
        {L"a.mp4", L"b.mp4", L"result:0"},
    };
    for (const auto& row : renames) EXPECT_EQ(Verb(L"RenameFile", {row.from, row.to}), row.reply) << row.to;
    EXPECT_FALSE(Exists(Media(L"a.mp4")));
    EXPECT_EQ(ReadFileBytes(Media(L"b.mp4")), "a");  // the existing target was replaced

    EXPECT_EQ(Verb(L"DeleteFile", {L"x.txt"}), L"result:2147942405(Can't delete file of this type)");
    EXPECT_TRUE(Exists(Media(L"x.txt")));
    EXPECT_EQ(Verb(L"DeleteFile", {L"b.mp4"}), L"result:0");
    EXPECT_FALSE(Exists(Media(L"b.mp4")));
    // A failing system call answers its own message.
    const CString missing = Verb(L"DeleteFile", {L"b.mp4"});
    EXPECT_TRUE(StringStartsWith(missing, L"result:2147500037(") && missing.GetLength() > 20) << missing.GetString();
    EXPECT_NE(missing, L"result:2147500037()");
}

TEST_F(FileOperations, SavesReplaceATargetWholeOrNotAtAll)
{
    const CString show = m_scratch.File(L"shows\\show");
    const wchar_t data[] = L"<show/>";
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SavePresentation", {show, data}), L"result:0");
    EXPECT_EQ(ReadFileBytes(show + L".mpres"), std::string(reinterpret_cast<const char*>(data), 14));
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SavePresentation", {show + L".mpres", L"<b/>"}), L"result:0");
    EXPECT_FALSE(Exists(show + L".mpres.mpres"));
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SavePresentation", {m_scratch.File(L"shows\\CON"), data}),
              L"result:2147942487(FileWithReservedNameException)");
    {
        // Held without delete sharing: the file cannot be replaced, and stays as it was.
        UniqueHandle held(CreateFileW(show + L".mpres", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        const CString reply = CallPlugin(L"corvix.FileManager.SavePresentation", {show, L"<lost/>"});
        EXPECT_TRUE(StringStartsWith(reply, L"result:2147942") && reply.Right(2) == L"()") << reply.GetString();
    }
    EXPECT_EQ(ReadFileBytes(show + L".mpres"), std::string("<\0b\0/\0>\0", 8));
    std::vector<CString> names;
    EnumerateDirectory(m_scratch.File(L"shows"), [&](const wchar_t* name) {
        names.emplace_back(name);
        return true;
    });
    EXPECT_EQ(names, std::vector<CString>{L"show.mpres"});

    WritePluginSetting(kSettingExtensions, L"png,jpg");
    FileManagerPlugin::DeleteInstance();
    const CString shot = m_scratch.File(L"shots\\shot.png");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SaveScreenshotToFile", {shot, L"iVBORw0KGgoAAA=="}), L"result:0");
    EXPECT_EQ(ReadFileBytes(shot), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SaveScreenshotToFile", {m_scratch.File(L"shots\\b.PNG"), L"AAAA"}),
              L"result:2147942405()");
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SaveScreenshotToFile", {m_scratch.File(L"shots\\c.png"), L""}),
              L"result:1");
    EXPECT_FALSE(Exists(m_scratch.File(L"shots\\b.PNG")) || Exists(m_scratch.File(L"shots\\c.png")));
}

// A file at a drive root has the drive alone ("C:") as its folder.
TEST_F(FileOperations, SavesLandAtADriveRoot)
{
    const CString name = FormatString(L"C:\\corvix-save-%lu", GetCurrentProcessId());
    const CString shot = name + L".png", show = name + L".mpres";
    WritePluginSetting(kSettingExtensions, L"png");
    FileManagerPlugin::DeleteInstance();
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SaveScreenshotToFile", {shot, L"iVBORw0KGgoAAA=="}), L"result:0");
    EXPECT_EQ(ReadFileBytes(shot), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SavePresentation", {name, L"<s/>"}), L"result:0");
    EXPECT_EQ(ReadFileBytes(show), std::string("<\0s\0/\0>\0", 8));
    ::DeleteFileW(shot);
    ::DeleteFileW(show);
}

// A file the user marked read-only is neither saved over nor renamed over, as
// Windows refuses both (Wine's rename would replace it): it keeps its bytes and
// its attribute, and no temporary file is left beside it.
TEST_F(FileOperations, AReadOnlyFileIsNeitherSavedOverNorRenamedOver)
{
    const CString show = Media(L"show.mpres"), kept = Media(L"kept.mp4"), moved = Media(L"moved.mp4");
    WriteFileBytes(show, "old show");
    WriteFileBytes(kept, "kept");
    WriteFileBytes(moved, "moved");
    for (const CString& file : {show, kept}) ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
    StartOverOnceWalked();

    EXPECT_EQ(CallPlugin(L"corvix.FileManager.SavePresentation", {show, L"<new/>"}), L"result:2147942405()");
    EXPECT_EQ(Verb(L"RenameFile", {L"moved.mp4", L"kept.mp4"}),
              L"result:2147500037(" + SystemMessageText(ERROR_ACCESS_DENIED) + L")");
    const DWORD showAttributes = GetFileAttributesW(show), keptAttributes = GetFileAttributesW(kept);
    const std::string showBytes = ReadFileBytes(show), keptBytes = ReadFileBytes(kept);
    for (const CString& file : {show, kept}) SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL);  // the folder can go
    EXPECT_EQ(showBytes, "old show");
    EXPECT_EQ(keptBytes, "kept");
    EXPECT_EQ(ReadFileBytes(moved), "moved");
    EXPECT_NE(showAttributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(keptAttributes & FILE_ATTRIBUTE_READONLY, 0u);
    size_t files = 0;
    EnumerateDirectory(m_root, [&](const wchar_t*) { return ++files, true; });
    EXPECT_EQ(files, 3u);
}

TEST_F(FileOperations, SystemMessagesNameTheirCode)
{
    EXPECT_EQ(SystemMessageText(0), L"No error");
    EXPECT_FALSE(SystemMessageText(ERROR_FILE_NOT_FOUND).IsEmpty());
}

} // namespace
