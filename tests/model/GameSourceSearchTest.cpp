// Which hooked game a game-capture description wants, over a table of processes.
#include "model/CorvixGameSourceXML.h"

#include <map>

#include "common/Test.h"

namespace {

// Processes answered from tables instead of the running system.
class TableProcesses : public GameSearchProcesses {
public:
    CString ImagePath(DWORD process) override
    {
        const auto found = images.find(process);
        return found == images.end() ? CString() : found->second;
    }
    const ProcessParents& Parents() override { return parents; }
    const ProcessImages& Images() override { return images; }
    std::vector<DWORD> SkypeProcesses(const CString& profile) override
    {
        return profile == L"work" ? skypeOfWork : std::vector<DWORD>{};
    }

    ProcessImages images;
    ProcessParents parents;
    std::vector<DWORD> skypeOfWork;
};

// A hooked game; its graphics API and handle differ from what descriptions want
// unless a test says otherwise.
CCorvixGameSourceXML_src Game(DWORD pid, const wchar_t* gapi = L"dx", uint64_t handle = 1)
{
    CCorvixGameSourceXML_src game;
    game.m_pid = pid;
    game.m_gapiType = gapi;
    game.m_handle = handle;
    return game;
}

class GameSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        processes.images = {{100, L"\\device\\harddiskvolume2\\games\\game.exe"},
                            {200, L"\\device\\harddiskvolume2\\tools\\launcher64.exe"},
                            {300, L"\\device\\harddiskvolume2\\other\\game.exe"},
                            {400, L"\\device\\harddiskvolume2\\chat\\skype.exe"},
                            {500, L"\\device\\harddiskvolume2\\store\\store.exe"},
                            {600, L"\\device\\harddiskvolume2\\store\\child.exe"}};
        processes.parents.Add(600, 500);
        processes.parents.Add(300, 100);
    }
    // The score, with the chosen pid, render fix and filter.
    int Find(const wchar_t* description, DWORD preferred = 0)
    {
        found = CCorvixGameSourceXML_src();
        renderFix = 0;
        filter.Empty();
        return games.FindGameSource(description, found, renderFix, filter, preferred, processes);
    }

    TableProcesses processes;
    CCorvixGameSourceXML games;
    CCorvixGameSourceXML_src found;
    int32_t renderFix = 0;
    CString filter;
};

TEST_F(GameSearch, PatternsScoreByFullPathOrFileName)
{
    games.m_sources = {Game(100), Game(200)};
    const struct {
        const wchar_t* imageName;
        int score;
        DWORD pid;
    } cases[] = {
        {L"game.exe|launcher*.exe", 0x40000, 100},                       // the earlier of a tie
        {L"LAUNCHER*.EXE", 0x40000, 200},
        {L"c:\\games\\game.exe", 0x20000, 100},                          // never the device path itself
        {L"\\device\\harddiskvolume2\\games\\game.exe", 0x40000, 100},
        {L"\\device\\harddiskvolume2\\*\\launcher??.exe", 0x40000, 200},
        {L"\\device\\*\\nothere*.exe", 0, 0},
        {L"nothere.exe", 0, 0},
    };
    for (const auto& c : cases) {
        const CString description = FormatString(L"<src pid=\"0\" imagename=\"%s\" />", c.imageName);
        EXPECT_EQ(Find(description), c.score) << c.imageName;
        EXPECT_EQ(found.m_pid, c.pid) << c.imageName;
    }
}

TEST_F(GameSearch, WantedPidGapiTypeAndHandleAddUp)
{
    games.m_sources = {Game(100, L"d3d11", 7), Game(300, L"d3d9", 9)};
    EXPECT_EQ(Find(L"<src pid=\"300\" />"), 0x10000);  // the pid alone
    EXPECT_EQ(found.m_pid, 300u);
    EXPECT_EQ(Find(L"<src pid=\"300\" GapiType=\"d3d9\" handle=\"9\" />"), 0x10000 + 0x4000 + 0x2000);
    EXPECT_EQ(Find(L"<src pid=\"300\" GapiType=\"\" handle=\"9\" />"), 0x10000 + 0x2000);
    // A pattern that does not match keeps the pid from counting.
    EXPECT_EQ(Find(L"<src pid=\"300\" imagename=\"x.exe\" />"), 0);
    EXPECT_EQ(Find(L"<src pid=\"300\" imagename=\"game.exe\" GapiType=\"d3d11\" handle=\"7\" />"),
              0x40000 + 0x10000);
    EXPECT_EQ(found.m_pid, 300u);
}

