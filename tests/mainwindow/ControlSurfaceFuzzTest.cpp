// Every row of the control surface's own tables (the studio's properties and
// commands, an item's "prop:" rows), walked with hostile values at full access
// and at the row's lowest level: after each row the studio answers and its heaps
// are sound, and a text a row took comes back whole from a saved show.
#include <windows.h>

#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgCommands.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourcePropertyRows.h"

namespace {

// Names the walk leaves out, and why.
struct Skipped {
    const wchar_t* name;
    const wchar_t* reason;
};

// Rows whose value a show does not keep, though a get gives it back.
const Skipped kNotKept[] = {
    {L"prop:BrowserType", L"the page's browser is chosen anew at each start"},
};

// Commands that ask the user when they are given no text: they get every value but the empty one.
const Skipped kAskWithoutText[] = {
    {L"addscreen", L"opens the screen picker, which waits for the user"},
};

template <size_t N> bool Lists(const Skipped (&table)[N], const wchar_t* name)
{
    for (const Skipped& entry : table)
        if (wcscmp(entry.name, name) == 0) return true;
    return false;
}

// The values every row is given: numbers at and past their limits, lists of the
// wrong length, markup, paths and addresses, texts with characters XML cannot
// hold and a text longer than any field.
std::vector<CString> HostileValues()
{
    return {
        L"",
        L"0",
        L"-1",
        L"2147483648",
        L"-9223372036854775809",
        L"18446744073709551616",
        L"1e308",
        L"nan",
        L"0,0,0,0",
        L"-1,-1,-1,-1,-1",
        L"99999,99999",
        L"{00000000-0000-0000-0000-000000000000}",
        L"{",
        L"%s%n%x%d",
        L"<configuration><a b=\"1\"/></configuration>",
        L"<x",
        L"&amp;\"'<>|*:",
        L"..\\..\\fuzz",
        L"\\\\?\\fuzz",
        L"http://127.0.0.1:1/",
        L"javascript:void(0)",
        L"x\x01y",
        L"\x1f\x08\xFFFE\xFFFF|\t\r\n",
        L"\xD800|\xDC00",
        L"\xFDD0" L"0001\xFDD0",
        CString(L'A', 70000),
        CString(L'|', 4000),
    };
}

// Every heap of the process is sound.
bool HeapsAreSound()
{
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(DWORD(std::size(heaps)), heaps);
    for (DWORD i = 0; i < count && i < std::size(heaps); ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

// The names that reach a row: a prefix gets a tail, an indexed name its first view too.
template <class Row> std::vector<CString> NamesOf(const Row& row, const wchar_t* prefix)
{
    const CString name = CString(prefix) + row.name;
    switch (row.match) {
    case PropertyMatch::kPrefix:
        return {name + L"fuzz"};
    case PropertyMatch::kIndexed:
        return {name, name + L":0"};
    default:
        return {name};
    }
}

// The levels a row is walked at: full access and the lowest that it serves.
std::vector<int> LevelsOf(uint8_t level)
{
    if (level >= 255) return {255};
    return {255, int(level)};
}

constexpr wchar_t kShow[] = L"<configuration><placement name=\"A\">"
                            L"<item type=\"1\" item=\"C:\\m\\clip.mp4\"/>"
                            L"<item type=\"4\" item=\"C:\\p\\logo.png\"/>"
                            L"<item type=\"8\" item=\"http://example.com/\"/>"
                            L"</placement><placement name=\"B\"/></configuration>";

class ControlSurfaceFuzz : public StandinTest {
protected:
    ControlSurfaceFuzz() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"fuzz")) {}
    void SetUp() override
    {
        // Rows that write files write them where the test looks.
        GetCurrentDirectoryW(MAX_PATH, m_folderBefore);
        ASSERT_TRUE(SetCurrentDirectoryW(m_scratch.File(L"")));
        ASSERT_EQ(dlg.LoadPresentation(kShow), S_OK);
    }
    void TearDown() override
    {
        SetCurrentDirectoryW(m_folderBefore);
        StandinTest::TearDown();
    }

    CVideoItem* Item(size_t index)
    {
        const auto& scene = dlg.m_scenes.m_scenes.front();
        return index < scene->m_items.size() ? std::next(scene->m_items.begin(), long(index))->Get() : nullptr;
    }
    size_t ItemCount() { return dlg.m_scenes.m_scenes.front()->m_items.size(); }
    void ExpectTheStudioAnswers(const CString& row)
    {
        CString count;
        EXPECT_EQ(dlg.AccessProperty(L"scenecount", count, 1, 255), S_OK) << row.GetString();
        EXPECT_TRUE(HeapsAreSound()) << row.GetString();
    }
    // Saves the show and loads it again: what 'read' gives must not change.
    template <class Read> void ExpectASaveKeeps(const CString& row, const CString& value, Read read)
    {
        const CString before = read();
        const CString file = m_scratch.File(L"fuzz.MPres");
        ASSERT_EQ(dlg.SavePresentation(file), S_OK) << row.GetString();
        ASSERT_EQ(dlg.LoadPresentation(file), S_OK) << row.GetString() << " took " << value.Left(40).GetString();
        EXPECT_EQ(read(), before) << row.GetString();
    }

    ScratchFolder m_scratch;
    wchar_t m_folderBefore[MAX_PATH] = {};
    CCorvixMavrenDlg dlg;
};

TEST_F(ControlSurfaceFuzz, StudioPropertiesAndCommands)
{
    const std::vector<CString> values = HostileValues();
    for (const MainDlgPropertyRow& row : MainDlgPropertyRows()) {
        if (!row.get && !row.set) continue;
        for (const CString& name : NamesOf(row, L"")) {
            for (const CString& value : values) {
                for (const int level : LevelsOf(row.setLevel)) {
                    CString written = value;
                    const HRESULT set = dlg.AccessProperty(name, written, 0, level);
                    CString read;
                    if (SUCCEEDED(set) && SUCCEEDED(dlg.AccessProperty(name, read, 1, 255)) && !value.IsEmpty() &&
                        read == value)
                        ExpectASaveKeeps(name, value, [&] {
                            CString now;
                            dlg.AccessProperty(name, now, 1, 255);
                            return now;
                        });
                }
                for (const int level : LevelsOf(row.getLevel)) {
                    CString read = value;
                    dlg.AccessProperty(name, read, 1, level);
                }
            }
            ExpectTheStudioAnswers(name);
        }
    }
    for (const CommandRow& row : MainDlgCommandRows()) {
        std::vector<CString> words{row.word};
        if (row.orPrefix) words.push_back(CString(row.word) + L":0");
        for (const CString& word : words) {
            for (const CString& value : values) {
                if (value.IsEmpty() && Lists(kAskWithoutText, row.word)) continue;
                for (const int level : LevelsOf(row.level)) dlg.Call(word, value, level);
            }
            ExpectTheStudioAnswers(word);
            // The items a command added go, so that the next command's walk is as short.
            ASSERT_EQ(dlg.LoadPresentation(kShow), S_OK);
        }
    }
}

TEST_F(ControlSurfaceFuzz, ItemProperties)
{
    const std::vector<CString> values = HostileValues();
    const auto read = [this](size_t index, const CString& name) {
        CString now;
        if (CVideoItem* item = Item(index)) item->PropertyCall(name, now, 1, 255);
        return now;
    };
    const auto walk = [&](auto rows) {
        for (const auto& row : rows) {
            if (!row.get && !row.set) continue;
            for (const CString& name : NamesOf(row, kPropPrefix)) {
                for (const CString& value : values) {
                    for (const int level : LevelsOf(row.setLevel)) {
                        // Every item takes the value before one save shows what each kept.
                        std::vector<size_t> took;
                        for (size_t index = 0; index < ItemCount(); ++index) {
                            CString written = value;
                            if (SUCCEEDED(Item(index)->PropertyCall(name, written, 0, level)) && !value.IsEmpty() &&
                                read(index, name) == value && !Lists(kNotKept, name))
                                took.push_back(index);
                        }
                        if (took.empty()) continue;
                        ExpectASaveKeeps(name, value, [&] {
                            CString all;
                            for (const size_t index : took) all += read(index, name) + L"\n";
                            return all;
                        });
                    }
                    for (const int level : LevelsOf(row.getLevel)) {
                        for (size_t index = 0; index < ItemCount(); ++index) {
                            CString got = value;
                            Item(index)->PropertyCall(name, got, 1, level);
                        }
                    }
                }
                for (size_t index = 0; index < ItemCount(); ++index) {
                    CString itemName;
                    EXPECT_EQ(Item(index)->PropertyCall(L"prop:name", itemName, 1, 255), S_OK) << name.GetString();
                }
                ExpectTheStudioAnswers(name);
            }
        }
    };
    for (const SourceRows rows :
         {SourceContentRows(), SourceAudioRows(), SourceVideoRows(), SourceCaptureRows(), SourceReplayRows()})
        walk(rows);
    for (const ItemRows rows : {ItemIdentityRows(), ItemPlacementRows(), ItemLookRows(), ItemKeyRows(), ItemOverlayRows()})
        walk(rows);
}

} // namespace
