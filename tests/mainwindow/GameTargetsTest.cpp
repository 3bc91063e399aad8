// The main window's game list as the capture targets read it, and the game
// and window capture timer on a source of a scene.
#include <iterator>
#include <utility>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/KRXMLParser.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

CCorvixGameSourceXML_src Game(DWORD pid, uint32_t lastFrame)
{
    CCorvixGameSourceXML_src game;
    game.m_pid = pid;
    game.m_lastFrameTs = lastFrame;
    game.m_gapiType = L"dx";
    return game;
}

std::vector<DWORD> Pruned(CCorvixMavrenDlg& dlg, bool dropStale)
{
    CCorvixGameSourceXML list;
    list.m_sources.push_back(Game(1, 0));  // emptied first
    EXPECT_EQ(dlg.PruneGameSourceList(list, dropStale), 0);
    std::vector<DWORD> pids;
    for (const CCorvixGameSourceXML_src& game : list.m_sources) pids.push_back(game.m_pid);
    return pids;
}

TEST(GameList, PruningDropsTheStudioAndStaleGames)
{
    CCorvixMavrenDlg dlg;
    const DWORD self = GetCurrentProcessId();
    const uint32_t now = 10000;
    dlg.m_timers.clock.Set(now);
    dlg.m_timers.games.m_sources = {Game(11, now - 2000), Game(self, now), Game(12, now - 2001), Game(13, now)};
    EXPECT_EQ(Pruned(dlg, false), (std::vector<DWORD>{11, 12, 13}));
    EXPECT_EQ(Pruned(dlg, true), (std::vector<DWORD>{11, 13}));

    // Pages get the pruned list, stale games included.
    CString listed;
    ASSERT_EQ(dlg.AccessProperty(L"gsenum", listed, 1, 10), S_OK);
    EXPECT_NE(listed.Find(L"\"12\""), -1) << listed.GetString();
    EXPECT_EQ(listed.Find(CString(L"\"") + std::to_wstring(self).c_str() + L"\""), -1) << listed.GetString();

    dlg.m_timers.enableSelf = 1;
    EXPECT_EQ(Pruned(dlg, true), (std::vector<DWORD>{11, self, 13}));
    dlg.m_enableGameSources = 0;
    EXPECT_EQ(Pruned(dlg, false), std::vector<DWORD>{});
    ASSERT_EQ(dlg.AccessProperty(L"gsenum", listed, 1, 10), S_OK);
    EXPECT_EQ(listed.Find(L"\"11\""), -1) << listed.GetString();

    // Across the wrap of the 32-bit tick count.
    dlg.m_enableGameSources = 1;
    dlg.m_timers.clock.Set(0x100000100ull);
    dlg.m_timers.games.m_sources = {Game(21, 0xFFFFFF00u), Game(22, uint32_t(0x100 - 2001))};
    EXPECT_EQ(Pruned(dlg, true), (std::vector<DWORD>{21}));
}

// A main window with one scene showing a game capture source of this process.
class GameTimer : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
        CreateVideoItem(item);
        CreateVideoSource(source);
        source->m_owner = &dlg;
        source->m_type = kSourceGame;
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        CString image(self);
        image = image.Mid(image.ReverseFind(L'\\') + 1);
        source->m_item = FormatString(L"<src pid=\"0\" imagename=\"%s\" />", image);
        CVideoPlaceConfig* scene = dlg.m_scenes.m_scenes.front().Get();
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        item->AttachSource(source.Get());
        dlg.m_timers.enableSelf = 1;
    }
    void TearDown() override
    {
        dlg.m_scenes.m_scenes.front()->m_items.clear();
        StandinTest::TearDown();
    }
    void Tick(uint64_t now)
    {
        dlg.m_timers.clock.Set(now);
        dlg.OnTimer(103);
    }
    // Whether timer 106 at that time reloaded the source: a reload disconnects
    // first, which empties the page settings.
    bool ReloadedByTimer106(uint64_t now)
    {
        source->SetPageSetting(L"mark", L"1");
        dlg.m_timers.clock.Set(now);
        dlg.OnTimer(106);
        CString mark;
        return !source->GetPageSetting(L"mark", mark);
    }

    CCorvixMavrenDlg dlg;
    CPageListener page{dlg.m_appEventHandlers};
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
};

TEST_F(GameTimer, AnUnconnectedSourceFindsItsHookedGameAndTellsThePages)
{
    const uint64_t now = 50000;
    Tick(now);  // nothing hooked yet
    EXPECT_TRUE(page.Scripts(L"gsupdate").empty());
    // The game enumerator now lists this process, rendering.
    ASSERT_EQ(ScriptStandin(FindStandin(L"gameenum").Get(), L"list",
                            FormatString(L"<configuration><src pid=\"%u\" GapiType=\"dx\" lastframets=\"%u\" />"
                                         L"</configuration>",
                                         unsigned(GetCurrentProcessId()), unsigned(now + 2001))),
              S_OK);
    Tick(now + 2000);  // too soon after the last attempt
    EXPECT_TRUE(page.Scripts(L"gsupdate").empty());
    Tick(now + 2001);
    CString items;
    source->PropertyCall(L"itemlist", items, 1, CCorvixMavrenDlg::kFullAccess);
    EXPECT_EQ(page.Scripts(L"gsupdate"),
              std::vector<CString>{FormatString(L"AppOnEvent('gsupdate', 'videoitem:%s', '');", items)});
}

