// Flash sources: the movie player's set-up from the source path and the movie's
// requests answered through the player.
#include <algorithm>
#include <cwchar>
#include <vector>

#include "common/LogCapture.h"
#include "common/TestFiles.h"
#include "scenes/TestSubscriber.h"
#include "sources/PageCaller.h"
#include "sources/SourceWorld.h"
#include "sources/VideoItemFlashCB.h"
#include "platform/Variant.h"

namespace {

class FlashSource : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.OwnWindowAndEngine());
        WriteFileBytes(Movie(), "FWS");
        world.source->m_swfWrapper = 0;
    }
    void TearDown() override
    {
        world.source->Disconnect();
        StandinTest::TearDown();
    }

    CString Movie() const { return folder.File(L"a.swf"); }
    HRESULT Open(const CString& path)
    {
        world.source->Disconnect();
        world.source->m_type = kSourceFlash;
        world.source->m_item = path;
        return world.source->Connect();
    }
    ComPtr<IStandinControl> Player() const { return ControlOf(world.source->m_flashControl.Get()); }
    std::vector<CString> Lines(const wchar_t* prefix) const
    {
        std::vector<CString> found;
        for (const CString& line : JournalOf(Player()))
            if (line.Find(prefix) == 0) found.push_back(line);
        return found;
    }
    // The movie sends 'request'; the answer it gets back.
    CString Request(const wchar_t* request, HRESULT expected = S_OK)
    {
        Variant argument(request), answer;
        EXPECT_EQ(Player()->Fire(BStr(L"FlashCall"), 1, &argument, answer.Put()), expected) << request;
        return answer.ToString();
    }
    static CString Invoke(const wchar_t* name, const wchar_t* arguments)
    {
        return FormatString(L"<invoke name=\"%s\" returntype=\"xml\"><arguments>%s</arguments></invoke>", name,
                            arguments);
    }
    void RunQueued()
    {
        MSG message;
        while (PeekMessageW(&message, world.dlg.m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    ScratchFolder folder;
    SourceWorld world;
    CPageListener ui{world.dlg.m_appEventHandlers};
};

TEST_F(FlashSource, SetUpSplitsThePathAndStartsTheMovieWithItsConfiguration)
{
    // The side file's first "flashvars" with a value serves when the path gives none.
    WriteFileBytes(folder.File(L"a.xml"), "<config><param name=\"flashvars\" value=\"\"/>"
                                          "<param name=\"flashvars\" value=\"s=1\"/>"
                                          "<param name=\"flashvars\" value=\"s=2\"/></config>");
    ASSERT_EQ(Open(Movie() + L"?x=1*cfg"), S_OK);
    EXPECT_EQ(Lines(L"put_FlashVars"), (std::vector<CString>{L"put_FlashVars(x=1)"}));
    EXPECT_EQ(Lines(L"put_Movie"), (std::vector<CString>{L"put_Movie(" + Movie() + L")"}));
    EXPECT_EQ(Lines(L"put_Loop").size(), 1u);
    EXPECT_EQ(Lines(L"Play").size(), 1u);
    EXPECT_EQ(Lines(L"CallFunction"),
              (std::vector<CString>{L"CallFunction(" + Invoke(L"SetConfiguration", L"<string>cfg</string>") + L")"}));
    EXPECT_EQ(Lines(L"put_AllowFullScreen"), (std::vector<CString>{L"put_AllowFullScreen(true)"}));
    EXPECT_FALSE(world.source->m_swfWrapped);

    ASSERT_EQ(Open(Movie()), S_OK);
    EXPECT_EQ(Lines(L"put_FlashVars"), (std::vector<CString>{L"put_FlashVars(s=1)"}));
    EXPECT_TRUE(Lines(L"CallFunction").empty());

    EXPECT_EQ(Open(folder.File(L"missing.swf")), E_FAIL);
}

TEST_F(FlashSource, AMovieThatNeverLoadsHoldsTheSetUpOnlyForABoundedTime)
{
    StandinRegistry()->ScriptNext(BStr(L"flash"), BStr(L"answer:ReadyState"), BStr(L"3"));
    world.source->m_flashLoadWaitMs = 50;
    const DWORD start = GetTickCount();
    ASSERT_EQ(Open(Movie() + L"*cfg"), S_OK);
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_GE(Lines(L"ReadyState").size(), 2u);
    EXPECT_TRUE(Lines(L"CallFunction").empty());
}

// Each call of the movie's start may fail on its own: only a refused movie stops
// the wait, the loop and the play; the configuration goes only after a clean start.
TEST_F(FlashSource, OnlyARefusedMovieStopsItsStartAndAnyFailureKeepsTheConfiguration)
{
    const struct {
        const wchar_t* failing;
        size_t waits, loops, plays;
    } cases[] = {
        {L"FlashVars", 1, 1, 1},
        {L"Movie", 0, 0, 0},
        {L"Loop", 1, 1, 1},
        {L"Play", 1, 1, 1},
    };
    for (const auto& c : cases) {
        // Scripts for the next players stay until replaced: every row sets all four.
        for (const wchar_t* member : {L"FlashVars", L"Movie", L"Loop", L"Play"})
            StandinRegistry()->ScriptNext(BStr(L"flash"), BStr(CString(L"hr:") + member),
                                          BStr(wcscmp(member, c.failing) ? L"0" : L"0x80004005"));
        ASSERT_EQ(Open(Movie() + L"?x=1*cfg"), S_OK) << c.failing;
        EXPECT_EQ(Lines(L"put_Movie").size(), 1u) << c.failing;
        EXPECT_EQ(Lines(L"ReadyState").size(), c.waits) << c.failing;
        EXPECT_EQ(Lines(L"put_Loop").size(), c.loops) << c.failing;
        EXPECT_EQ(Lines(L"Play").size(), c.plays) << c.failing;
        EXPECT_TRUE(Lines(L"CallFunction").empty()) << c.failing;
        EXPECT_EQ(Lines(L"put_AllowFullScreen").size(), 1u) << c.failing;
    }
}

TEST_F(FlashSource, TheWrapperPlaysMoviesFromElsewhereUnlessTheyCarryTheMarker)
{
    const CString wrapper = CVideoSource::GetSwfWrapperPath();
    WriteFileBytes(wrapper, "FWS");
    world.source->m_swfWrapper = 1;
    ASSERT_EQ(Open(Movie() + L"*cfg"), S_OK);
    EXPECT_TRUE(world.source->m_swfWrapped);
    EXPECT_EQ(Lines(L"put_Movie"), (std::vector<CString>{L"put_Movie(" + wrapper + L")"}));
    EXPECT_EQ(Lines(L"CallFunction"), (std::vector<CString>{L"CallFunction(" +
                                                             Invoke(L"SetConfiguration", L"<string>" + Movie() +
                                                                                             L"*cfg</string>") +
                                                             L")"}));
    // Inside the wrapper every setting given to the movie follows the wrapper's path.
    for (const auto& [name, function] : {std::pair{L"prop:BrowserConfiguration", L"SetConfiguration"},
                                         std::pair{L"prop:BrowserProp:Title", L"SetTitle"}}) {
        Player()->ClearJournal();
        CString value(L"v");
        ASSERT_EQ(world.source->PropertyCall(name, value, 0, 255), S_OK);
        const CString sent = Invoke(function, L"<string>" + wrapper + L"*v</string>");
        EXPECT_EQ(Lines(L"CallFunction"), (std::vector<CString>{L"CallFunction(" + sent + L")"}));
    }

    WriteFileBytes(Movie() + L".nowrapper", "");
    ASSERT_EQ(Open(Movie()), S_OK);
    EXPECT_FALSE(world.source->m_swfWrapped);
    EXPECT_EQ(world.source->m_swfWrapper, 0);
    EXPECT_EQ(Lines(L"put_Movie"), (std::vector<CString>{L"put_Movie(" + Movie() + L")"}));
    DeleteFileW(wrapper);
}

TEST_F(FlashSource, RequestsAnswerExternalInterfaceValues)
{
    ASSERT_EQ(Open(Movie()), S_OK);
    world.dlg.m_pages.itemProperties[L"k"] = L"a<b";
    world.dlg.m_pages.protectedProperties[L"P"] = L"v";
    struct Case {
        CString request;
        const wchar_t* answer;
    } cases[] = {
        {L"<invoke returntype=\"xml\"/>", L"<undefined/>"},
        {Invoke(L"Unknown", L""), L"<undefined/>"},
        {Invoke(L"GetGlobalProperty", L"<string>k</string>"), L"<string>a&lt;b</string>"},
        {Invoke(L"GetGlobalProperty", L"<string>K</string>"), L"<string/>"},  // the name as given
        {Invoke(L"GetProtectedProperty", L"<string>P</string>"), L"<string>v</string>"},
        {Invoke(L"GetLocalProperty", L"<string>no-such-property</string>"), L"<string/>"},
        {Invoke(L"GetLocalProperty", L""), L"<undefined/>"},
        {Invoke(L"SetLocalProperty", L"<string>itemlist</string><string>x</string>"), L"<false/>"},
        {Invoke(L"SetLocalProperty", L"<string></string><string>x</string>"), L"<undefined/>"},
        {Invoke(L"CopyToClipboard", L"<string>t</string>"), L"<true/>"},
        {Invoke(L"SetRenderParams", L"<string>&lt;r&gt;&lt;params width=\"640\" height=\"360\"/&gt;&lt;/r&gt;</string>"),
         L"<undefined/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Request(c.request), c.answer) << c.request;
    EXPECT_EQ(world.source->m_renderSize.cx, 640);
    // The volume as the page's "GetVolume" computes it.
    EXPECT_EQ(Request(Invoke(L"GetVolume", L"")),
              FormatString(L"<string>%u</string>", world.source->GetEffectiveVolume(true)));
    world.item->m_visible = 0;  // hidden and not kept: silent
    EXPECT_EQ(Request(Invoke(L"GetVolume", L"")), L"<string>0</string>");
    world.item->m_visible = 1;
    Variant broken(L"<invoke"), answer;
    EXPECT_TRUE(FAILED(Player()->Fire(BStr(L"FlashCall"), 1, &broken, answer.Put())));
    EXPECT_EQ(answer.ToString(), L"<undefined/>");
    EXPECT_EQ(ComPtr<CVideoItemFlashCB>(world.source->m_flashSink)->OnFlashCall(nullptr), E_POINTER);
}

// A movie holds the grant of its file (it leads no browser to another site):
// what it calls as itself may change its own configuration, as a movie without
// rights may.
TEST_F(FlashSource, AGrantedMovieHoldsItsGrantAndChoosesItsOwnConfiguration)
{
    for (const bool granted : {false, true}) {
        ASSERT_EQ(Open(Movie() + L"*cfg"), S_OK);
        world.source->m_dllGranted = granted;
        const PageRights rights = RightsOfPage(*world.source);
        EXPECT_EQ(rights, granted ? PageRights::kGranted : PageRights::kNone);
        const CPageCallerScope movie(world.source.Get(), rights, L"file://", 10);
        EXPECT_TRUE(world.source->MayChangePathAt(Movie() + L"*saved", kSourceFlash, 10)) << granted;
    }
}

TEST_F(FlashSource, ARequestIsLoggedOnOneLineAndOnlyWhenItDidSomething)
{
    ASSERT_EQ(Open(Movie()), S_OK);
    LogCapture log;
    Request(L"<invoke name=\"Other\"><arguments><string>a\nflash call forged</string></arguments></invoke>");
    Request(Invoke(L"GetVolume", L""));
    Request(Invoke(L"GetLocalProperty", L""));
    const std::wstring text = log.Text();
    const std::wstring line = L"flash call <invoke name=\"Other\"><arguments><string>a\\nflash call forged</string>"
                              L"</arguments></invoke>\n";
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 1);
    EXPECT_TRUE(text.size() >= line.size() && text.compare(text.size() - line.size(), line.size(), line) == 0) << text;
}

TEST_F(FlashSource, SetConfigurationKeepsTheMovieAndTellsTheTutorialViewOrThePresentation)
{
    ASSERT_EQ(Open(Movie()), S_OK);
    world.dlg.m_presentationReady = 1;  // changes before the presentation is ready mark nothing
    static int told;                     // the presentation-changed notices
    told = 0;
    world.dlg.SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    world.source->m_item = L"m.swf*old";
    Request(Invoke(L"SetConfiguration", L"<string>a</string>"));
    EXPECT_EQ(world.source->m_item, L"m.swf*a");
    EXPECT_GE(told, 1);
    EXPECT_EQ(Request(Invoke(L"GetConfiguration", L"")), L"<string>m.swf*a</string>");
    Request(Invoke(L"SetConfiguration", L"<string></string>"));
    EXPECT_EQ(world.source->m_item, L"m.swf");
    world.source->m_item = L"*x";
    Request(Invoke(L"SetConfiguration", L"<string>a</string>"));
    EXPECT_EQ(world.source->m_item, L"*x*a");

    // A view whose tutorial item shows this source takes the configuration.
    told = 0;
    ComPtr<CCorvixMavrenView> view;
    ASSERT_EQ(CCorvixMavrenView::CreateInstance(view), S_OK);
    view->m_tutorialItem = world.item;
    world.dlg.m_views.push_back(view);
    Request(Invoke(L"SetConfiguration", L"<string>t'1</string>"));
    RunQueued();
    EXPECT_EQ(view->m_tutorialConfig, L"t'1");
    EXPECT_EQ(told, 0);
    EXPECT_EQ(ui.Scripts(L"tutorialcfg"), (std::vector<CString>{L"AppOnEvent('tutorialcfg', 't\\'1', '');"}));
    world.dlg.m_views.clear();
    world.dlg.SetPresentationChangedCallback(nullptr, nullptr);
}

TEST_F(FlashSource, DisconnectingUnadvisesTheSink)
{
    ASSERT_EQ(Open(Movie()), S_OK);
    const ComPtr<IStandinControl> player = Player();
    world.source->Disconnect();
    EXPECT_EQ(JournalOf(player).back(), L"Unadvise(1)");
    Variant request(Invoke(L"GetVolume", L"")), answer;
    EXPECT_TRUE(FAILED(player->Fire(BStr(L"FlashCall"), 1, &request, answer.Put())));
    EXPECT_EQ(world.source->m_flashSink.Get(), nullptr);
}

TEST_F(FlashSource, TheItemAndTheSourceCallIntoTheMovie)
{
    ASSERT_EQ(Open(Movie()), S_OK);
    Player()->ClearJournal();
    world.item->m_border = int32_t(0x80112233u);
    EXPECT_EQ(world.item->SendBackgroundColorToFlash(), S_OK);
    world.item->m_border = 0x7F112233;
    world.item->SendBackgroundColorToFlash();
    EXPECT_EQ(Lines(L"CallFunction"),
              (std::vector<CString>{
                  L"CallFunction(" + Invoke(L"SetBackgroundColor", L"<string>332211</string><false />") + L")",
                  L"CallFunction(" + Invoke(L"SetBackgroundColor", L"<string>332211</string><true />") + L")"}));

    Player()->ClearJournal();
    world.item->UpdateLocalProperty(L"n", L"a<b");
    EXPECT_EQ(Lines(L"CallFunction"),
              (std::vector<CString>{L"CallFunction(" +
                                    Invoke(L"UpdateLocalProperty",
                                           L"<string>n</string><string>a&lt;b</string><string></string>") +
                                    L")"}));

    ScriptStandin(Player(), L"answer:GetScore", L"<number>12</number>");
    CString result = L"kept";
    ASSERT_EQ(world.source->InvokeContentFunction(result, L"GetScore", nullptr), S_OK);
    EXPECT_EQ(result, L"12");
    ASSERT_EQ(world.source->InvokeContentFunction(result, L"Other", nullptr), S_OK);
    EXPECT_EQ(result, L"12");  // no answer: kept
}

TEST_F(FlashSource, ASettingIsTheTextOfTheAnswerAndTheVolumeReachesTheMovie)
{
    ASSERT_EQ(Open(Movie()), S_OK);
    const struct {
        const wchar_t* answer;
        const wchar_t* value;
    } cases[] = {
        {L"<string>x</string><number>5</number>", L"x"},
        {L"<number>5</number>", L""},  // a setting is text: no text, no setting
        {L"<true/>", L""},
    };
    for (const auto& each : cases) {
        ScriptStandin(Player(), L"answer:GetConfiguration", each.answer);
        CString value = L"old";
        EXPECT_EQ(world.source->CallContentGetSet(value, true, nullptr), S_OK) << each.answer;
        EXPECT_EQ(value, each.value) << each.answer;
        // The configuration page is read the same way.
        ScriptStandin(Player(), L"answer:GetConfigurationPage", each.answer);
        CString page = L"old";
        EXPECT_EQ(world.source->GetConfigurationPage(page), S_OK) << each.answer;
        EXPECT_EQ(page, each.value) << each.answer;
    }

    // Without a graph the movie takes the volume itself.
    Player()->ClearJournal();
    world.source->m_volume = 40;
    world.source->m_keepAudio = 1;
    EXPECT_EQ(world.source->ApplyVolume(), S_OK);
    EXPECT_EQ(Lines(L"CallFunction"),
              (std::vector<CString>{L"CallFunction(" + Invoke(L"SetVolume", L"<number>40</number>") + L")"}));
}

} // namespace
