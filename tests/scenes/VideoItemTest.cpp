#include "scenes/VideoItem.h"

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

constexpr GUID kPresetA = {0x9E5E7000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID kPresetB = {0x9E5E7000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

struct SceneWithItem {
    SceneWithItem()
    {
        CVideoPlaceConfig::CreateInstance(scene);
        CreateVideoItem(item);
        item->m_alpha = 200;
        item->m_ccHue = 12;
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
    }
    ComPtr<CVideoPlaceConfig> scene;
    ComPtr<CVideoItem> item;
};

TEST(VideoItem, ValuesFollowTheScenesCurrentPresetWhileTheirFlagIsSet)
{
    SceneWithItem s;
    CVideoItem& item = *s.item;
    // The default preset: the item's own values, whatever the flags.
    item.GetPresetAlpha() = 190;
    EXPECT_EQ(item.m_alpha, 190);
    EXPECT_TRUE(item.m_presets.empty());

    // A preset never seen starts as a copy of the item's own values, once.
    s.scene->m_presetId = kPresetA;
    EXPECT_EQ(item.GetPresetAlpha(), 190);
    item.GetPresetAlpha() = 40;
    item.GetPresetPos()[2] = 0.5f;
    EXPECT_EQ(item.GetPresetHue(), 12);
    ASSERT_EQ(item.m_presets.size(), 1u);
    EXPECT_EQ(item.m_alpha, 190);
    EXPECT_EQ(item.m_position[2], 1.0f);

    // A cleared flag reads the item's own value even under a preset.
    item.m_alphaAn = 0;
    EXPECT_EQ(item.GetPresetAlpha(), 190);
    item.m_alphaAn = 1;

    s.scene->m_presetId = GUID_NULL;
    EXPECT_EQ(item.GetPresetAlpha(), 190);
    s.scene->m_presetId = kPresetA;
    EXPECT_EQ(item.GetPresetAlpha(), 40);
    EXPECT_EQ(item.GetPresetPos()[2], 0.5f);
    EXPECT_EQ(item.m_presets.size(), 1u);

    CVideoItemPresetConfig values;
    item.GetEffectivePresetValues(values);
    EXPECT_EQ(values.m_alpha, 40);
    EXPECT_EQ(values.m_ccHue, 12);
}

TEST(VideoItem, CopyPresetCopiesBetweenPresetsAndTheItemsOwnValues)
{
    SceneWithItem s;
    CVideoItem& item = *s.item;
    item.CopyPreset(GUID_NULL, GUID_NULL);
    EXPECT_TRUE(item.m_presets.empty());

    item.CopyPreset(kPresetA, GUID_NULL);  // creates A from the own values
    ComPtr<CVideoItemPreset> a = item.FindOrCreatePreset(kPresetA);
    ASSERT_TRUE(a);
    a->m_alpha = 7;
    a->m_rotateY = 30;
    item.CopyPreset(kPresetB, kPresetA);
    item.CopyPreset(GUID_NULL, kPresetB);
    EXPECT_EQ(item.m_alpha, 7);
    EXPECT_EQ(item.m_rotateY, 30);
    EXPECT_EQ(item.m_presets.size(), 2u);
    EXPECT_EQ(item.FindOrCreatePreset(GUID_NULL), nullptr);
}

TEST(VideoItem, ObjectIdsAreNewAndNumberedInSequence)
{
    ComPtr<CVideoItem> first, second;
    ASSERT_EQ(CreateVideoItem(first), S_OK);
    ASSERT_EQ(CreateVideoItem(second), S_OK);
    const auto number = [](const CString& id) { return ParseInt64(id.Mid(id.ReverseFind(L'-') + 1)); };
    EXPECT_TRUE(StringStartsWith(first->m_objectId, L"obj-{"));
    EXPECT_EQ(number(first->m_overlayObjectId), number(first->m_objectId) + 1);
    EXPECT_GT(number(second->m_objectId), number(first->m_overlayObjectId));
    EXPECT_NE(first->m_objectId.Mid(4, 38), second->m_objectId.Mid(4, 38));
    ASSERT_TRUE(first->GetSource());
    EXPECT_EQ(first->GetSource()->m_itemList, std::vector<CVideoItem*>{first.Get()});
}

TEST(VideoItem, PinnedColourCorrectionReachesTheOtherItemsInTheirOwnPreset)
{
    SceneWithItem first, second;
    second.item->AttachSource(first.item->GetSource());
    CVideoSource& source = *first.item->GetSource();
    second.scene->m_presetId = kPresetA;  // the second item shows a preset of its scene
    first.item->GetPresetContrast() = 25;
    first.item->m_keyChromaHue = 90;

    static int refreshed = 0;
    first.item->ApplyPinnedLook([](CVideoItem&) { ++refreshed; });
    EXPECT_EQ(refreshed, 0);  // nothing pinned
    EXPECT_EQ(second.item->GetPresetContrast(), 0);

    source.m_ccPin = 1;
    first.item->ApplyPinnedLook([](CVideoItem&) { ++refreshed; });
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(second.item->GetPresetContrast(), 25);
    EXPECT_EQ(second.item->m_ccContrast, 0);  // the item's own value is not the one in force
    EXPECT_EQ(second.item->m_keyChromaHue, 0);

    source.m_keyPin = 1;
    first.item->ApplyPinnedLook(nullptr);
    EXPECT_EQ(second.item->m_keyChromaHue, 90);
}

using VideoItemEvents = StandinTest;

TEST_F(VideoItemEvents, ASubscribedPageHearsTheItemGo)
{
    ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    ComPtr<CTestSubscriber> pageless(new CTestSubscriber(false));
    ComPtr<CVideoItem> item;
    ASSERT_EQ(CreateVideoItem(item), S_OK);
    item->m_id = GUID{0x17E40000, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    item->AddEventHandler(page, BStr(L"frame1"), L"");
    item->AddEventHandler(pageless, nullptr, L"");
    ComPtr<CVideoSource> source = item->GetSource();
    item.Reset();

    std::vector<CString> runs;
    for (const CString& line : JournalOf(ControlOf(page->m_page)))
        if (line.Find(L"ExecuteScriptInFrame") == 0) runs.push_back(line);
    EXPECT_EQ(runs, std::vector<CString>{
                        L"ExecuteScriptInFrame(OnEvent('itemdestroyed', '{17E40000-0000-0000-0000-000000000001}');, frame1)"});
    EXPECT_TRUE(source->m_itemList.empty());
}

} // namespace