TEST_F(GameTimer, AStoppedFrameCountEndsReceivingAfterMoreThan2000Ms)
{
    SourceTimerState& state = source->m_timerState;
    source->m_objectState = 1;  // its engine object reported that it is ready
    source->m_statsFramesRendered = 5;
    Tick(1000);  // a new count: receiving
    EXPECT_TRUE(state.receiving);
    Tick(3000);
    EXPECT_TRUE(state.receiving);
    Tick(3001);
    EXPECT_FALSE(state.receiving);
    EXPECT_TRUE(page.Scripts(L"gsupdate").empty());
}

// Timer 106: a screen source whose object reports that it runs stays as it is;
// one that does not is reloaded, at most every 2000 ms.
TEST_F(GameTimer, OnlyAScreenSourceThatIsNotConnectedIsReloaded)
{
    source->m_type = kSourceScreen;
    source->m_item = L"<screen />";
    source->m_useCount = 1;  // in use: a reload disconnects it first
    source->m_objectState = 1;
    EXPECT_FALSE(ReloadedByTimer106(10000));
    source->m_objectState = 0;
    EXPECT_TRUE(ReloadedByTimer106(10000));
    EXPECT_FALSE(ReloadedByTimer106(12000));
    EXPECT_TRUE(ReloadedByTimer106(12001));
    source->m_useCount = 0;
}

// The timers walk the user, keyed and group scenes; the holding scene keeps
// only items that left their scenes.
TEST_F(GameTimer, ASourceInsideAGroupIsVisitedAndOneOfTheHoldingSceneIsNot)
{
    source->m_type = kSourceScreen;
    source->m_item = L"<screen />";
    source->m_useCount = 1;
    source->m_objectState = 0;  // not connected: reloaded when visited
    ComPtr<CVideoPlaceConfig> group;
    ASSERT_EQ(dlg.m_scenes.CreateScene(group), S_OK);
    dlg.m_scenes.m_scenes.front()->m_items.clear();
    group->m_items.push_back(item);
    dlg.m_scenes.AddNestedScene(group.Get());
    EXPECT_TRUE(ReloadedByTimer106(10000));

    dlg.m_scenes.RemoveNestedScene(group.Get());
    group->m_items.clear();
    dlg.m_scenes.m_holdingScene->m_items.push_back(item);
    EXPECT_FALSE(ReloadedByTimer106(20000));
    dlg.m_scenes.m_holdingScene->m_items.clear();
    source->m_useCount = 0;
}

} // namespace

namespace {

TEST_F(GameTimer, ASourceThatFollowsTheForegroundSwitchesToItsGame)
{
    const DWORD self = GetCurrentProcessId();
    source->m_gameCapTrackActive = 1;
    source->m_item = L"<src pid=\"0\" replace=\"logo.png\" />";
    dlg.m_timers.minimumGameSize = {1280, 720};
    CCorvixGameSourceXML_src game = Game(self, 0);
    game.m_width = 1280;
    game.m_height = 720;
    dlg.m_timers.games.m_sources = {game};

    // A source no loaded item uses keeps its description.
    EXPECT_EQ(dlg.FindForegroundGame(self, true), 0);
    EXPECT_EQ(source->m_item, L"<src pid=\"0\" replace=\"logo.png\" />");
    source->m_useCount = 1;

    source->m_gameCapTrackActiveFullscreen = 1;
    EXPECT_EQ(dlg.FindForegroundGame(self, false), 0);  // a window that is not full-screen
    source->m_gameCapTrackActiveFullscreen = 0;
    EXPECT_EQ(dlg.FindForegroundGame(self, false), 1);
    CKRXMLParser2 description;
    ASSERT_EQ(description.LoadXml(source->m_item), S_OK);
    EXPECT_EQ(description.GetAttributeValue(L"pid"), FormatString(L"%u", self));
    EXPECT_EQ(description.GetAttributeValue(L"replace"), L"logo.png");
    EXPECT_EQ(page.Scripts(L"gsupdate").size(), 1u);

    source->m_gameRecord = game;  // now shown: nothing to switch
    EXPECT_EQ(dlg.FindForegroundGame(self, false), 0);

    // The game shrinks below the minimum: the target is let go.
    dlg.m_timers.games.m_sources.front().m_width = 640;
    source->m_processId = self;
    EXPECT_EQ(dlg.FindForegroundGame(self, true), 0);
    EXPECT_EQ(source->m_processId, 0u);

    // With no window in front a target whose game is gone is let go all the same.
    dlg.m_timers.games.m_sources.clear();
    source->m_processId = self;
    dlg.m_timers.foregroundProcess = 99;
    dlg.FollowForegroundWindow(nullptr);
    EXPECT_EQ(source->m_processId, 0u);
    EXPECT_EQ(dlg.m_timers.foregroundProcess, 0u);
    source->m_useCount = 0;
}

} // namespace
