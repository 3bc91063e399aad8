// Adding, grouping, reordering and removing the items of a scene.
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/DtdDocuments.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

CString GuidText(const GUID& id)
{
    CString text;
    FormatGuid(text, id);
    return text;
}

std::vector<float> Rect(const float rect[4]) { return {rect[0], rect[1], rect[2], rect[3]}; }

// A main window with two user scenes whose user-interface scripts the test reads.
class SceneItems : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(window.m_scenes.EnsureSceneCount(2), S_OK);
        page.Clear();
    }
    CVideoPlaceConfig& Scene(int index) { return *std::next(window.m_scenes.m_scenes.begin(), index)->Get(); }
    ComPtr<CVideoItem> Add(CVideoPlaceConfig& scene, const wchar_t* path, uint32_t type = kSourceMediaFile,
                           ItemAddParams params = ItemAddParams())
    {
        ComPtr<CVideoItem> item;
        EXPECT_EQ(scene.AddItem(params, path, nullptr, type, &item), S_OK) << path;
        return item;
    }
    // Five media items, numbered 0 to 4 in drawing order.
    std::vector<ComPtr<CVideoItem>> AddFive(CVideoPlaceConfig& scene)
    {
        std::vector<ComPtr<CVideoItem>> items;
        for (int index = 0; index < 5; ++index) items.push_back(Add(scene, FormatString(L"C:\\media\\clip%d.mp4", index)));
        return items;
    }
    std::vector<CVideoItem*> Order(const CVideoPlaceConfig& scene)
    {
        std::vector<CVideoItem*> order;
        for (const ComPtr<CVideoItem>& item : scene.m_items) order.push_back(item.Get());
        return order;
    }
    CString Ids(std::initializer_list<CVideoItem*> items)
    {
        CString ids;
        for (CVideoItem* item : items) ids += (ids.IsEmpty() ? L"" : L",") + GuidText(item->m_id);
        return ids;
    }

    CCorvixMavrenDlg window;
    CPageListener page{window.m_appEventHandlers};
};

TEST_F(SceneItems, AddsCycleThroughTheFiveDefaultPlacementsAndAnnounceEachItem)
{
    const std::vector<std::vector<float>> expected = {
        {0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}, {0.25f, 0.25f, 0.75f, 0.75f}, {0, 0, 0.5f, 0.5f}};
    ItemAddParams params;
    params.eventType = L"drop";
    for (size_t index = 0; index < expected.size(); ++index) {
        const ComPtr<CVideoItem> item = Add(Scene(0), FormatString(L"C:\\media\\clip%d.mp4", int(index)), kSourceMediaFile, params);
        ASSERT_TRUE(item);
        EXPECT_EQ(Rect(item->m_position), expected[index]) << index;
        EXPECT_EQ(item->m_zOrder, int32_t(index));
        EXPECT_EQ(item->m_scene, &Scene(0));
        ASSERT_EQ(page.Scripts().size(), index + 1);
        EXPECT_EQ(page.Scripts().back(), FormatString(L"AppOnItemAdded('drop', '%s');", GuidText(item->m_id)));
    }
}

// A default place read from a document outside 0..4 puts the next item over the
// whole canvas; the place then goes on modulo five.
TEST_F(SceneItems, ADefaultPlaceOutsideTheFiveCoversTheWholeCanvas)
{
    const struct {
        int32_t stored;
        std::vector<float> rect;
        int32_t next;
    } cases[] = {{4, {0.25f, 0.25f, 0.75f, 0.75f}, 0}, {7, {0, 0, 1, 1}, 3}, {-2, {0, 0, 1, 1}, -1}};
    for (const auto& c : cases) {
        Scene(1).m_defaultPosition = c.stored;
        const ComPtr<CVideoItem> item = Add(Scene(1), FormatString(L"C:\\media\\place%d.mp4", c.stored));
        ASSERT_TRUE(item);
        EXPECT_EQ(Rect(item->m_position), c.rect) << c.stored;
        EXPECT_EQ(Scene(1).m_defaultPosition, c.next) << c.stored;
    }
}

