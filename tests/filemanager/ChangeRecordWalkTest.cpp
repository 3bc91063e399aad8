#include <cstring>

#include "common/Test.h"
#include "plugins/filemanager/ChangeRecordWalk.h"

namespace {

struct Record {
    DWORD action;
    CString name;
    DWORD nameBytes = DWORD(-1);  // the record's FileNameLength; -1: the name's own
    DWORD next = DWORD(-1);       // NextEntryOffset; -1: the next record, 0 for the last
};

// Records laid out as the system writes them, DWORD-aligned, in a 4096-byte buffer.
struct Buffer {
    alignas(DWORD) BYTE bytes[4096] = {};
    DWORD used = 0;
};

void Fill(Buffer& buffer, const std::vector<Record>& records)
{
    std::memset(buffer.bytes, 0, sizeof(buffer.bytes));
    DWORD offset = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const DWORD nameBytes = DWORD(record.name.GetLength() * sizeof(wchar_t));
        const DWORD size = (DWORD(offsetof(FILE_NOTIFY_INFORMATION, FileName)) + nameBytes + 3) & ~3u;
        auto* header = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer.bytes + offset);
        header->Action = record.action;
        header->FileNameLength = record.nameBytes == DWORD(-1) ? nameBytes : record.nameBytes;
        header->NextEntryOffset = record.next != DWORD(-1) ? record.next : (i + 1 < records.size() ? size : 0);
        std::memcpy(header->FileName, record.name.GetString(), nameBytes);
        offset += size;
    }
    buffer.used = offset;
}

using Lines = std::vector<CString>;

Lines Walk(const Buffer& buffer, DWORD bytes, const CString& folder, CString& pending)
{
    Lines lines;
    WalkChangeRecords(buffer.bytes, bytes, folder, pending, [&](ChangeKind kind, const CString& path, const CString& newPath) {
        static const wchar_t* kNames[] = {L"added", L"removed", L"modified", L"renamed"};
        lines.push_back(CString(kNames[DWORD(kind)]) + L" " + path + (newPath.IsEmpty() ? CString() : L" > " + newPath));
    });
    return lines;
}

TEST(ChangeRecordWalk, RecordsBecomeChangesWithFullPaths)
{
    const CString longName(L'n', 300);  // 600 bytes, taken up to 520
    const struct {
        const wchar_t* what;
        const wchar_t* folder;
        std::vector<Record> records;
        Lines expected;
    } rows[] = {
        {L"kinds", L"C:\\Media",
         {{FILE_ACTION_ADDED, L"a.mp4"}, {FILE_ACTION_REMOVED, L"b.mp4"}, {FILE_ACTION_MODIFIED, L"c.mp4"},
          {FILE_ACTION_RENAMED_OLD_NAME, L"d.mp4"}, {FILE_ACTION_RENAMED_NEW_NAME, L"e.mp4"}},
         {L"added C:\\Media\\a.mp4", L"removed C:\\Media\\b.mp4", L"modified C:\\Media\\c.mp4",
          L"renamed C:\\Media\\d.mp4 > C:\\Media\\e.mp4"}},
        {L"drive root", L"D:\\", {{FILE_ACTION_ADDED, L"a.txt"}}, {L"added D:\\a.txt"}},
        {L"long name", L"C:", {{FILE_ACTION_ADDED, longName}}, {L"added C:\\" + CString(L'n', 260)}},
        {L"name up to its null", L"C:", {{FILE_ACTION_ADDED, CString(L"ab") + L'\0' + L"cd"}}, {L"added C:\\ab"}},
        {L"lone new name, then more", L"C:",
         {{FILE_ACTION_RENAMED_NEW_NAME, L"n.txt"}, {FILE_ACTION_REMOVED, L"r.txt"}},
         {L"added C:\\n.txt", L"removed C:\\r.txt"}},
        {L"unknown action ends the walk", L"C:", {{FILE_ACTION_ADDED, L"a"}, {99, L"b"}, {FILE_ACTION_ADDED, L"c"}},
         {L"added C:\\a"}},
        {L"next offset past the bytes", L"C:", {{FILE_ACTION_ADDED, L"a", DWORD(-1), 4000}, {FILE_ACTION_ADDED, L"b"}},
         {L"added C:\\a"}},
        {L"name length past the bytes", L"C:", {{FILE_ACTION_ADDED, L"abc", 5000}}, {L"added C:\\abc"}},
    };
    for (const auto& row : rows) {
        Buffer buffer;
        Fill(buffer, row.records);
        CString pending;
        EXPECT_EQ(Walk(buffer, buffer.used, row.folder, pending), row.expected) << row.what;
        EXPECT_TRUE(pending.IsEmpty()) << row.what;
    }
}

TEST(ChangeRecordWalk, OnlyTheBytesReturnedAreWalked)
{
    Buffer buffer;
    Fill(buffer, {{FILE_ACTION_ADDED, L"first.txt"}, {FILE_ACTION_ADDED, L"second.txt"}});
    CString pending;
    // The second record lies beyond what this completion returned.
    const DWORD firstOnly = DWORD(offsetof(FILE_NOTIFY_INFORMATION, FileName)) + 20;
    EXPECT_EQ(Walk(buffer, firstOnly, L"C:", pending), Lines{L"added C:\\first.txt"});
    // Zero bytes after a full read: the old records are not replayed.
    EXPECT_EQ(Walk(buffer, 0, L"C:", pending), Lines{});
    // A header cut short is not read.
    EXPECT_EQ(Walk(buffer, 8, L"C:", pending), Lines{});
}

TEST(ChangeRecordWalk, ARenameSplitOverTwoCompletionsStaysOneRename)
{
    Buffer buffer;
    CString pending;
    Fill(buffer, {{FILE_ACTION_ADDED, L"x"}, {FILE_ACTION_RENAMED_OLD_NAME, L"old.txt"}});
    EXPECT_EQ(Walk(buffer, buffer.used, L"C:\\M", pending), Lines{L"added C:\\M\\x"});
    EXPECT_EQ(pending, L"C:\\M\\old.txt");
    Fill(buffer, {{FILE_ACTION_RENAMED_NEW_NAME, L"new.txt"}, {FILE_ACTION_MODIFIED, L"y"}});
    EXPECT_EQ(Walk(buffer, buffer.used, L"C:\\M", pending),
              (Lines{L"renamed C:\\M\\old.txt > C:\\M\\new.txt", L"modified C:\\M\\y"}));
    EXPECT_TRUE(pending.IsEmpty());
    // An overflow loses the new name: the old one is dropped with it.
    pending = L"C:\\M\\old.txt";
    EXPECT_EQ(Walk(buffer, 0, L"C:\\M", pending), Lines{});
    EXPECT_TRUE(pending.IsEmpty());
}

} // namespace
