// Scene switches of the first view with a transition, frames driven with chosen
// times on the stand-in engine's virtual clock: the named effect's blend and end,
// the items' show and hide effects, stingers and luma wipes, and a switch storm
// against the running composition thread.
#include <strmif.h>

#include <map>
#include <utility>

#include "common/TestFiles.h"
#include "common/WaitUntil.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CreatedMainDlg.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"
#include "views/VideoThread.h"

namespace {

constexpr int64_t kT0 = 100000000;  // the clock when a switch starts
constexpr int64_t kSecond = 10000000;

class SceneTransitions : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        ASSERT_TRUE(dlg);
        dlg->m_videoThread.Stop();  // the test drives the frames
        render = FindStandin(L"render");
        SetClock(kT0);
        SetFadeList();
        dlg->m_settings.m_transitionTime = 1000;
        ASSERT_EQ(dlg->SetTransition(L"fade"), S_OK);
        pages = std::make_unique<CPageListener>(dlg->m_appEventHandlers);
    }
    void TearDown() override
    {
        pages.reset();
        CreatedMainDlg::TearDown();
    }
    void SetClock(int64_t time) { ScriptStandin(render, L"clock", FormatString(L"%I64d", time)); }
    // The first view switches to the scene at 'index' as a panel does for a
    // "tr:" set of its scene: 'label' names the transition's end.
    void SwitchTo(int index, const wchar_t* label = L"fade")
    {
        View(0).m_sceneKey = SceneKey(index, CString());
        ASSERT_EQ(dlg->LoadScene(0, 1, label, 1), S_OK);
    }
    CViewTransition::FrameAdvance Advance(int64_t time)
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        return Transition().AdvanceFrame(time);
    }
    // The done messages waiting for the main window, by view index; taken out.
    std::map<WPARAM, int> TakeDoneMessages()
    {
        std::map<WPARAM, int> posted;
        MSG message;
        while (PeekMessageW(&message, dlg->m_hWnd, CVideoThread::kTransitionDoneMessage,
                            CVideoThread::kTransitionDoneMessage, PM_REMOVE))
            ++posted[message.wParam];
        return posted;
    }
    std::vector<CString> DoneEvents() const { return pages->Scripts(L"OnTransitionDone"); }
    // The last "objectpsregs:transition" text the first view's workspace was given.
    CString LastRegisters()
    {
        CString last;
        const CString prefix = L"SetParameter(objectpsregs:transition, ";
        for (const CString& line : JournalOf(ControlOf(View(0).m_video.m_objects.workspace.Get())))
            if (StringStartsWith(line, prefix)) last = line.Mid(prefix.GetLength(), line.GetLength() - prefix.GetLength() - 1);
        return last;
    }
    ComPtr<CVideoItem> AddItem(int sceneIndex, void (*setup)(CVideoItem&))
    {
        CVideoPlaceConfig* scene = std::next(dlg->m_scenes.m_scenes.begin(), sceneIndex)->Get();
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->BindOwnerFromSource(scene);
        item->m_transitionId = L"fade";
        setup(*item);
        scene->m_items.push_back(item);
        return item;
    }
    bool Animating(const CVideoItem* item) const
    {
        for (const ComPtr<CVideoItem>& entry : dlg->m_animatingItems)
            if (entry.Get() == item) return true;
        return false;
    }
    static void ExpectGolden(const wchar_t* name, const CString& text)
    {
        const CString path = CString(L"data\\workspace\\") + name;
        const std::string expected = ReadFileBytes(path);
        if (expected.empty()) WriteFileBytes(CString(path + L".new"), ToUtf8(text));
        EXPECT_EQ(ToUtf8(text), expected) << name;
    }

    ComPtr<IStandinControl> render;
    std::unique_ptr<CPageListener> pages;
};

