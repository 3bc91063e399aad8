#include "common/Test.h"

#include "model/VideoSourcePlace.h"

namespace {

// Three files: a.mp4 plays three times, b.mp4 is disabled, c.mp4 plays once.
CVideoSourcePlace PlaylistSource()
{
    CVideoSourcePlace source;
    source.m_type = 1;
    source.m_filePlaylist = L"a.mp4*cfg*1*100,3*80*0*10*90*50s,20*A|b.mp4**0*0*100*0*0*0**B|c.mp4**1*0*100*2*7*8*5c*C";
    source.RebuildFileList();
    return source;
}

} // namespace

TEST(FilePlaylist, RepeatsThenMovesOnSkippingDisabledEntries)
{
    CVideoSourcePlace source = PlaylistSource();
    EXPECT_EQ(source.PlayFirstFileEntry(), 1);
    EXPECT_EQ(source.m_item, L"a.mp4*cfg");
    EXPECT_EQ(source.m_inPoint, 10);
    ASSERT_EQ(source.m_cueList.size(), 2u);
    EXPECT_EQ(source.m_cueList[0].time, 20);

    const struct {
        int result;
        const wchar_t* item;
    } steps[] = {
        {2, L"a.mp4*cfg*1"}, {2, L"a.mp4*cfg*2"}, {1, L"c.mp4*"}, {0, L"c.mp4*"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(source.PlayNextFileEntry(), step.result) << testing::PrintToString(CString(step.item));
        EXPECT_EQ(source.m_item, step.item);
    }
    EXPECT_EQ(source.m_fDeinterlace, 2);
    EXPECT_EQ(source.m_cuePoints, L"5c");
    int32_t volume = 0;
    EXPECT_TRUE(source.GetCurrentEntryVolume(volume));
    EXPECT_EQ(volume, 100);
}

TEST(FilePlaylist, EndlessRepeatAndTypesThatDoNotAdvance)
{
    CVideoSourcePlace source = PlaylistSource();
    source.m_fileList[0].repeat = 0;
    source.m_item = L"a.mp4*cfg*41";
    EXPECT_EQ(source.PlayNextFileEntry(), 2);
    EXPECT_EQ(source.m_item, L"a.mp4*cfg*42");

    source.m_type = 2;  // a device has no playlist
    EXPECT_EQ(source.PlayNextFileEntry(), 0);
    EXPECT_EQ(source.m_item, L"a.mp4*cfg*42");

    // An item that names no entry starts from the first enabled one.
    source.m_type = 8;
    source.m_item = L"elsewhere.mp4";
    EXPECT_EQ(source.PlayNextFileEntry(), 1);
    EXPECT_EQ(source.m_item, L"a.mp4*cfg");
    EXPECT_EQ(source.m_type, 1u);
}

TEST(FilePlaylist, CurrentEntryIsMatchedOnPathAndExtra)
{
    CVideoSourcePlace source = PlaylistSource();
    int32_t repetition = 9;
    source.m_item = L"a.mp4";  // extra differs
    EXPECT_EQ(source.FindCurrentFileEntry(repetition), -1);
    EXPECT_EQ(repetition, 0);
    EXPECT_EQ(source.LoadCurrentFileEntry(), -1);
    source.m_item = L"a.mp4*cfg*-3";
    EXPECT_EQ(source.FindCurrentFileEntry(repetition), 0);
    EXPECT_EQ(repetition, 0);
    // Reselecting the current entry keeps the values the user changed meanwhile.
    source.m_inPoint = 33;
    EXPECT_EQ(source.SelectFileEntry(0, 1), 0);
    EXPECT_EQ(source.m_inPoint, 33);
    EXPECT_EQ(source.SelectFileEntry(3, 0), 0);
    EXPECT_EQ(source.m_item, L"a.mp4*cfg*1");
}

TEST(FilePlaylist, StoreWritesTheListBackInItsOwnForm)
{
    CVideoSourcePlace source = PlaylistSource();
    source.m_item = L"c.mp4*";
    source.m_inPoint = 1;
    source.m_outPoint = 2;
    source.m_cuePoints = L"3,4p";
    source.m_fDeinterlace = 1;
    source.StoreCurrentFileEntry();
    EXPECT_EQ(source.m_filePlaylist,
              L"a.mp4*cfg*1*100,3*80*0*10*90*50s,20*A|b.mp4**0*0*100*0*0*0**B|c.mp4**1*0*100*1*1*2*3,4p*C");
    source.m_inPoint = source.m_outPoint = 0;
    EXPECT_EQ(source.LoadCurrentFileEntry(), 2);
    EXPECT_EQ(source.m_outPoint, 2);
}
