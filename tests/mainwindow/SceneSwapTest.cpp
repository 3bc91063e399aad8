// Two views exchange their scenes: view 0's transition follows the incoming
// scene, the pages hear both new scenes, and absent views are never touched.
#include "mainwindow/CreatedMainDlg.h"

#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

class SceneSwap : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        // The transition's registers are read where it starts: the engine's clock stands still.
        ASSERT_EQ(ScriptStandin(FindStandin(L"render").Get(), L"clock:realtime", L"0"), S_OK);
        ASSERT_EQ(dlg->LoadPresentation(L"<configuration><placement name=\"A\"/><placement name=\"B\"/>"
                                        L"<placement name=\"C\"/></configuration>"),
                  S_OK);
        SetFadeList();
        dlg->m_settings.m_transition = L"settings";
        dlg->m_settings.m_transitionTime = 300;
        AddItem(*Scene(1));
        CVideoItem* capturing = AddItem(*Scene(1));
        Scene(1)->m_transitionId = L"fade";
        Scene(1)->m_transitionTime = 700;
        View(1).m_sceneKey = SceneKey(1, CString());
        ASSERT_EQ(dlg->LoadScene(1, 0, 0, 1), S_OK);
        capturing->GetSource()->m_processId = GetCurrentProcessId();
        dlg->m_foregroundWindow = dlg->m_hWnd;
        dlg->m_applicationAudioProcess = 0;
        page->ClearJournal();
    }
    void TearDown() override
    {
        for (const ComPtr<CVideoItem>& item : items) item->AttachSource(nullptr);
        CreatedMainDlg::TearDown();
    }
    CVideoPlaceConfig* Scene(size_t index) { return std::next(dlg->m_scenes.m_scenes.begin(), long(index))->Get(); }
    CVideoItem* AddItem(CVideoPlaceConfig& scene)
    {
        ComPtr<CVideoItem> item;
        ComPtr<CVideoSource> source;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        EXPECT_EQ(CreateVideoSource(source), S_OK);
        source->m_owner = dlg.get();
        scene.m_items.push_back(item);
        item->BindOwnerFromSource(&scene);
        item->AttachSource(source.Get());
        items.push_back(item);
        return item.Get();
    }
    std::vector<ComPtr<CVideoItem>> items;
};

TEST_F(SceneSwap, ViewZeroTakesTheIncomingScenesTransitionAndBothViewsAreAnnounced)
{
    ASSERT_EQ(dlg->SwapViewScenes(0, 1, L"", 1), S_OK);
    EXPECT_EQ(View(0).m_currentScene.Get(), Scene(1));
    EXPECT_EQ(View(1).m_currentScene.Get(), Scene(0));
    EXPECT_EQ(View(0).m_sceneHolder.GetScene(), Scene(1));
    EXPECT_EQ(View(1).m_sceneHolder.GetScene(), Scene(0));
    EXPECT_EQ(Transition().m_name, L"fade");
    EXPECT_EQ(Transition().m_time, 700);
    const float registers[6] = {1.0f, 0.0f, float(dlg->m_settings.m_renderWidth), float(dlg->m_settings.m_renderHeight),
                                1.0f, 103.0f};
    for (int n = 0; n < 6; ++n) EXPECT_FLOAT_EQ(Transition().m_registers[n + 2], registers[n]) << n;
    ComPtr<IUnknown> object;
    EXPECT_EQ(FindStandin(L"render")->FindObject(BStr(L"object:obj-transition-0"), object.Put()), S_OK);
    EXPECT_TRUE(Transition().IsRunning());  // animated with a known effect
    EXPECT_EQ(Scripts(), (std::vector<CString>{L"OnSceneLoad(0, '1');", L"OnSceneLoad(1, '0');"}));
    EXPECT_EQ(dlg->m_applicationAudioProcess, GetCurrentProcessId());

    // Back, not animated: the settings' transition, ended at once.
    ASSERT_EQ(dlg->SwapViewScenes(0, 1, L"", 0), S_OK);
    EXPECT_EQ(View(0).m_currentScene.Get(), Scene(0));
    EXPECT_EQ(Transition().m_name, L"settings");
    EXPECT_EQ(Transition().m_time, 300);
    EXPECT_FALSE(Transition().IsRunning());
}

// A scene set that makes two views swap: its "tr:" text names both views'
// transition ends; without one no end is reported. The effect is the incoming
// scene's either way.
TEST_F(SceneSwap, TheCallsTransitionTextNamesBothEndsAndNoTextNone)
{
    CPageListener pages(dlg->m_appEventHandlers);
    CString value = L"1";  // the scene view 1 shows
    ASSERT_EQ(dlg->AccessProperty(L"scene", value, 0, 255), S_OK);
    EXPECT_EQ(View(0).m_currentScene.Get(), Scene(1));
    EXPECT_TRUE(Transition().IsRunning());
    Transition().Finish();
    EXPECT_TRUE(pages.Scripts(L"OnTransitionDone").empty());

    Scene(0)->m_transitionId = L"fade";
    value = L"0";
    ASSERT_EQ(dlg->AccessProperty(L"tr:cue|scene", value, 0, 255), S_OK);
    EXPECT_EQ(View(0).m_currentScene.Get(), Scene(0));
    EXPECT_EQ(Transition().m_name, L"fade");
    EXPECT_TRUE(Transition().IsRunning());
    Transition().Finish();  // view 1 has no effect: its transition ended at once
    EXPECT_EQ(pages.Scripts(L"OnTransitionDone"),
              (std::vector<CString>{L"AppOnEvent('OnTransitionDone', 'view:1,tr:cue', '');",
                                    L"AppOnEvent('OnTransitionDone', 'view:0,tr:cue', '');"}));
}