TEST_F(SceneTransitions, AFadeBlendsForItsSecondAndEndsOnce)
{
    SwitchTo(1, L"cue");  // the call's text names the end; the effect is the settings' fade
    CViewTransition& transition = Transition();
    ASSERT_TRUE(transition.m_transitionObject);
    BStr first;
    ASSERT_EQ(ControlOf(transition.m_transitionObject.Get())->GetDocument(0, first.Put()), S_OK);
    const CString oldPicture = first.ToString();
    EXPECT_NE(oldPicture.Find(L"id=\"obj-transition-0\" type=\"scene\""), -1) << oldPicture;
    EXPECT_NE(oldPicture.Find(L"color=\"4278190080\""), -1);  // over black
    EXPECT_NE(oldPicture.Find(dlg->m_scenes.m_scenes.front()->GetObjectRenderId()), -1);
    EXPECT_EQ(transition.m_start, kT0);
    EXPECT_EQ(transition.m_duration, kSecond);
    EXPECT_NE(transition.m_shaderXml.Find(L"{pixshader-transition-fade}"), -1);

    EXPECT_TRUE(Advance(kT0).switched);
    EXPECT_FALSE(Advance(kT0 + 1).switched);
    Advance(kT0 + 5000000);
    EXPECT_EQ(transition.m_registers[3], 0.5f);
    EXPECT_NE(LastRegisters().Find(L",5.000000000e-01|1,"), -1) << LastRegisters();
    Advance(kT0 + kSecond);  // exactly at the end: not over yet
    EXPECT_TRUE(TakeDoneMessages().empty());
    for (int64_t time : {kT0 + 10100000, kT0 + 10200000, kT0 + 5 * kSecond}) Advance(time);
    EXPECT_EQ(TakeDoneMessages(), (std::map<WPARAM, int>{{0, 1}}));

    EXPECT_TRUE(DoneEvents().empty());
    const ComPtr<IStandinControl> object = ControlOf(transition.m_transitionObject.Get());
    dlg->SendMessage(CVideoThread::kTransitionDoneMessage, 0, 0);
    EXPECT_EQ(DoneEvents(), std::vector<CString>{L"AppOnEvent('OnTransitionDone', 'view:0,tr:cue', '');"});
    EXPECT_EQ(object->IsAlive(), S_FALSE);  // released
    EXPECT_TRUE(transition.m_shaderXml.IsEmpty());
    EXPECT_FALSE(transition.IsRunning());
    dlg->SendMessage(CVideoThread::kTransitionDoneMessage, 0, 0);  // the same news again changes nothing
    EXPECT_EQ(DoneEvents().size(), 1u);
}

TEST_F(SceneTransitions, TheShaderObjectCarriesTheEffectOnceTheBlendHasBegun)
{
    CViewTransition& transition = Transition();
    transition.m_name = L"fade";
    ASSERT_EQ(transition.FindEffect(), S_OK);
    const float registers[8] = {0.25f, 0.5f, 1, 0.75f, 1920, 1080, 1, 103};
    std::copy(std::begin(registers), std::end(registers), transition.m_registers);
    transition.m_start = kT0;
    ASSERT_EQ(transition.UpdateShader(kT0 - 1), S_OK);
    ExpectGolden(L"transition-before-start.xml", transition.m_shaderXml);
    ASSERT_EQ(transition.UpdateShader(kT0), S_OK);
    ExpectGolden(L"transition-fade.xml", transition.m_shaderXml);

    // A display name is no effect id: its shader would not exist.
    for (const wchar_t* name : {L"Fade", L"unknown"}) {
        transition.m_name = name;
        EXPECT_EQ(transition.FindEffect(), E_FAIL) << name;
        EXPECT_FALSE(transition.m_effect) << name;
    }
    transition.m_start = 0;
}

TEST_F(SceneTransitions, EdgeCasesOfTheClockTheDurationAndTheOldScene)
{
    CViewTransition& transition = Transition();
    // No old scene: the view's back buffer is the old picture.
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        ASSERT_EQ(transition.Prepare(nullptr), S_OK);
    }
    BStr document;
    ASSERT_EQ(ControlOf(transition.m_transitionObject.Get())->GetDocument(0, document.Put()), S_OK);
    EXPECT_EQ(CString(document.ToString()),
              L"<object id=\"obj-transition-0\" type=\"backbuffer\">\r\n\t<bitmapinfoheader />\r\n"
              L"\t<data value=\"workspace-0\" />\r\n</object>");
    transition.Finish();

    // Duration 0: nothing at the start itself (no "nan"), done right after it.
    dlg->m_settings.m_transitionTime = 0;
    SwitchTo(1);
    Advance(kT0);
    EXPECT_EQ(LastRegisters().Find(L"nan"), -1);
    EXPECT_NE(LastRegisters().Find(L",0.000000000e+00|1,"), -1) << LastRegisters();
    EXPECT_TRUE(TakeDoneMessages().empty());
    Advance(kT0 + 1);
    EXPECT_EQ(TakeDoneMessages(), (std::map<WPARAM, int>{{0, 1}}));

    // Without a clock the switch is immediate: no old picture, no start.
    dlg->m_settings.m_transitionTime = 1000;
    ScriptStandin(render, L"clock:refuse", L"1");
    SwitchTo(2);
    EXPECT_FALSE(transition.m_transitionObject);
    EXPECT_EQ(transition.m_start, 0);
    EXPECT_FALSE(Advance(kT0 + 1).switched);
    // The interrupted and the cut transition each reported their end.
    EXPECT_EQ(DoneEvents().size(), 1u);
}

