// An instance over a page: its root, the listing of its current directory and
// the choice of a new one when the listed folder goes away.
#include <algorithm>

#include "common/WaitUntil.h"
#include "platform/BStr.h"
#include "plugins/filemanager/FileManager.h"
#include "plugins/filemanager/PathFunctions.h"
#include "ManagedFolder.h"

namespace {

using FileManagerLoad = ManagedFolderTest;

// The listing's events: the collector's records, which follow on a thread of their own, left out.
std::vector<CString> ListEvents(JournalContext& page)
{
    std::vector<CString> events;
    for (const CString& event : EventsOf(page))
        if (!StringStartsWith(event, L"FileUpdated")) events.push_back(event);
    return events;
}

TEST_F(FileManagerLoad, ALoadListsEveryEntryBetweenLoadingAndUpdated)
{
    WriteFileBytes(m_root + L"\\a.txt", "a");
    WriteFileBytes(m_root + L"\\hidden.mp4", "h");
    SetFileAttributesW(m_root + L"\\hidden.mp4", FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW(m_root + L"\\clips", nullptr);
    JournalContext page;
    {
        FileManager manager(&page, L"mp4,mov");
        BStr error;
        ASSERT_EQ(manager.SetRoot(BStr(m_root + L"\\"), error.Put()), S_OK);
        EXPECT_EQ(manager.Root(), m_root);
        std::vector<CString> events = ListEvents(page);
        ASSERT_GE(events.size(), 6u);
        EXPECT_EQ(events[0], L"ListLoading");
        EXPECT_EQ(events[1], L"ListReset");
        std::vector<CString> added(events.begin() + 2, events.begin() + 5);
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, (std::vector<CString>{L"FileAdded a.txt", L"FileAdded clips", L"FileAdded hidden.mp4"}));
        EXPECT_EQ(events[5], L"ListUpdated");
        EXPECT_EQ(manager.Collector().Directory(), m_root);

        EXPECT_EQ(manager.ChangeDirectory(BStr(L"clips"), error.Put()), S_OK);
        EXPECT_EQ(RootSetting(), m_root + L"\\clips");
        EXPECT_EQ(ListEvents(page).back(), L"ListUpdated");
        // A file is no folder to change into.
        EXPECT_EQ(manager.ChangeDirectory(BStr(L"..\\a.txt"), error.Put()), E_INVALIDARG);
        EXPECT_EQ(error.ToString(), L"PathInvalidException");
        EXPECT_TRUE(manager.IsAllowedExtension(L"a.MP4"));
        EXPECT_FALSE(manager.IsAllowedExtension(L"mp4"));
    }
    const size_t lines = page.Lines().size();
    Sleep(50);
    EXPECT_EQ(page.Lines().size(), lines);  // nothing after the instance is gone
    EXPECT_EQ(page.References(), 1);
}

TEST_F(FileManagerLoad, RootsAreTrimmedAndMadeWhenMissing)
{
    FileManager empty(nullptr, L"");
    BStr root;
    EXPECT_EQ(empty.GetRoot(root.Put()), E_FAIL);
    EXPECT_FALSE(empty.IsAllowedExtension(L"a.mp4"));

    const CString missing = m_root + L"\\new";
    WritePluginSetting(L"MyMediaLocation", missing);
    FileManager manager(nullptr, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(missing), error.Put()), S_OK);
    EXPECT_EQ(GetFileAttributesW(missing) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(manager.GetRoot(root.Put()), S_OK);
    EXPECT_EQ(root.ToString(), missing);
    EXPECT_EQ(manager.SetRoot(BStr(L"C:\\x\\CON\\y"), error.Put()), E_INVALIDARG);
    EXPECT_EQ(error.ToString(), L"PathWithReservedNameException");
    EXPECT_EQ(manager.Root(), missing);
}

// A drive root is its own parent: ".." from one of its folders still goes up.
TEST_F(FileManagerLoad, UpGoesToTheParentFolderAndStopsAtTheRootAlsoAtADriveRoot)
{
    const CString driveFolder = FormatString(L"C:\\corvix-up-%lu", GetCurrentProcessId());
    CreateDirectoryW(m_root + L"\\clips", nullptr);
    ASSERT_TRUE(CreateDirectoryW(driveFolder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    for (const CString& root : {m_root, CString(L"C:\\")}) {
        SCOPED_TRACE(ToUtf8(root.GetString()));
        FileManager manager(nullptr, L"mp4");
        BStr error;
        ASSERT_EQ(manager.SetRoot(BStr(root), error.Put()), S_OK);
        const CString folder = root == m_root ? CString(L"clips") : FileNameOf(driveFolder);
        ASSERT_EQ(manager.ChangeDirectory(BStr(folder), error.Put()), S_OK);
        EXPECT_EQ(RootSetting(), JoinPath(root, folder));
        for (int up = 0; up < 2; ++up) {
            EXPECT_EQ(manager.ChangeDirectory(BStr(L".."), error.Put()), S_OK);
            EXPECT_EQ(error.ToString(), L"PathNoException");
            EXPECT_EQ(RootSetting(), root);
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return RemoveDirectoryW(driveFolder) != FALSE; }));
}

TEST_F(FileManagerLoad, ARemovedCurrentFolderGivesWayToASiblingThenToTheRoot)
{
    CreateDirectoryW(m_root + L"\\clips", nullptr);
    CreateDirectoryW(m_root + L"\\clips\\day1", nullptr);
    CreateDirectoryW(m_root + L"\\clips\\day2", nullptr);
    FileManager manager(nullptr, L"mp4");
    BStr error;
    ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
    ASSERT_EQ(manager.ChangeDirectory(BStr(L"clips"), error.Put()), S_OK);
    ASSERT_EQ(manager.ChangeDirectory(BStr(L"day1"), error.Put()), S_OK);
    // Moved out of the root: a folder still watched is deleted only when its watch closes.
    // The collector's walk of a folder just listed holds it for a moment.
    const auto remove = [&](const wchar_t* folder) {
        ASSERT_TRUE(WaitUntil([&] { return MoveFileW(m_root + folder, m_scratch.File(FileNameOf(m_root + folder))); }));
    };
    remove(L"\\clips\\day1");
    manager.OnCurrentDirectoryRemoved();
    EXPECT_EQ(RootSetting(), m_root + L"\\clips\\day2");
    // The reaction runs on the instance's worker, which checks that day2 is still current.
    remove(L"\\clips\\day2");
    manager.QueueReaction(FileManager::Reaction::kCurrentDirectoryRemoved, m_root + L"\\clips\\day2");
    EXPECT_TRUE(WaitUntil([&] { return RootSetting() == m_root; }));
    // A reaction for a folder that is no longer current changes nothing.
    ASSERT_EQ(manager.ChangeDirectory(BStr(L"clips"), error.Put()), S_OK);
    manager.QueueReaction(FileManager::Reaction::kCurrentDirectoryRemoved, m_root + L"\\clips\\day2");
    Sleep(100);
    EXPECT_EQ(RootSetting(), m_root + L"\\clips");
}

TEST_F(FileManagerLoad, TheClimbForANewCurrentFolderEndsAtTheDriveRoot)
{
    // No root setting to store the listed folder in: the root's load fails before
    // its parent is watched, so no level of the climb is the watched root parent.
    DeleteRegistryTree(HKEY_CURRENT_USER, kPluginKey);
    CreateDirectoryW(m_root + L"\\only", nullptr);
    FileManager manager(nullptr, L"mp4");
    BStr error;
    EXPECT_EQ(manager.SetRoot(BStr(m_root), error.Put()), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    ASSERT_EQ(manager.ChangeDirectory(BStr(L"only"), error.Put()), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return MoveFileW(m_root + L"\\only", m_scratch.File(L"only")) != FALSE; }));
    manager.OnCurrentDirectoryRemoved();
    // No folder is current: the operations on the listed folder refuse.
    EXPECT_EQ(manager.DeleteFile(BStr(L"a.mp4"), FALSE, error.Put()), E_FAIL);
}

} // namespace
