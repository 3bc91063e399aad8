#include "common/Test.h"
#include "common/TestFiles.h"

#include <windows.h>

#include "ModelTestXml.h"
#include "core/StringHelpers.h"
#include "core/KRRegParser.h"
#include "model/TrackHtmlWindowList.h"

namespace {

constexpr wchar_t kTestKey[] = L"Software\\CorvixMavrenTests\\TrackHtmlWindowList";

// Removes the test's own key before and after.
struct TestRegistryKey {
    TestRegistryKey() { Remove(); }
    ~TestRegistryKey() { Remove(); }
    static void Remove()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\CorvixMavrenTests");
    }
};

void Fill(CTrackHtmlWindowList& list)
{
    CTrackHtmlWindow shell;
    shell.m_placement.showCmd = 3;
    shell.m_placement.rcNormalPosition = RECT{-10, 20, 1290, 740};
    list.m_windows[L"shell"] = shell;
    list.m_windows[L"Props"] = CTrackHtmlWindow();
}

void ExpectFilled(const CTrackHtmlWindowList& list)
{
    ASSERT_EQ(list.m_windows.size(), 2u);
    const CTrackHtmlWindow& shell = list.m_windows.at(L"shell");
    EXPECT_EQ(shell.m_placement.showCmd, 3u);
    EXPECT_EQ(shell.m_placement.rcNormalPosition.left, -10);
    EXPECT_EQ(shell.m_placement.rcNormalPosition.bottom, 740);
    EXPECT_EQ(list.m_windows.at(L"Props").m_placement.showCmd, 0u);  // a new entry is all zero
}

} // namespace

TEST(TrackHtmlWindowList, DuplicateNamesKeepTheLastAndShowCmdDefaultsToFive)
{
    CTrackHtmlWindowList list;
    EXPECT_TRUE(LoadElement(L"<config><window __map_id='a' n_left='1'/><window __map_id='a' showCmd='' n_left='2'/></config>",
                            L"config")
                    .ExchangeObject(list));
    ASSERT_EQ(list.m_windows.size(), 1u);
    EXPECT_EQ(list.m_windows.at(L"a").m_placement.rcNormalPosition.left, 2);
    EXPECT_EQ(list.m_windows.at(L"a").m_placement.showCmd, 5u);

    CXMLSerializeContext out = SaveRecordXml(list, 0, L"config");
    EXPECT_EQ(WithoutLayout(out.Child(L"config", CXMLSerializeContext::kElement, true).GetXml()),
              CString(L"<config><window __map_id=\"a\" showCmd=\"5\" n_left=\"2\" n_top=\"0\" n_right=\"0\" n_bottom=\"0\"/>"
                      L"</config>"));
}

TEST(TrackHtmlWindowList, PlacementsSurviveAFile)
{
    ScratchFolder folder;
    const CString file = folder.File(L"placements.xml");
    {
        CTrackHtmlWindowList list;
        list.SetFile(file);
        EXPECT_TRUE(list.m_windows.empty());
        Fill(list);
        list.Save();
    }
    CTrackHtmlWindowList again;
    again.SetFile(file);
    ExpectFilled(again);

    WriteFileBytes(file, "<config><window __map_id='x'");
    CTrackHtmlWindowList broken;
    broken.m_windows[L"stale"] = CTrackHtmlWindow();
    broken.SetFile(file);
    EXPECT_TRUE(broken.m_windows.empty());
}

TEST(TrackHtmlWindowList, PlacementsSurviveTheRegistryValue)
{
    TestRegistryKey key;
    {
        CTrackHtmlWindowList list;
        list.SetRegistryKey(kTestKey);
        EXPECT_TRUE(list.m_windows.empty());
        Fill(list);
        list.Save();
    }
    CKRRegParser parser(HKEY_CURRENT_USER, kTestKey);
    CString text;
    EXPECT_EQ(parser.ReadString(L"wpconfig", text, L""), S_OK);
    EXPECT_NE(text.Find(L"__map_id=\"shell\""), -1) << ToUtf8(text);

    CTrackHtmlWindowList again;
    again.SetRegistryKey(kTestKey);
    ExpectFilled(again);

    // Switching to a file saves to the key first, then reads only the file.
    ScratchFolder folder;
    again.m_windows.erase(L"Props");
    again.SetFile(folder.File(L"none.xml"));
    EXPECT_TRUE(again.m_windows.empty());
    CTrackHtmlWindowList back;
    back.SetRegistryKey(kTestKey);
    EXPECT_EQ(back.m_windows.size(), 1u);
}

TEST(TrackHtmlWindowList, PlacementsAreFittedToTheMonitor)
{
    const RECT monitor{0, 0, 1920, 1080};
    const struct {
        const char* name;
        RECT window, expected;
    } cases[] = {
        {"inside: unchanged", {100, 100, 900, 700}, {100, 100, 900, 700}},
        {"monitor gone: centred with its size", {5000, 200, 5800, 800}, {560, 240, 1360, 840}},
        {"wider and taller than the monitor: its size, at its edges", {-50, -20, 2100, 1200}, {0, 0, 1920, 1080}},
        {"wider than the monitor: its width, left edge", {300, 100, 2500, 500}, {0, 100, 1920, 500}},
        {"hanging over the bottom right", {1800, 1000, 2000, 1100}, {1720, 980, 1920, 1080}},
        {"off a second monitor, too big: shrunk and centred", {3000, 0, 5200, 600}, {0, 240, 1920, 840}},
    };
    for (const auto& test : cases) {
        const RECT fitted = FitWindowToMonitor(test.window, monitor);
        EXPECT_TRUE(EqualRect(&fitted, &test.expected))
            << test.name << ": " << fitted.left << "," << fitted.top << "," << fitted.right << "," << fitted.bottom;
    }
}

TEST(TrackHtmlWindowList, CapturedPlacementsRestore)
{
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 100, 120, 400, 300, nullptr, nullptr,
                                          nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ScratchFolder folder;
    const CString file = folder.File(L"placements.xml");
    {
        CTrackHtmlWindowList list;
        list.SetFile(file);
        ::ShowWindow(window, SW_MINIMIZE);
        list.Capture(L"w", window);  // saved at once
    }
    CTrackHtmlWindowList again;
    again.SetFile(file);
    ASSERT_EQ(again.m_windows.count(L"w"), 1u);
    const WINDOWPLACEMENT& stored = again.m_windows.at(L"w").m_placement;
    EXPECT_EQ(stored.showCmd, UINT(SW_SHOWMINIMIZED));
    EXPECT_EQ(stored.rcNormalPosition.left, 100);
    EXPECT_EQ(stored.rcNormalPosition.right, 500);
    EXPECT_EQ(stored.ptMinPosition.x, 0);  // minimized and maximized positions are not kept

    ::ShowWindow(window, SW_RESTORE);
    ::SetWindowPos(window, nullptr, 10, 10, 200, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    again.Restore(L"w", window);
    EXPECT_TRUE(::IsIconic(window));
    again.Restore(L"unknown", window);  // nothing

    // Without a place to keep them, captures stay in memory.
    CTrackHtmlWindowList memory;
    memory.Capture(L"m", window);
    EXPECT_EQ(memory.m_windows.count(L"m"), 1u);
    ::DestroyWindow(window);
}