TEST_F(SceneTransitions, MediaInsideAGroupPausesOnceTheViewHasLeftIt)
{
    // The shown scene holds a group whose nested scene plays a clip in its sync group.
    const ComPtr<CVideoItem> group =
        AddItem(0, [](CVideoItem& item) { item.GetSource()->m_type = kSourceNestedScene; });
    CVideoPlaceConfig& nested = *group->GetSource()->m_nestedScene;
    ComPtr<CVideoItem> clip;
    ASSERT_EQ(CreateVideoItem(clip), S_OK);
    clip->BindOwnerFromSource(&nested);
    nested.m_items.push_back(clip);
    ComPtr<IGraphBuilderEngine> graph;
    ASSERT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    clip->GetSource()->SetSourceGraph(graph.Get());
    ASSERT_EQ(clip->GetSource()->JoinSyncGroup(nullptr), S_OK);
    ControlOf(graph.Get())->ClearJournal();

    SwitchTo(1);
    EXPECT_FALSE(JournalHas(ControlOf(graph.Get()).Get(), L"SetParameter(state\\state, paused)"));
    Advance(kT0);
    Advance(kT0 + 2 * kSecond);
    dlg->SendMessage(CVideoThread::kTransitionDoneMessage, 0, 0);
    EXPECT_TRUE(JournalHas(ControlOf(graph.Get()).Get(), L"SetParameter(state\\state, paused)"))
        << testing::PrintToString(JournalOf(ControlOf(graph.Get()).Get()));
    nested.m_items.clear();
}

TEST_F(SceneTransitions, ItemEffectsDelayTheBlendByTheLongestHide)
{
    const auto leaving500 = AddItem(0, [](CVideoItem& item) {
        item.m_trsCExit = 1;
        item.m_transitionTime = 500;
    });
    const auto leaving800 = AddItem(0, [](CVideoItem& item) {
        item.m_trsCExit = 1;
        item.m_transitionTime = 800;
    });
    const auto unknownEffect = AddItem(0, [](CVideoItem& item) {
        item.m_trsCExit = 1;
        item.m_transitionTime = 2000;
        item.m_transitionId = L"nope";
    });
    const auto arriving = AddItem(1, [](CVideoItem& item) {
        item.m_trsCenter = 1;
        item.m_transitionTime = 300;
    });
    SwitchTo(1);
    CViewTransition& transition = Transition();
    const int64_t start = kT0 + 8000000;
    EXPECT_EQ(transition.m_start, start);
    EXPECT_EQ(transition.m_shaderXml.Find(L"pixshader"), -1);  // the old scene still shows as it was
    EXPECT_FALSE(Advance(start - 1).switched);
    EXPECT_TRUE(Advance(start).switched);
    EXPECT_NE(transition.m_shaderXml.Find(L"{pixshader-transition-fade}"), -1);

    const struct {
        const CVideoItem* item;
        float startValue, direction;
        int64_t effectStart, effectEnd;
    } effects[] = {{leaving500.Get(), 1, -1, start - 5000000, start + kSecond},
                   {leaving800.Get(), 1, -1, start - 8000000, start + kSecond},
                   {arriving.Get(), 0, 1, start + kSecond, 0}};
    for (const auto& e : effects) {
        SCOPED_TRACE(e.item->m_transitionTime);
        EXPECT_EQ(e.item->m_itemTransitionRunning, 1);
        EXPECT_TRUE(Animating(e.item));
        EXPECT_EQ(e.item->m_itemTransitionRegisters[0][0], e.startValue);
        EXPECT_EQ(e.item->m_itemTransitionRegisters[0][2], e.direction);
        EXPECT_EQ(e.item->m_itemTransitionRegisters[0][3], 1 - e.startValue);
        EXPECT_EQ(e.item->m_effectStartTime, e.effectStart);
        EXPECT_EQ(e.item->m_effectEndTime, e.effectEnd);
    }
    EXPECT_EQ(unknownEffect->m_itemTransitionRunning, 0);

    // Loading the shown scene again plays no item effects.
    dlg->m_animatingItems.clear();
    arriving->m_itemTransitionRunning = 0;
    SwitchTo(1);
    EXPECT_EQ(arriving->m_itemTransitionRunning, 0);
    EXPECT_TRUE(dlg->m_animatingItems.empty());
}