TEST_F(SceneItems, InsertPositionCountsFromTheEnd)
{
    struct Case {
        int32_t insertPosition;
        size_t index;
    } cases[] = {{0, 5}, {2, 3}, {7, 5}, {-1, 5}};
    for (const Case& c : cases) {
        CVideoPlaceConfig& scene = Scene(1);
        scene.m_items.clear();
        AddFive(scene);
        ItemAddParams params;
        params.insertPosition = c.insertPosition;
        const ComPtr<CVideoItem> item = Add(scene, L"C:\\media\\new.mp4", kSourceMediaFile, params);
        EXPECT_EQ(Order(scene)[c.index], item.Get()) << c.insertPosition;
    }
}

TEST_F(SceneItems, RefusesTheHoldingSceneAMissingPathAndAnIdInUse)
{
    ItemAddParams params;
    EXPECT_EQ(window.m_scenes.m_holdingScene->AddItem(params, L"C:\\a.mp4", nullptr, kSourceMediaFile), E_FAIL);
    EXPECT_EQ(Scene(0).AddItem(params, nullptr, nullptr, kSourceMediaFile), E_POINTER);
    const ComPtr<CVideoItem> first = Add(Scene(0), L"C:\\a.mp4");
    params.itemId = &first->m_id;
    EXPECT_EQ(Scene(1).AddItem(params, L"C:\\b.mp4", nullptr, kSourceMediaFile), E_INVALIDARG);
    EXPECT_TRUE(Scene(1).m_items.empty());
    EXPECT_EQ(Scene(0).AddItem(params, L"<configuration/>", nullptr, 0), E_INVALIDARG);
}

TEST_F(SceneItems, ItemXmlWithADtdAddsNothing)
{
    DtdDocuments hostile;
    ItemAddParams params;
    params.insertPosition = -1;
    const CString item = L"<item name=\"Logo\" item=\"C:\\logo.png\" type=\"4\"/>";
    for (const DtdDocument& document : hostile.Around(item)) {
        EXPECT_TRUE(FAILED(Scene(0).AddItem(params, document.text, nullptr, 0))) << document.name;
    }
    EXPECT_TRUE(Scene(0).m_items.empty());
    EXPECT_TRUE(page.Scripts().empty());
    EXPECT_EQ(hostile.Connections(), 0);
    // The same item without a DTD is added.
    EXPECT_EQ(Scene(0).AddItem(params, item, nullptr, 0), S_OK);
}

TEST_F(SceneItems, TheSameFileTwiceGetsANumberedNameAndASourceOfItsOwn)
{
    const ComPtr<CVideoItem> first = Add(Scene(0), L"C:\\media\\clip.mp4");
    const ComPtr<CVideoItem> second = Add(Scene(1), L"C:\\media\\clip.mp4");
    EXPECT_EQ(first->GetSource()->CVideoSourcePlace::m_name, CString(L"C:\\media\\clip.mp4"));
    EXPECT_EQ(second->GetSource()->CVideoSourcePlace::m_name, CString(L"C:\\media\\clip.mp4 (1)"));
    EXPECT_NE(first->GetSource(), second->GetSource());
    EXPECT_FALSE(IsEqualGUID(first->GetSource()->CVideoSourcePlace::m_id, second->GetSource()->CVideoSourcePlace::m_id));
}

TEST_F(SceneItems, PageAddressesAreNamedUpToTheirParameters)
{
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"http://one/page.html?a=1", L"http://one/page.html?a=1"},
        {L"http://two/page.html?a=1*x", L"http://two/page.html"},
        {L"http://three/page.html*x?a=1", L"http://three/page.html"},
    };
    for (const auto& c : cases) {
        const ComPtr<CVideoItem> item = Add(Scene(0), c.path);
        EXPECT_EQ(item->GetSource()->CVideoSourcePlace::m_name, CString(c.name)) << c.path;
    }
}

