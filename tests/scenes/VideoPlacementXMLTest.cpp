#include "scenes/VideoPlacementXML.h"

#include <memory>
#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "common/RecordingSink.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/TestSubscriber.h"

namespace {

CString GuidText(const GUID& id)
{
    CString text;
    FormatGuid(text, id);
    return text;
}

// A main window whose user interface scripts the test reads.
struct SceneListFixture {
    ~SceneListFixture()
    {
        if (auto registry = StandinRegistry()) registry->Reset();
    }
    CVideoPlaceConfig* UserScene(int index) { return std::next(window.m_scenes.m_scenes.begin(), index)->Get(); }
    ComPtr<CVideoItem> AddItem(CVideoPlaceConfig& scene, uint32_t sourceType, const wchar_t* path)
    {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        item->GetSource()->m_type = sourceType;
        item->GetSource()->m_item = path;
        item->BindOwnerFromSource(&scene);
        scene.m_items.push_back(item);
        return item;
    }

    CCorvixMavrenDlg window;
    CPageListener page{window.m_appEventHandlers};
};

TEST(VideoPlacementXML, CreatingAUserScenePastTheEndCreatesEveryMissingOneAndAnnouncesEach)
{
    SceneListFixture f;
    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    sink.Attach(new CRecordingSink());
    DWORD cookie = 0;
    ASSERT_EQ(automation.Advise(sink, &cookie), S_OK);
    f.window.m_appEvents.SetConsumer(&automation);
    ASSERT_EQ(f.window.m_scenes.EnsureSceneCount(2), S_OK);
    f.page.Clear();
    f.window.m_appEvents.Drain();
    sink->calls.clear();

    ComPtr<CVideoPlaceConfig> scene;
    ASSERT_EQ(f.window.m_scenes.GetScene(scene, SceneKey(5, CString()), true), S_OK);
    ASSERT_EQ(f.window.m_scenes.m_scenes.size(), 6u);
    EXPECT_EQ(scene.Get(), f.UserScene(5));
    ASSERT_EQ(f.page.Scripts().size(), 4u);
    f.window.m_appEvents.Drain();
    ASSERT_EQ(sink->calls.size(), 4u);
    for (int index = 2; index < 6; ++index) {
        EXPECT_EQ(f.UserScene(index)->m_name, FormatString(L"Scene %d", index + 1));
        const CString parameters =
            FormatString(L"type:user&sceneid:%s&scene:%d", GuidText(f.UserScene(index)->m_id), index);
        EXPECT_EQ(f.page.Scripts()[index - 2], FormatString(L"AppOnEvent('OnSceneAdd', 'event', '%s');", parameters));
        const CRecordingSink::Call& call = sink->calls[index - 2];
        EXPECT_EQ(call.dispid, CProxy_ICorvixMavrenEvents::kOnEvent);
        ASSERT_EQ(call.arguments.size(), 3u);
        EXPECT_EQ(call.arguments[0].ToString(), parameters);  // the last argument comes first
    }
}

TEST(VideoPlacementXML, ScenesCreatedOnDemandStopAtOneThousand)
{
    SceneListFixture f;
    ComPtr<CVideoPlaceConfig> scene;
    EXPECT_EQ(f.window.m_scenes.GetScene(scene, SceneKey(999999, CString()), true), E_INVALIDARG);
    EXPECT_EQ(f.window.m_scenes.GetSceneById(scene, L"1000", true), E_INVALIDARG);
    EXPECT_TRUE(f.window.m_scenes.m_scenes.empty());
    EXPECT_TRUE(f.page.Scripts().empty());
    ASSERT_EQ(f.window.m_scenes.GetSceneById(scene, L"999", true), S_OK);
    EXPECT_EQ(f.window.m_scenes.m_scenes.size(), 1000u);
    // Scenes that exist are still found without creating.
    EXPECT_EQ(f.window.m_scenes.GetScene(scene, SceneKey(999, CString()), false), S_OK);
    EXPECT_EQ(f.window.m_scenes.GetScene(scene, SceneKey(1000, CString()), false), E_INVALIDARG);
}

TEST(VideoPlacementXML, SceneIdTextsNameUserKeyedAndNestedScenes)
{
    SceneListFixture f;
    CVideoPlacementXML& list = f.window.m_scenes;
    ASSERT_EQ(list.EnsureSceneCount(2), S_OK);
    ComPtr<CVideoPlaceConfig> keyed, nested;
    ASSERT_EQ(list.GetScene(keyed, SceneKey::FromId(L"cam"), true), S_OK);
    ASSERT_EQ(list.CreateScene(nested), S_OK);
    list.AddNestedScene(nested.Get());
    list.AddNestedScene(nested.Get());
    EXPECT_EQ(list.m_nestedScenes.size(), 1u);

    struct Case {
        CString text;
        HRESULT result;
        int32_t index;
        const wchar_t* id;
    };
    const Case cases[] = {
        {GuidText(f.UserScene(1)->m_id), S_OK, 1, L""},
        {GuidText(keyed->m_id), S_OK, -2, L"cam"},
        {GuidText(nested->m_id), S_OK, -1, L""},
        {L"{01234567-89AB-CDEF-0123-456789ABCDEF}", HRESULT(0x80040230L), 7, L"x"},
        {L"i", S_OK, -2, L""},
        {L"icam", S_OK, -2, L"cam"},
        {L"Icam", S_OK, 0, L""},  // a capital I is no key
        {L" 3rd", S_OK, 3, L""},
        {L"scene", S_OK, 0, L""},
        {L"-1", S_OK, -1, L""},
        {L"-2", E_INVALIDARG, 7, L"x"},
    };
    for (const Case& c : cases) {
        SceneKey key(7, L"x");
        EXPECT_EQ(list.ParseSceneId(key, c.text), c.result) << c.text;
        EXPECT_EQ(key.index, c.index) << c.text;
        EXPECT_EQ(key.id, CString(c.id)) << c.text;
    }
    SceneKey key;
    EXPECT_EQ(list.ParseSceneId(key, nullptr), E_INVALIDARG);

    // Keyed and nested ids are within any limit; user ids only below it.
    f.window.m_sceneMaxCount = 2;
    EXPECT_TRUE(list.IsSceneIdWithinLimit(GuidText(nested->m_id)));
    EXPECT_TRUE(list.IsSceneIdWithinLimit(L"iany"));
    EXPECT_TRUE(list.IsSceneIdWithinLimit(L"1"));
    EXPECT_FALSE(list.IsSceneIdWithinLimit(L"2"));
}

TEST(VideoPlacementXML, KeyedScenesAndSceneEventsCarryTheirKeyText)
{
    SceneListFixture f;
    CVideoPlacementXML& list = f.window.m_scenes;
    ComPtr<CVideoPlaceConfig> scene, again, none;
    EXPECT_EQ(list.GetScene(scene, SceneKey::FromId(L"b"), false), E_INVALIDARG);
    ASSERT_EQ(list.GetScene(scene, SceneKey::FromId(L"b"), true), S_OK);
    ASSERT_EQ(list.GetScene(again, SceneKey::FromId(L"b"), true), S_OK);
    EXPECT_EQ(scene.Get(), again.Get());
    EXPECT_EQ(list.GetScene(none, SceneKey(), false), S_OK);
    EXPECT_FALSE(none);
    ASSERT_EQ(list.GetScene(none, SceneKey(), true), S_OK);  // none is made: it would be in no list
    EXPECT_FALSE(none);
    EXPECT_EQ(list.m_keyedScenes.size(), 1u);

    const GUID oldId = scene->m_id;
    const GUID newId{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(list.RaiseSceneIdChange(SceneKey::FromId(L"b"), oldId, newId), S_OK);
    EXPECT_EQ(list.RaiseSceneAddDelete(SceneKey(3, CString()), scene.Get(), false), S_OK);
    EXPECT_EQ(list.RaiseSceneAddDelete(SceneKey(3, CString()), nullptr, true), E_FAIL);
    EXPECT_EQ(list.OnSceneIdChanged(SceneKey(3, CString()), scene.Get(), nullptr), E_FAIL);
    const std::vector<CString> expected = {
        FormatString(L"AppOnEvent('OnSceneAdd', 'event', 'type:internal&sceneid:%s&scene:ib');", GuidText(oldId)),
        FormatString(L"AppOnEvent('OnSceneIdChange', 'event', "
                     L"'type:internal&sceneid_old:%s&sceneid_new:{00000001-0002-0003-0405-060708090A0B}&scene:ib');",
                     GuidText(oldId)),
        FormatString(L"AppOnEvent('OnSceneDelete', 'event', 'type:user&sceneid:%s&scene:3');", GuidText(oldId)),
    };
    EXPECT_EQ(f.page.Scripts(), expected);
}

TEST(VideoPlacementXML, SceneSourcesAreNamedAfterTheSceneTheirIdNamesWithinTheLimit)
{
    SceneListFixture f;
    CVideoPlacementXML& list = f.window.m_scenes;
    ASSERT_EQ(list.EnsureSceneCount(3), S_OK);
    f.window.m_sceneMaxCount = 2;
    const ComPtr<CVideoItem> second = f.AddItem(*f.UserScene(0), kSourceSceneById, L"1");
    const ComPtr<CVideoItem> pastLimit = f.AddItem(*f.UserScene(0), kSourceSceneById, L"2");
    const ComPtr<CVideoItem> missing = f.AddItem(*f.UserScene(1), kSourceSceneById, L"ix");
    // Hidden, the items take no use of their sources: names follow the ids, not
    // the scenes a connection shows.
    for (CVideoItem* item : {second.Get(), pastLimit.Get(), missing.Get()}) item->m_visible = 0;
    CCorvixMavrenView& view = *f.window.m_views[0];
    view.m_created = 1;
    view.LoadScene(f.window.m_scenes, SceneKey(0, CString()));
    view.m_video.SelectItem(second.Get());

    EXPECT_EQ(second->GetSource()->m_useCount, 0);
    EXPECT_EQ(list.RefreshSceneLinks(), S_OK);
    EXPECT_EQ(second->GetSource()->CVideoSourcePlace::m_name, CString(L"Scene: Scene 2"));
    EXPECT_EQ(pastLimit->GetSource()->CVideoSourcePlace::m_name, CString(L"Scene: "));
    EXPECT_EQ(missing->GetSource()->CVideoSourcePlace::m_name, CString(L"Scene: "));
    EXPECT_TRUE(view.m_selection.empty());  // a renamed source clears its scene's selection

    f.UserScene(1)->m_name = L"Studio";
    EXPECT_EQ(list.UpdateSceneSourceNames(f.UserScene(1)), S_OK);
    EXPECT_EQ(second->GetSource()->CVideoSourcePlace::m_name, CString(L"Scene: Studio"));
}

// A scene source in use keeps the scene it shows active; when its id comes to
// name another scene, resolving the links reloads it onto that one.
TEST(VideoPlacementXML, ASceneSourceInUseFollowsTheSceneItsIdNames)
{
    SceneListFixture f;
    CVideoPlacementXML& list = f.window.m_scenes;
    ASSERT_EQ(f.window.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(list.EnsureSceneCount(3), S_OK);
    const ComPtr<CVideoItem> item = f.AddItem(*f.UserScene(0), kSourceSceneById, L"1");
    CVideoSource& source = *item->GetSource();
    ASSERT_EQ(item->ReloadSource(false), S_OK);
    EXPECT_EQ(source.m_useCount, 1);
    EXPECT_EQ(source.m_sceneActivator.GetScene(), f.UserScene(1));
    EXPECT_EQ(f.UserScene(1)->m_activationCount, 1);
    EXPECT_EQ(item->m_children.size(), 0u);  // the scene was found: no placeholder

    source.m_item = L"2";
    EXPECT_EQ(list.RefreshSceneLinks(), S_OK);
    EXPECT_EQ(source.m_sceneActivator.GetScene(), f.UserScene(2));
    EXPECT_EQ(f.UserScene(1)->m_activationCount, 0);
    EXPECT_EQ(f.UserScene(2)->m_activationCount, 1);
    EXPECT_EQ(source.CVideoSourcePlace::m_name, CString(L"Scene: Scene 3"));

    // Out of use, the source lets its scene go.
    item->ReleaseSource();
    EXPECT_EQ(source.m_sceneActivator.GetScene(), nullptr);
    EXPECT_EQ(f.UserScene(2)->m_activationCount, 0);
}

TEST(VideoPlacementXML, RemovedItemsGoToTheHoldingScene)
{
    SceneListFixture f;
    CVideoPlacementXML& list = f.window.m_scenes;
    ASSERT_TRUE(list.m_holdingScene);
    EXPECT_TRUE(list.m_holdingScene->m_holding);
    ASSERT_EQ(list.EnsureSceneCount(2), S_OK);
    const ComPtr<CVideoItem> kept = f.AddItem(*f.UserScene(1), kSourceMediaFile, L"a.mp4");
    const ComPtr<CVideoItem> removed = f.AddItem(*f.UserScene(1), kSourceMediaFile, L"b.mp4");
    ComPtr<CVideoItem> homeless;
    ASSERT_EQ(CreateVideoItem(homeless), S_OK);

    list.RemoveItem(removed.Get());
    list.RemoveItem(homeless.Get());
    ASSERT_EQ(f.UserScene(1)->m_items.size(), 1u);
    EXPECT_EQ(f.UserScene(1)->m_items.front().Get(), kept.Get());
    EXPECT_EQ(removed->m_scene, list.m_holdingScene.Get());
    EXPECT_EQ(homeless->m_scene, list.m_holdingScene.Get());
    EXPECT_EQ(homeless->GetOwnerWindow(), &f.window);

    list.RemoveAllScenes();
    EXPECT_TRUE(list.m_scenes.empty());
    EXPECT_EQ(kept->m_scene, list.m_holdingScene.Get());
}

// A scene not read whole, and a group whose own scene is not, keep what they
// read, the scenes after them load, and the presentation says it was not whole.
TEST(VideoPlacementXML, AnItemNotReadWholeLosesNoSceneNorGroupButThePresentationIsNotWhole)
{
    SceneListFixture f;
    CXMLSerializeContext document(1, 0);
    ASSERT_TRUE(document.Load(L"<configuration>"
                              L"<placement name='one'>"
                              L"<item type='12' alpha='10'><placement><item type='12'/><item alpha='20'/></placement></item>"
                              L"</placement>"
                              L"<placement name='two'><item type='1' item='b.mp4'/></placement>"
                              L"</configuration>",
                              false));
    EXPECT_FALSE(document.Child(L"configuration").ExchangeObject(f.window.m_scenes));
    ASSERT_EQ(f.window.m_scenes.m_scenes.size(), 2u);
    ASSERT_EQ(f.UserScene(0)->m_items.size(), 1u);
    CVideoItem& group = *f.UserScene(0)->m_items.front();
    EXPECT_EQ(group.m_alpha, 10);
    ASSERT_EQ(group.GetSource()->m_nestedScene->m_items.size(), 2u);
    EXPECT_EQ(group.GetSource()->m_nestedScene->m_items.back()->m_alpha, 20);
    EXPECT_EQ(f.UserScene(1)->m_name, L"two");
    ASSERT_EQ(f.UserScene(1)->m_items.size(), 1u);
    EXPECT_EQ(f.UserScene(1)->m_items.front()->GetSource()->m_item, L"b.mp4");
}

} // namespace