// Hiding an item whose "transitionid" names an effect of the transitions
// catalogue fades it out on the engine clock; an id the catalogue lacks hides it at once.
TEST_F(SceneTransitions, HidingAnItemPlaysItsCatalogueEffect)
{
    const auto fading = AddItem(0, [](CVideoItem& item) { item.m_transitionTime = 400; });
    const auto unknown = AddItem(0, [](CVideoItem& item) {
        item.m_transitionTime = 400;
        item.m_transitionId = L"nope";
    });
    ASSERT_EQ(fading->PropertySet(L"prop:visible", L"0", 255), S_OK);
    ASSERT_EQ(unknown->PropertySet(L"prop:visible", L"0", 255), S_OK);

    EXPECT_EQ(fading->GetVisibleRef(), 0);
    EXPECT_EQ(fading->m_itemTransitionRunning, 1);
    EXPECT_TRUE(Animating(fading.Get()));
    EXPECT_EQ(fading->m_itemTransitionRegisters[0][0], 1.0f);   // from fully shown
    EXPECT_EQ(fading->m_itemTransitionRegisters[0][2], -1.0f);  // towards hidden
    EXPECT_EQ(fading->m_effectStartTime, kT0);
    EXPECT_EQ(unknown->GetVisibleRef(), 0);
    EXPECT_EQ(unknown->m_itemTransitionRunning, 0);
    EXPECT_FALSE(Animating(unknown.Get()));
}

// On the engine's running clock, with the composition thread making the frames,
// a hide with the fade ends with the item hidden and no longer animated.
TEST_F(SceneTransitions, AHideWithAFadeEndsHiddenOnTheRunningClock)
{
    const auto fading = AddItem(0, [](CVideoItem& item) { item.m_transitionTime = 200; });
    ScriptStandin(render, L"clock:realtime", L"1");
    ASSERT_EQ(dlg->m_videoThread.Restart(), S_OK);
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        ASSERT_EQ(fading->PropertySet(L"prop:visible", L"0", 255), S_OK);
        EXPECT_TRUE(Animating(fading.Get()));
    }
    const auto ended = [&] {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        return !fading->m_itemTransitionRunning && !Animating(fading.Get());
    };
    EXPECT_TRUE(WaitUntil(ended, 60000));
    EXPECT_EQ(dlg->m_videoThread.Stop(), S_OK);
    EXPECT_EQ(fading->GetVisibleRef(), 0);
    EXPECT_EQ(fading->m_itemTransitionRegisters[0][1], 0.0f);  // faded out whole
}

// Stingers and luma wipes play a media file of 4 s.
class MediaTransitions : public SceneTransitions {
protected:
    void SetUp() override
    {
        SceneTransitions::SetUp();
        WriteFileBytes(media, "not really a movie");
        ScriptMediaGraphs(L"40000000");
    }
    CVideoSource& Media() { return *Transition().m_stingerItem->GetSource(); }
    void ComposeFrame(int64_t time)
    {
        SetClock(time);
        dlg->m_videoThread.ComposeFrame(time, time);
    }

    ScratchFolder folder;
    const CString media = folder.File(L"sting.mp4");
};

TEST_F(MediaTransitions, TheSwitchPositionIsHalfTheMediaUnlessGivenWithinIt)
{
    const struct {
        const wchar_t* suffix;
        int64_t position;
    } cases[] = {{L"*20000000", 20000000}, {L"", 20000000}, {L"*50000000", 20000000}, {L"*-5", 20000000},
                 {L"*30000000", 30000000}};
    for (const auto& c : cases) {
        ASSERT_EQ(dlg->SetTransition(L"stinger:" + media + c.suffix), S_OK) << c.suffix;
        EXPECT_EQ(Transition().m_mode, CViewTransition::kModeStinger);
        EXPECT_EQ(Transition().m_mediaLength, 40000000);
        EXPECT_EQ(Transition().m_switchPosition, c.position) << c.suffix;
    }
}

TEST_F(MediaTransitions, AStingerWhoseGraphRefusesTheEngineClockIsNotKept)
{
    StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"hr:BindNode:Graph:Clock"), BStr(L"0x80004005"));
    ASSERT_EQ(dlg->SetTransition(L"stinger:" + media), S_OK);
    EXPECT_EQ(Transition().m_loadResult, E_FAIL);
    EXPECT_FALSE(Transition().m_stingerItem);
    EXPECT_EQ(Transition().m_mode, CViewTransition::kModeNone);
    EXPECT_TRUE(dlg->m_settings.m_transition.IsEmpty());  // the name is not kept
}