TEST_F(SceneItems, PagesNamedForTheLegacyBrowserControlUseIt)
{
    const struct {
        const wchar_t* path;
        int32_t browserType;
    } cases[] = {
        {L"C:\\pages\\show.ie.htm", 1},
        {L"C:\\PAGES\\SHOW.IE.MHT*config", 1},
        {L"http://h/a.ie.html?x=1*config", 1},  // named up to its parameters
        {L"http://h/a.ie.html?x=1", 0},         // a "?" alone cuts nothing
        {L"C:\\pages\\show.html", 0},
    };
    for (const auto& c : cases) {
        const ComPtr<CVideoItem> item = Add(Scene(0), c.path);
        EXPECT_EQ(item->GetSource()->m_type, uint32_t(kSourceWebPage)) << c.path;
        EXPECT_EQ(item->GetSource()->m_browserType, c.browserType) << c.path;
    }
}

TEST_F(SceneItems, ACameraInAnotherLetterCaseSharesTheSourceAndItsSharedEntry)
{
    const ComPtr<CVideoItem> first = Add(Scene(0), L"@device:pnp:\\\\?\\usb#vid_1&pid_2#cam", kSourceDevice);
    const ComPtr<CVideoItem> second = Add(Scene(1), L"@DEVICE:PNP:\\\\?\\USB#VID_1&PID_2#CAM", kSourceDevice);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetSource(), second->GetSource());
    EXPECT_EQ(first->GetSource()->m_itemList.size(), 2u);
    EXPECT_EQ(window.m_preloadedSources.size(), 1u);
}

TEST_F(SceneItems, PastedItemXmlAddsEveryItemWithNewIdsButTheRequestedOne)
{
    GUID requested;
    ASSERT_EQ(CoCreateGuid(&requested), S_OK);
    const CString xml =
        L"  \r\n<item id=\"{11111111-1111-1111-1111-111111111111}\" pos=\"0.1,0.2,0.3,0.4\" name=\"Logo\" item=\"C:\\logo.png\" type=\"4\"/>"
        L"<item id=\"{22222222-2222-2222-2222-222222222222}\" name=\"Clip\" item=\"C:\\clip.mp4\" type=\"1\"/>";
    EXPECT_EQ(Scene(0).AddItemsFromConfiguration(xml, L"paste", &requested, 0), S_OK);

    ASSERT_EQ(Scene(0).m_items.size(), 2u);
    CVideoItem& logo = *Scene(0).m_items.front();
    CVideoItem& clip = *Scene(0).m_items.back();
    EXPECT_TRUE(IsEqualGUID(logo.m_id, requested));
    EXPECT_NE(GuidText(clip.m_id), CString(L"{22222222-2222-2222-2222-222222222222}"));
    EXPECT_EQ(logo.GetSource()->CVideoSourcePlace::m_name, CString(L"Logo"));
    EXPECT_EQ(logo.GetSource()->m_item, CString(L"C:\\logo.png"));
    EXPECT_EQ(clip.GetSource()->m_item, CString(L"C:\\clip.mp4"));
    ASSERT_EQ(page.Scripts().size(), 2u);
    EXPECT_EQ(page.Scripts()[0], FormatString(L"AppOnItemAdded('paste', '%s');", GuidText(requested)));

    EXPECT_EQ(Scene(0).AddItemsFromConfiguration(L"<item", L"paste", nullptr, 0) < 0, true);
}

TEST_F(SceneItems, GroupingItemsOneAndThreeOfFivePutsTheGroupAboveItemThree)
{
    const std::vector<ComPtr<CVideoItem>> items = AddFive(Scene(0));
    ComPtr<CVideoItem> group;
    ItemAddParams params;
    params.insertPosition = -1;  // above the topmost listed item
    ASSERT_EQ(Scene(0).GroupItems(params, Ids({items[1].Get(), items[3].Get()}), false, group), S_OK);
    ASSERT_TRUE(group);

    EXPECT_EQ(group->m_zOrder, 4);
    EXPECT_EQ(group->m_keepAr, 0);
    EXPECT_EQ(group->GetSource()->CVideoSourcePlace::m_name, CString(L"Group"));
    EXPECT_EQ(Order(Scene(0)), (std::vector<CVideoItem*>{items[0].Get(), items[2].Get(), group.Get(), items[4].Get()}));
    CVideoPlaceConfig* nested = group->GetSource()->m_nestedScene.Get();
    ASSERT_TRUE(nested);
    EXPECT_EQ(Order(*nested), (std::vector<CVideoItem*>{items[3].Get(), items[1].Get()}));
    EXPECT_EQ(items[1]->m_scene, nested);
}

