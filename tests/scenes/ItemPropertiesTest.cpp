#include "common/Test.h"
#include "scenes/OwnedItem.h"
#include "scenes/PropertyTable.h"

namespace {

// A scene of four items in a main window's third user scene.
struct SceneOfFour : OwnedItem {
    SceneOfFour()
    {
        dlg.m_scenes.EnsureSceneCount(2);
        dlg.m_scenes.m_scenes.push_back(scene);
        for (int i = 0; i < 3; ++i) {
            ComPtr<CVideoItem> other;
            CreateVideoItem(other);
            scene->m_items.push_back(other);
            other->BindOwnerFromSource(scene.Get());
        }
    }
    CVideoItem& At(int index) { return **std::next(scene->m_items.begin(), index); }
    int PositionOf(CVideoItem& wanted)
    {
        int index = 0;
        for (const ComPtr<CVideoItem>& listed : scene->m_items) {
            if (listed.Get() == &wanted) return index;
            ++index;
        }
        return -1;
    }
};

TEST(ItemProperties, SetsStoreWhatGetsReadBack)
{
    SceneOfFour world;
    CVideoItem& item = *world.item;
    struct Case {
        const wchar_t* name;
        const wchar_t* set;
        HRESULT setResult;
        const wchar_t* get;  // expected answer of the get after the set
    } cases[] = {
        {L"prop:pos", L"0.1,0.2,0.3", E_INVALIDARG, L"0.000000000e+00,0.000000000e+00,1.000000000e+00,1.000000000e+00"},
        {L"prop:crop", L"0.25,0,0.25,0,9", S_OK, L"2.500000000e-01,0.000000000e+00,2.500000000e-01,0.000000000e+00"},
        {L"prop:crop", L"0.5", E_INVALIDARG, L"2.500000000e-01,0.000000000e+00,2.500000000e-01,0.000000000e+00"},
        {L"prop:size_bounds", L"3", E_INVALIDARG, L"0.000000000e+00,0.000000000e+00"},
        {L"prop:size_bounds", L"3,4", S_OK, L"3.000000000e+00,4.000000000e+00"},
        {L"prop:border", L"-16777216", S_OK, L"4278190080"},  // written signed, read unsigned
        {L"prop:border", L"4294967295", S_OK, L"4294967295"},
        {L"prop:visible_an", L"0", S_OK, L"0"},
        {L"prop:alpha", L"128", S_OK, L"128"},
        {L"prop:key_chromakey", L"7", S_OK, L"1"},
        {L"prop:key_chromahue", L"-40", S_OK, L"-40"},
        {L"prop:transitionid", L"fade", S_OK, L"fade"},
        {L"prop:rotate_canvas", L"270", S_OK, L"270"},
        {L"prop:resolution", L"1,1", E_INVALIDARG, L"1080,1920"},  // get-only, turned with the canvas
        {L"prop:resolutionaspect", L"", E_INVALIDARG, L"1080,960"},  // half the width cropped
        {L"prop:crop", L"0.5,0,0.5,0", S_OK, L"5.000000000e-01,0.000000000e+00,5.000000000e-01,0.000000000e+00"},
        {L"prop:resolutionaspect", L"", E_INVALIDARG, L""},  // nothing left across
        {L"prop:cc_pin", L"1", S_OK, L"1"},
        {L"prop:scene", L"0", E_INVALIDARG, L"2"},
        {L"prop:active", L"1", S_OK, L"0"},
    };
    for (const Case& c : cases) {
        const CString name(c.name);
        CString value(c.set);
        EXPECT_EQ(item.PropertyCall(c.name, value, 0, 255), c.setResult) << testing::PrintToString(name);
        CString answer;
        EXPECT_EQ(item.PropertyCall(c.name, answer, 1, 255), S_OK) << testing::PrintToString(name);
        EXPECT_EQ(answer, c.get) << testing::PrintToString(name);
    }
    EXPECT_EQ(item.m_source->m_ccPin, 1);  // the pin flags are the source's
    CString value(L"untouched");
    EXPECT_EQ(item.PropertyCall(L"prop:key_nosuchkey", value, 1, 255), kPropertyNotFound);
    EXPECT_EQ(item.PropertyCall(L"remove", value, 1, 255), E_INVALIDARG);
}

// "posaspect" answers where the item is drawn: fitted to its picture, then
// shifted by its offset; not the fitted target.
TEST(ItemProperties, PosAspectIsTheRectangleTheItemIsDrawnIn)
{
    OwnedItem world;
    world.SetPosition({0, 0, 0.5f, 1});  // a 16:9 picture fits 0.5 wide, 0.5 high, centred
    world.item->m_offsetX = 0.5f;         // half its own width to the right
    ASSERT_EQ(world.item->UpdateTransform(), S_OK);
    CString drawn;
    ASSERT_EQ(world.item->PropertyCall(L"prop:posaspect", drawn, 1, 255), S_OK);
    EXPECT_EQ(drawn, L"2.500000000e-01,2.500000000e-01,7.500000000e-01,7.500000000e-01");
    EXPECT_EQ(world.item->PropertySet(L"prop:posaspect", L"0,0,1,1", 255), E_INVALIDARG);
}

TEST(ItemProperties, ShowingAnItemTellsItsSourceThatItsItemsAreReady)
{
    SceneOfFour world;
    CVideoItem& item = *world.item;
    ASSERT_EQ(item.PropertySet(L"prop:visible", L"0", 255), S_OK);
    EXPECT_FALSE(item.GetSource()->m_itemsReady);
    ASSERT_EQ(item.PropertySet(L"prop:visible", L"1", 255), S_OK);
    EXPECT_TRUE(item.GetSource()->m_itemsReady);
}

TEST(ItemProperties, ZOrderMovesWithinTheSceneOrAnswersFalse)
{
    SceneOfFour world;
    CVideoItem& first = world.At(0);
    CVideoItem& last = world.At(3);
    EXPECT_EQ(last.PropertySet(L"prop:zorder", L"+", 255), S_FALSE);
    EXPECT_EQ(first.PropertySet(L"prop:zorder", L"-", 255), S_FALSE);
    EXPECT_EQ(first.PropertySet(L"prop:zorder", L"0", 255), S_FALSE);
    EXPECT_EQ(first.PropertySet(L"prop:zorder", L"4", 255), S_FALSE);

    EXPECT_EQ(first.PropertySet(L"prop:zorder", L"2", 255), S_OK);
    EXPECT_EQ(world.PositionOf(first), 2);
    EXPECT_EQ(first.PropertySet(L"prop:zorder", L"+", 255), S_OK);
    EXPECT_EQ(world.PositionOf(first), 3);
    EXPECT_EQ(first.PropertySet(L"prop:zorder", L"-", 255), S_OK);
    CString position;
    EXPECT_EQ(first.PropertyCall(L"prop:zorder", position, 1, 255), S_OK);
    EXPECT_EQ(position, L"2");
}

TEST(ItemProperties, AnIdAnotherItemHasIsRefused)
{
    SceneOfFour world;
    CVideoItem& item = world.At(0);
    CString taken;
    world.At(1).PropertyCall(L"prop:id", taken, 1, 255);
    const GUID before = item.m_id;

    EXPECT_EQ(item.PropertySet(L"prop:id", taken, 255), E_INVALIDARG);
    EXPECT_TRUE(IsEqualGUID(item.m_id, before));
    EXPECT_TRUE(FAILED(item.PropertySet(L"prop:id", L"not a guid", 255)));
    EXPECT_EQ(item.PropertySet(L"prop:id", L"{0A000000-0000-0000-0000-0000000000AA}", 255), S_OK);
    CString id;
    item.PropertyCall(L"prop:id", id, 1, 255);
    EXPECT_EQ(id, L"{0A000000-0000-0000-0000-0000000000AA}");
}

TEST(ItemProperties, CopyPutsTheItemsXmlOnTheClipboard)
{
    SceneOfFour world;
    CVideoItem& item = *world.item;
    item.m_alphaAn = 0;
    item.m_alpha = 99;
    CString copy;
    ASSERT_EQ(item.PropertyCall(L"copy", copy, 1, 255), S_OK);
    EXPECT_NE(copy.Find(L"<item"), -1);
    EXPECT_NE(copy.Find(L"alpha=\"99\""), -1);

    ASSERT_EQ(item.PropertySet(L"copy", L"", 255), S_OK);
    CString pasted;
    world.dlg.GetPasteText(pasted);
    EXPECT_EQ(pasted, copy);

    ASSERT_EQ(item.PropertySet(L"copy+", L"", 255), S_OK);
    world.dlg.GetPasteText(pasted);
    EXPECT_EQ(pasted, copy + copy);
    EXPECT_EQ(int(world.scene->m_items.size()), 4);  // copies never join the scene
}

// A group's copy carries the group's scene, which stays listed with the
// window's nested scenes once the copy is gone.
TEST(ItemProperties, CopyingAGroupLeavesItsSceneListed)
{
    SceneOfFour world;
    CVideoSource& group = *world.At(1).GetSource();
    group.m_type = kSourceNestedScene;
    group.m_nestedScene->m_name = L"inner";
    world.dlg.m_scenes.AddNestedScene(group.m_nestedScene.Get());
    const auto listed = [&] {
        const CVideoPlaceConfigList& nested = world.dlg.m_scenes.m_nestedScenes;
        return std::any_of(nested.begin(), nested.end(), [&](const ComPtr<CVideoPlaceConfig>& scene) {
            return scene.Get() == group.m_nestedScene.Get();
        });
    };
    for (const wchar_t* command : {L"copy", L"copy+"}) {
        ASSERT_EQ(world.At(1).PropertySet(command, L"", 255), S_OK) << command;
        EXPECT_TRUE(listed()) << command;
    }
    CString copy;
    ASSERT_EQ(world.At(1).PropertyCall(L"copy", copy, 1, 255), S_OK);
    EXPECT_NE(copy.Find(L"name=\"inner\""), -1) << copy.GetString();
    EXPECT_TRUE(listed());
}

// "config" is the whole item element: a client adds the item again from it.
TEST(ItemProperties, ConfigIsTheWholeItemElementAndRemoveTakesItOut)
{
    SceneOfFour world;
    CVideoItem& item = world.At(1);
    item.m_transitionId = L"wipe";
    CVideoSource& source = *item.GetSource();
    source.m_type = kSourceWebPage;
    source.m_item = L"https://example.invalid/page";
    source.m_dllGrant = L"granted";
    item.FindOrCreatePreset(GUID{7, 7, 7, {7, 7, 7, 7, 7, 7, 7, 7}});
    CString config;
    ASSERT_EQ(item.PropertyCall(L"config", config, 1, 255), S_OK);
    EXPECT_NE(config.Find(L"transitionid=\"wipe\""), -1);
    EXPECT_NE(config.Find(L"DllGrant=\"granted\""), -1);
    EXPECT_NE(config.Find(L"<preset "), -1) << config.GetString();
    EXPECT_EQ(item.PropertySet(L"config", L"", 255), E_INVALIDARG);
    CString served;
    ASSERT_EQ(item.PropertyCall(L"config", served, 1, 10), S_OK);
    EXPECT_EQ(served.Find(L"DllGrant"), -1);  // a plug-in grant only at the grant level

    ASSERT_EQ(world.scene->AddItemsFromConfiguration(config, L"test", nullptr, 0), S_OK);
    ASSERT_EQ(world.scene->m_items.size(), 5u);
    CVideoItem& again = *world.scene->m_items.back();
    EXPECT_EQ(again.GetSource()->m_type, uint32_t(kSourceWebPage));
    EXPECT_EQ(again.GetSource()->m_item, L"https://example.invalid/page");
    EXPECT_EQ(again.m_transitionId, L"wipe");
    EXPECT_EQ(again.m_presets.size(), 1u);

    const ComPtr<CVideoItem> held(&item);
    EXPECT_EQ(held->PropertySet(L"remove", L"", 255), S_OK);
    EXPECT_EQ(world.PositionOf(*held), -1);
}

TEST(ItemProperties, NewDialogPostsAnEventForTheItemThatTheWindowRuns)
{
    SceneOfFour world;
    EXPECT_EQ(world.item->PropertySet(L"NewAutoDialog", L"page.html", 255), S_OK);
    const ComPtr<CUIEvent> queued = world.dlg.PopEvent();
    ASSERT_TRUE(queued);
    EXPECT_FALSE(world.dlg.PopEvent());
    auto* event = static_cast<CCorvixMavrenDlgUIEvent*>(queued.Get());
    EXPECT_EQ(event->m_kind, 1);
    EXPECT_EQ(event->m_auto, 1);
    EXPECT_EQ(event->m_text, L"page.html");
    EXPECT_EQ(event->m_item.Get(), world.item.Get());
    event->Execute();
    EXPECT_FALSE(event->m_item);  // the handler lets the item go
}

} // namespace
