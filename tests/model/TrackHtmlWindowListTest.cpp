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
    shell.m_showCmd = 3;
    shell.m_normalPosition = RECT{-10, 20, 1290, 740};
    list.m_windows[L"shell"] = shell;
    list.m_windows[L"Props"] = CTrackHtmlWindow();
}

void ExpectFilled(const CTrackHtmlWindowList& list)
{
    ASSERT_EQ(list.m_windows.size(), 2u);
    const CTrackHtmlWindow& shell = list.m_windows.at(L"shell");
    EXPECT_EQ(shell.m_showCmd, 3u);
    EXPECT_EQ(shell.m_normalPosition.left, -10);
    EXPECT_EQ(shell.m_normalPosition.bottom, 740);
    EXPECT_EQ(list.m_windows.at(L"Props").m_showCmd, 5u);
}

} // namespace

TEST(TrackHtmlWindowList, DuplicateNamesKeepTheLastAndShowCmdDefaultsToFive)
{
    CTrackHtmlWindowList list;
    EXPECT_TRUE(LoadElement(L"<config><window __map_id='a' n_left='1'/><window __map_id='a' showCmd='' n_left='2'/></config>",
                            L"config")
                    .ExchangeObject(list));
    ASSERT_EQ(list.m_windows.size(), 1u);
    EXPECT_EQ(list.m_windows.at(L"a").m_normalPosition.left, 2);
    EXPECT_EQ(list.m_windows.at(L"a").m_showCmd, 5u);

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