TEST_F(SceneItems, GroupAndUngroupChecks)
{
    const std::vector<ComPtr<CVideoItem>> items = AddFive(Scene(0));
    CVideoPlaceConfig& scene = Scene(0);
    ComPtr<CVideoItem> group, other;
    ASSERT_EQ(scene.GroupItems(ItemAddParams(), Ids({items[0].Get(), items[1].Get()}), false, group), S_OK);
    ASSERT_EQ(scene.GroupItems(ItemAddParams(), Ids({items[2].Get()}), false, other), S_OK);

    EXPECT_EQ(scene.CanGroupItems(Ids({group.Get()}), true), E_INVALIDARG);  // nothing to move
    EXPECT_EQ(scene.CanGroupItems(Ids({group.Get(), other.Get(), items[3].Get()}), true), E_INVALIDARG);
    EXPECT_EQ(scene.CanGroupItems(Ids({group.Get(), items[3].Get()}), false), E_INVALIDARG);
    EXPECT_EQ(scene.CanGroupItems(Ids({group.Get(), items[3].Get()}), true), S_OK);
    EXPECT_EQ(scene.CanGroupItems(L"{00000000-0000-0000-0000-000000000001}", false), E_INVALIDARG);

    EXPECT_EQ(scene.CanUngroupItems(Ids({group.Get()}), false), S_FALSE);
    EXPECT_EQ(scene.CanUngroupItems(Ids({group.Get()}), true), S_OK);
    EXPECT_EQ(scene.CanUngroupItems(Ids({group.Get(), items[0].Get()}), false), S_OK);
    EXPECT_EQ(scene.CanUngroupItems(Ids({group.Get(), items[0].Get(), items[1].Get()}), false), CVideoPlaceConfig::kAllItemsOfGroup);
    EXPECT_EQ(scene.CanUngroupItems(Ids({group.Get(), items[0].Get(), items[1].Get()}), true), CVideoPlaceConfig::kAllItemsOfGroup);
    EXPECT_EQ(scene.CanUngroupItems(Ids({group.Get(), items[0].Get()}), true), E_INVALIDARG);
    EXPECT_EQ(scene.CanUngroupItems(Ids({items[3].Get()}), true), E_INVALIDARG);

    ComPtr<CVideoItem> found;
    EXPECT_EQ(scene.FindGroupContainingItems(found, Ids({items[1].Get(), items[0].Get()})), S_OK);
    EXPECT_EQ(found.Get(), group.Get());
    EXPECT_EQ(scene.FindGroupContainingItems(found, Ids({items[1].Get(), items[2].Get()})), E_INVALIDARG);
}

TEST_F(SceneItems, UngroupingAllMovesTheItemsBelowTheGroupWhichStays)
{
    const std::vector<ComPtr<CVideoItem>> items = AddFive(Scene(0));
    CVideoPlaceConfig& scene = Scene(0);
    ComPtr<CVideoItem> group;
    ItemAddParams params;
    params.insertPosition = -1;
    ASSERT_EQ(scene.GroupItems(params, Ids({items[1].Get(), items[3].Get()}), false, group), S_OK);
    const std::vector<float> position = Rect(items[1]->m_position);

    ComPtr<CVideoItem> ungrouped;
    EXPECT_EQ(scene.UngroupItems(ItemAddParams(), Ids({group.Get()}), true, ungrouped), S_OK);
    EXPECT_EQ(ungrouped.Get(), group.Get());
    EXPECT_TRUE(group->GetSource()->m_nestedScene->m_items.empty());
    EXPECT_EQ(Order(scene), (std::vector<CVideoItem*>{items[0].Get(), items[2].Get(), items[3].Get(), items[1].Get(),
                                                      group.Get(), items[4].Get()}));
    EXPECT_EQ(items[1]->m_scene, &scene);
    // Into the group and out again lands where it was.
    const std::vector<float> back = Rect(items[1]->m_position);
    for (int edge = 0; edge < 4; ++edge) EXPECT_NEAR(back[edge], position[edge], 1e-5f);
}