TEST_F(GameSearch, RelatedProcessesCount)
{
    games.m_sources = {Game(100), Game(300), Game(600)};
    // Descends from the preferred process.
    EXPECT_EQ(Find(L"<src pid=\"0\" imagename=\"game.exe\" />", 100), 0x40000 + 0x80000);
    EXPECT_EQ(found.m_pid, 100u);  // equal ids descend too, and the earlier wins
    EXPECT_EQ(Find(L"<src pid=\"0\" imagename=\"game.exe\" searchrelated=\"0\" />", 100), 0x40000);
    // Below a process whose image is the related parent.
    EXPECT_EQ(Find(L"<src pid=\"0\" imagename=\"x.exe\" "
                   L"relatedparent=\"\\Device\\HarddiskVolume2\\Store\\store.exe\" />"),
              0x80000);
    EXPECT_EQ(found.m_pid, 600u);
}

TEST_F(GameSearch, SkypeNeedsItsProfileAndSetsTheFix)
{
    games.m_sources = {Game(400)};
    EXPECT_EQ(Find(L"<src pid=\"0\" imagename=\"skype.exe\" skypeprofile=\"home\" gsrenderfix=\"5\" />"), 0);
    EXPECT_EQ(renderFix, 5);  // the description's, once it was read
    processes.skypeOfWork = {400};
    EXPECT_EQ(Find(L"<src pid=\"0\" imagename=\"skype.exe\" skypeprofile=\"work\" gsrenderfix=\"5\" />"), 0x40000);
    EXPECT_EQ(renderFix, 2);
    EXPECT_EQ(filter, L"class:TLiveConversation");
}

TEST_F(GameSearch, DescriptionsThatDoNotLoadFindNothing)
{
    games.m_sources = {Game(100)};
    for (const wchar_t* description : {L"", L"<src", L"<other imagename=\"game.exe\" />"}) {
        renderFix = 3;
        EXPECT_EQ(games.FindGameSource(description, found, renderFix, filter, 0, processes), 0) << description;
        EXPECT_EQ(renderFix, 3);
    }
}

TEST(WindowSearch, TheLatestFrameOfTheWindowWins)
{
    CCorvixGameSourceXML games;
    CCorvixGameSourceXML_src a = Game(1), b = Game(2), c = Game(3);
    a.m_hwnd = b.m_hwnd = 0x1234;
    c.m_hwnd = 0x99;
    a.m_lastFrameTs = 50;
    b.m_lastFrameTs = 70;
    c.m_lastFrameTs = 90;
    games.m_sources = {a, b, c};
    CCorvixGameSourceXML_src found;
    uint32_t frameTs = 0;
    EXPECT_EQ(games.FindWindowSource(L"<screen hwnd=\"4660\" wclient=\"1\" />", found, frameTs), S_OK);
    EXPECT_EQ(found.m_pid, 2u);
    EXPECT_EQ(frameTs, 70u);
    EXPECT_EQ(games.FindWindowSource(L"<screen hwnd=\"4660\" />", found, frameTs), S_FALSE);
    EXPECT_EQ(games.FindWindowSource(L"<screen hwnd=\"0\" wclient=\"1\" />", found, frameTs), S_FALSE);
    EXPECT_EQ(games.FindWindowSource(L"<screen hwnd=\"5\" wclient=\"1\" />", found, frameTs), S_FALSE);
    EXPECT_TRUE(FAILED(games.FindWindowSource(L"<screen", found, frameTs)));
}

} // namespace