TEST_F(MediaTransitions, AStingerDrawsItsMediaDropsTheOldPictureAndEndsWithIt)
{
    ASSERT_EQ(dlg->SetTransition(L"stinger:" + media + L"*20000000"), S_OK);
    SwitchTo(1);
    CViewTransition& transition = Transition();
    EXPECT_EQ(transition.m_start, kT0);
    const std::vector<CString> graph = JournalOf(ControlOf(Media().m_sourceGraph.Get()));
    EXPECT_NE(std::find(graph.begin(), graph.end(), FormatString(L"SetParameter(state\\run, %I64d)", kT0)), graph.end());

    ComposeFrame(kT0);
    EXPECT_EQ(transition.m_shaderXml, transition.m_stingerItem->m_objectXml);
    ComposeFrame(kT0 + 19000000);
    EXPECT_TRUE(transition.m_transitionObject);
    ComposeFrame(kT0 + 2 * kSecond);
    EXPECT_FALSE(transition.m_transitionObject);  // the old picture is gone
    EXPECT_TRUE(TakeDoneMessages().empty());
    ComposeFrame(kT0 + 4 * kSecond);
    EXPECT_EQ(TakeDoneMessages(), (std::map<WPARAM, int>{{0, 1}, {1, 1}}));
}

TEST_F(MediaTransitions, AStalledStingerEndsHalfASecondAfterItsLength)
{
    ASSERT_EQ(dlg->SetTransition(L"stinger:" + media), S_OK);
    SwitchTo(1);
    ComposeFrame(kT0 + kSecond);
    Media().m_syncGroup.Get()->PauseAll();  // the media stops at 1 s
    ComposeFrame(kT0 + 45000000);
    EXPECT_TRUE(TakeDoneMessages().empty());
    ComposeFrame(kT0 + 45000001);
    EXPECT_EQ(TakeDoneMessages(), (std::map<WPARAM, int>{{0, 1}, {1, 1}}));
}

TEST_F(MediaTransitions, ALumaWipeMasksWithTheMediaAndKeepsItsTextWhenTheTextureIsUnknown)
{
    ASSERT_EQ(dlg->SetTransition(L"luma:" + media), S_OK);
    SwitchTo(1);
    CViewTransition& transition = Transition();
    EXPECT_EQ(transition.m_switchPosition, 40000000);
    ASSERT_EQ(transition.UpdateShader(kT0), S_OK);
    CKRXMLParser2 shader;
    ASSERT_EQ(shader.LoadXml(transition.m_shaderXml), S_OK);
    EXPECT_EQ(shader.GetAttributeValue(L"pixshader\\text"), L"{shader_maskedgebitmap_inv}");
    EXPECT_EQ(shader.GetAttributeValue(L"pixshader\\regs"), L"0,0.0000000000,0.0000000000,1.0000000000,1.0000000000");
    EXPECT_EQ(shader.GetAttributeValue(L"addonobj"), Media().m_objectId);
    EXPECT_FALSE(Media().m_objectId.IsEmpty());

    const CString kept = transition.m_shaderXml;
    ScriptStandin(ControlOf(Media().m_engineObject.Get()), L"hr:GetParameter", L"0x80004005");
    EXPECT_EQ(transition.UpdateShader(kT0 + 1), E_FAIL);
    EXPECT_EQ(transition.m_shaderXml, kept);
}

// The composition thread reads the stinger and its group while the UI thread
// swaps stingers and effects and moves the media between groups.
TEST_F(MediaTransitions, SwitchingTransitionsAndGroupsUnderRunningFramesIsSafe)
{
    const CString other = folder.File(L"other.mp4");
    WriteFileBytes(other, "not really a movie either");
    ScriptStandin(render, L"clock:realtime", L"1");
    dlg->m_settings.m_transitionTime = 50;
    ASSERT_EQ(dlg->m_videoThread.Restart(), S_OK);
    const CString names[3] = {L"stinger:" + media + L"*10000", L"fade", L"stinger:" + other};
    ComPtr<CVideoSync> spare(new CVideoSync);
    for (int round = 0; round < 1000; ++round) {
        if (round % 10 == 0) {
            ASSERT_EQ(dlg->SetTransition(names[(round / 10) % 3]), S_OK);
            SwitchTo(1 + round / 10 % 2);
        }
        if (CVideoItem* stinger = Transition().m_stingerItem.Get())
            stinger->GetSource()->JoinSyncGroup(round % 2 ? spare.Get() : nullptr);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    EXPECT_EQ(dlg->m_videoThread.Stop(), S_OK);
}

} // namespace