TEST_F(SceneItems, ReorderRemovesTheUnlistedItemAndAnnouncesIt)
{
    CVideoPlaceConfig& scene = Scene(0);
    const ComPtr<CVideoItem> a = Add(scene, L"C:\\a.mp4"), b = Add(scene, L"C:\\b.mp4"), c = Add(scene, L"C:\\c.mp4");
    auto itemPage = ComPtr<CTestSubscriber>(new CTestSubscriber(true));
    ASSERT_EQ(c->AddEventHandler(itemPage, BStr(L"top"), L""), S_OK);
    page.Clear();

    int32_t changed = 0;
    EXPECT_EQ(scene.ReorderItems(Ids({b.Get(), a.Get()}), changed), S_OK);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Order(scene), (std::vector<CVideoItem*>{b.Get(), a.Get()}));
    EXPECT_EQ(c->m_scene, window.m_scenes.m_holdingScene.Get());
    ASSERT_EQ(page.Scripts().size(), 1u);
    EXPECT_EQ(page.Scripts()[0], FormatString(L"AppOnItemRemoved('%s,srcid:%s');", GuidText(c->m_id),
                                              GuidText(c->GetSource()->CVideoSourcePlace::m_id)));
    bool delivered = false;
    const CString expected = FormatString(L"OnEvent('itemremovedfromscene', '%s', '%s');", GuidText(c->m_id), GuidText(scene.m_id));
    for (const CString& line : JournalOf(ControlOf(itemPage->m_page))) delivered |= line.Find(expected) >= 0;
    EXPECT_TRUE(delivered);

    changed = 0;
    EXPECT_EQ(scene.ReorderItems(Ids({a.Get(), b.Get()}), changed), S_OK);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Order(scene), (std::vector<CVideoItem*>{a.Get(), b.Get()}));
}

TEST_F(SceneItems, RemovingWaitsForTheCompositionThreadsLock)
{
    const ComPtr<CVideoItem> item = Add(Scene(0), L"C:\\a.mp4");
    std::atomic<bool> held{false}, released{false};
    std::thread composition([&] {
        ScopedLock lock(window.m_videoThread.m_sceneLock);
        held = true;
        Sleep(100);
        released = true;
    });
    while (!held) Sleep(1);
    Scene(0).RemoveItem(item.Get());
    EXPECT_TRUE(released);
    composition.join();
    EXPECT_TRUE(Scene(0).m_items.empty());
}

TEST(UnitRects, MapIntoAFrameAndBack)
{
    const float frame[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float unit[4] = {0.5f, 0, 1, 0.5f};
    float mapped[4] = {}, back[4] = {};
    UnitRectToRect(mapped, unit, frame);
    const float expected[4] = {0.4f, 0.4f, 0.6f, 0.6f};
    for (int edge = 0; edge < 4; ++edge) EXPECT_NEAR(mapped[edge], expected[edge], 1e-6f);
    RectToUnitRect(back, mapped, frame);
    for (int edge = 0; edge < 4; ++edge) EXPECT_NEAR(back[edge], unit[edge], 1e-6f);

    float frameOut[4] = {};
    FrameForUnitRect(frameOut, mapped, unit);
    for (int edge = 0; edge < 4; ++edge) EXPECT_NEAR(frameOut[edge], frame[edge], 1e-6f);

    const float flat[4] = {0.3f, 0.3f, 0.3f, 0.9f};
    float untouched[4] = {9, 9, 9, 9};
    UnitRectToRect(untouched, unit, flat);
    RectToUnitRect(untouched, unit, flat);
    EXPECT_EQ(Rect(untouched), (std::vector<float>{9, 9, 9, 9}));
    FrameForUnitRect(frameOut, flat, unit);
    EXPECT_EQ(Rect(frameOut), (std::vector<float>{0, 0, 1, 1}));

    float turned[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    RotateNormalizedRect(turned, -90);
    EXPECT_EQ(Rect(turned), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    RotateNormalizedRect(turned, 450);
    EXPECT_EQ(Rect(turned), (std::vector<float>{1 - 0.4f, 0.1f, 1 - 0.2f, 0.3f}));
}

} // namespace