TEST_F(SceneSwap, TheMediaOfTheFirstViewsNewSceneIsToldToPlayToItsEnd)
{
    // A clip that plays in its sync group and a camera, whose graph is no member of its group.
    ComPtr<IGraphBuilderEngine> clip, camera;
    ASSERT_EQ(clip.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    ASSERT_EQ(camera.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    items[0]->GetSource()->SetSourceGraph(clip.Get());
    ASSERT_EQ(items[0]->GetSource()->JoinSyncGroup(nullptr), S_OK);
    items[1]->GetSource()->SetSourceGraph(camera.Get());
    for (IGraphBuilderEngine* graph : {clip.Get(), camera.Get()}) ControlOf(graph)->ClearJournal();

    ASSERT_EQ(dlg->SwapViewScenes(0, 1, L"", 0), S_OK);
    EXPECT_TRUE(JournalHas(ControlOf(clip.Get()).Get(), L"SetParameter(state\\complete, 1000)"))
        << testing::PrintToString(JournalOf(ControlOf(clip.Get()).Get()));
    EXPECT_FALSE(JournalHas(ControlOf(camera.Get()).Get(), L"SetParameter(state\\complete, 1000)"));
}

TEST_F(SceneSwap, ViewsBesideTheFirstLeaveItAloneAndOneViewSwapsWithItself)
{
    CString count = L"3";
    ASSERT_EQ(dlg->AccessProperty(L"viewscount", count, 0, 255), S_OK);
    ASSERT_TRUE(View(2).m_created);
    Transition().m_name = L"untouched";
    ASSERT_EQ(dlg->SwapViewScenes(1, 2, L"", 1), S_OK);
    EXPECT_EQ(View(2).m_currentScene.Get(), Scene(1));
    EXPECT_EQ(Transition().m_name, L"untouched");
    EXPECT_EQ(dlg->m_applicationAudioProcess, 0u);

    page->ClearJournal();
    ASSERT_EQ(dlg->SwapViewScenes(2, 2, L"", 1), S_OK);
    EXPECT_EQ(View(2).m_currentScene.Get(), Scene(1));
    EXPECT_EQ(Scripts(), (std::vector<CString>{L"OnSceneLoad(2, '1');", L"OnSceneLoad(2, '1');"}));
}

TEST_F(SceneSwap, AnAbsentOrUnmadeViewIsNeverTouched)
{
    Transition().m_name = L"untouched";
    EXPECT_EQ(dlg->SwapViewScenes(0, unsigned(dlg->m_views.size()), L"", 1), S_FALSE);
    View(1).m_created = 0;
    EXPECT_EQ(dlg->SwapViewScenes(0, 1, L"", 1), S_FALSE);
    View(1).m_created = 1;
    EXPECT_EQ(Transition().m_name, L"untouched");
    EXPECT_EQ(View(0).m_currentScene.Get(), Scene(0));
    EXPECT_TRUE(Scripts().empty());
}

TEST_F(SceneSwap, AKeyedSceneIsAnnouncedEscaped)
{
    View(1).m_sceneKey = SceneKey::FromId(L"it's");
    ASSERT_EQ(dlg->LoadScene(1, 0, 0, 1), S_OK);
    page->ClearJournal();
    ASSERT_EQ(dlg->SwapViewScenes(0, 1, L"", 0), S_OK);
    EXPECT_EQ(Scripts().front(), L"OnSceneLoad(0, 'iit\\'s');");
}

// After a load a shown scene makes its render objects; any other lets all three go.
TEST_F(SceneSwap, RenderObjectsFollowWhetherTheSceneIsShown)
{
    CVideoPlaceConfig& hidden = *Scene(2);
    hidden.m_activationCount = 1;  // active without being shown
    hidden.UpdateRenderObjects();
    ASSERT_TRUE(hidden.m_sceneObjectsObject);
    dlg->ResetSceneRenderObjects(hidden);
    EXPECT_FALSE(hidden.m_sceneObject || hidden.m_sceneObjectsObject || hidden.m_sceneObjectsDupObject);
    hidden.m_activationCount = 0;

    // Shown: held with the shown flag, as a render duplicate holds it (a view
    // holds its scene without showing it).
    CVideoPlaceConfig& shown = *Scene(0);
    CVideoPlaceConfigActivator duplicate;
    duplicate.Set(&shown, 1);
    ASSERT_GT(shown.m_showCount, 0);
    shown.m_sceneObject.Reset();
    dlg->ResetSceneRenderObjects(shown);
    EXPECT_TRUE(shown.m_sceneObject);
}

} // namespace
