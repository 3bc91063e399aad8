// An instance's folders changed from outside while it watches them: files of
// the listed folder reach the page, and the listed folder's or the root's own
// rename or removal moves the instance on. A removal is a move out of the
// parent folder, which is what the system reports for a deleted folder too.
#include <functional>

#include "common/WaitUntil.h"
#include "platform/BStr.h"
#include "plugins/filemanager/FileManager.h"
#include "ManagedFolder.h"

namespace {

class ChangeHandlers : public ManagedFolderTest {
protected:
    // An instance over the root, once the collector has walked it.
    void Start(FileManager& manager, JournalContext& page)
    {
        BStr error;
        ASSERT_EQ(manager.SetRoot(BStr(m_root), error.Put()), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"ListUpdated") >= 2; }));
    }
    bool Sees(JournalContext& page, const CString& event, DWORD timeoutMs = 60000)
    {
        return WaitUntil([&] { return CountOf(EventsOf(page), event) > 0; }, timeoutMs);
    }
    // The collector reading a file or listing a folder holds it for a moment.
    static bool Move(const CString& from, const CString& to)
    {
        return WaitUntil([&] { return MoveFileW(from, to) != FALSE; });
    }
    static void Append(const CString& path, const char* text)
    {
        HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, text, DWORD(strlen(text)), &written, nullptr);
        CloseHandle(file);
    }
};

TEST_F(ChangeHandlers, ACopiedFileIsAddedAndUpdatedAndLaterWritesAreReportedOnceQuiet)
{
    JournalContext page;
    FileManager manager(&page, L"mp4");
    Start(manager, page);
    const CString source = m_scratch.File(L"source.mp4");
    WriteFileBytes(source, std::string(4096, 'v'));
    ASSERT_TRUE(CopyFileW(source, m_root + L"\\clip.mp4", TRUE));
    EXPECT_TRUE(Sees(page, L"FileAdded clip.mp4"));
    EXPECT_TRUE(Sees(page, L"FileUpdated clip.mp4"));
    // The copy's own writes are the addition's: no modification comes of them.
    Sleep(4500);
    EXPECT_EQ(CountOf(EventsOf(page), L"FileModified clip.mp4"), 0u);

    for (int write = 0; write < 3; ++write) {
        Sleep(300);
        Append(m_root + L"\\clip.mp4", "more");
    }
    const ULONGLONG lastWrite = GetTickCount64();
    ASSERT_TRUE(Sees(page, L"FileModified clip.mp4"));
    const ULONGLONG quiet = GetTickCount64() - lastWrite;
    EXPECT_GE(quiet, 1900u);
    EXPECT_LE(quiet, 6000u);
    Sleep(2500);
    const std::vector<CString> events = EventsOf(page);
    EXPECT_EQ(CountOf(events, L"FileModified clip.mp4"), 1u);
    EXPECT_EQ(CountOf(events, L"FileUpdated clip.mp4"), 2u);  // the modification's new record

    ASSERT_TRUE(Move(m_root + L"\\clip.mp4", m_root + L"\\take.mp4"));
    EXPECT_TRUE(Sees(page, L"FileRenamed clip.mp4 > take.mp4"));
    ASSERT_TRUE(DeleteFileW(m_root + L"\\take.mp4"));
    EXPECT_TRUE(Sees(page, L"FileRemoved take.mp4"));
}

TEST_F(ChangeHandlers, AFileBroughtBackAfterItsRemovalIsANewAddition)
{
    JournalContext page;
    FileManager manager(&page, L"mp4");
    Start(manager, page);
    // Moved in whole: an addition that no write follows.
    const CString outside = m_scratch.File(L"away.mp4"), inside = m_root + L"\\away.mp4";
    WriteFileBytes(outside, "frames");
    ASSERT_TRUE(Move(outside, inside));
    ASSERT_TRUE(Sees(page, L"FileAdded away.mp4"));
    ASSERT_TRUE(Move(inside, outside));
    ASSERT_TRUE(Sees(page, L"FileRemoved away.mp4"));
    ASSERT_TRUE(Move(outside, inside));
    ASSERT_TRUE(WaitUntil([&] { return CountOf(EventsOf(page), L"FileAdded away.mp4") == 2; }));
    // Its first write is swallowed, as after any addition; the second is the page's to hear.
    Append(inside, "1");
    Sleep(600);
    Append(inside, "2");
    EXPECT_TRUE(Sees(page, L"FileModified away.mp4"));
}

struct FolderMove {
    const wchar_t* what;
    const wchar_t* current;  // changed into before the move; null for the root
    const wchar_t* from;     // relative to the scratch folder
    const wchar_t* to;
    const wchar_t* root;     // the root afterwards, relative to the scratch folder
    const wchar_t* listed;   // the current directory afterwards
    const wchar_t* event;    // a page event the move must raise, or null
};

TEST_F(ChangeHandlers, TheListedFolderAndTheRootFollowTheirOwnMoves)
{
    const FolderMove moves[] = {
        {L"listed folder renamed", L"clips", L"media\\clips", L"media\\takes", L"media", L"media\\takes", nullptr},
        {L"listed folder removed", L"clips", L"media\\clips", L"gone", L"media", L"media\\zzz", nullptr},
        {L"root renamed", nullptr, L"media", L"library", L"library", L"library", L"RootDirectoryChanged"},
        {L"root removed", nullptr, L"media", L"trash\\media", L"media", L"media", L"RootDirectoryInvalid"},
    };
    for (const FolderMove& move : moves) {
        SCOPED_TRACE(move.what);
        for (const wchar_t* folder : {L"media\\clips", L"media\\zzz", L"trash"})
            CreateDirectoryW(m_scratch.File(folder), nullptr);
        JournalContext page;
        {
            FileManager manager(&page, L"mp4");
            Start(manager, page);
            BStr error;
            if (move.current) {
                ASSERT_EQ(manager.ChangeDirectory(BStr(move.current), error.Put()), S_OK);
            }
            ASSERT_TRUE(Move(m_scratch.File(move.from), m_scratch.File(move.to)));
            EXPECT_TRUE(WaitUntil([&] { return RootSetting() == m_scratch.File(move.listed); }))
                << RootSetting().GetString();
            EXPECT_EQ(manager.Root(), m_scratch.File(move.root));
            if (move.event) {
                EXPECT_TRUE(Sees(page, move.event));
            }
        }
        // Back to one root with its two folders.
        for (const wchar_t* folder : {L"library", L"trash\\media"})
            MoveFileW(m_scratch.File(folder), m_scratch.File(L"media"));
        for (const wchar_t* folder : {L"gone", L"media\\takes"}) RemoveDirectoryW(m_scratch.File(folder));
    }
}

} // namespace
