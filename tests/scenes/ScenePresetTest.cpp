#include <strmif.h>

#include <memory>
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/TestSubscriber.h"

namespace {

constexpr int64_t kMs = 10000;  // reference-clock units
constexpr int64_t kNow = 10000 * kMs;

class ScenePreset : public StandinTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(window.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        ASSERT_EQ(window.m_scenes.EnsureSceneCount(2), S_OK);
        scene = window.m_scenes.m_scenes.front();
        primary().m_created = 1;
        primary().LoadScene(window.m_scenes, SceneKey(0, CString()));
    }
    void TearDown() override
    {
        scene.Reset();
        StandinTest::TearDown();
    }
    CCorvixMavrenView& primary() { return *window.m_views.front(); }
    // The preset button the panel shows checked; -1 for none.
    int CheckedPresetButton()
    {
        for (int k = 0; k < CPropsDlg::kPresetButtons; ++k)
            if (primary().m_props.m_presetButtons[k].GetState() == 1) return k;
        return -1;
    }
    void SetClock(int64_t time)
    {
        ASSERT_EQ(ScriptStandin(ControlOf(window.m_renderEngine.Get()).Get(), L"clock", FormatString(L"%I64d", time)), S_OK);
    }
    // An item whose default and preset values differ as given.
    ComPtr<CVideoItem> AddItem(const GUID& preset, int32_t visible, int32_t presetVisible, float presetLeft)
    {
        ComPtr<CVideoItem> item;
        CreateVideoItem(item);
        item->BindOwnerFromSource(scene.Get());
        item->m_visible = visible;
        const float position[4] = {0, 0, 0.5f, 0.5f};
        std::copy(position, position + 4, item->m_position);
        ComPtr<CVideoItemPreset> values = item->FindOrCreatePreset(preset);
        values->m_visible = presetVisible;
        values->m_position[0] = presetLeft;
        scene->m_items.push_back(item);
        return item;
    }
    std::vector<CVideoItem*> Animating() const
    {
        std::vector<CVideoItem*> items;
        for (const ComPtr<CVideoItem>& item : window.m_animatingItems) items.push_back(item.Get());
        return items;
    }

    CCorvixMavrenDlg window;
    ComPtr<CVideoPlaceConfig> scene;
};

TEST_F(ScenePreset, PresetsAreNamedAfterTheirNumberAndRemovingTheCurrentOneAppliesTheDefault)
{
    GUID first = GUID_NULL, second = GUID_NULL;
    ASSERT_EQ(scene->AddPreset(&first), S_OK);
    EXPECT_EQ(scene->m_presets.back()->m_name, CString(L"Preset 2"));
    ASSERT_EQ(scene->RemovePreset(first), S_OK);
    ASSERT_EQ(scene->AddPreset(&first), S_OK);
    ASSERT_EQ(scene->AddPreset(&second), S_OK);
    EXPECT_EQ(scene->m_presets.front()->m_name, CString(L"Preset 2"));
    EXPECT_EQ(scene->m_presets.back()->m_name, CString(L"Preset 3"));
    EXPECT_EQ(scene->GetPresetCount(), 3);

    const ComPtr<CVideoItem> item = AddItem(second, 1, 1, 0.25f);
    EXPECT_EQ(scene->CopyPresetByIndex(3, 0), E_INVALIDARG);
    item->m_alpha = 77;
    ASSERT_EQ(scene->CopyPresetByIndex(2, 0), S_OK);  // "2,0": the default values into preset 3
    EXPECT_EQ(item->FindOrCreatePreset(second)->m_alpha, 77);
    item->FindOrCreatePreset(second)->m_alpha = 9;
    ASSERT_EQ(scene->CopyPresetByIndex(0, 2), S_OK);  // and back over the default
    EXPECT_EQ(item->m_alpha, 9);

    ASSERT_EQ(scene->SelectPreset(2), S_OK);
    EXPECT_EQ(scene->GetCurrentPresetIndex(), 2);
    EXPECT_EQ(CheckedPresetButton(), 2);
    EXPECT_EQ(scene->SelectPreset(3), E_INVALIDARG);
    EXPECT_EQ(scene->RemovePresetByIndex(0), E_INVALIDARG);

    ASSERT_EQ(scene->RemovePreset(first), S_OK);  // not current: only the buttons follow
    EXPECT_EQ(scene->m_presetId, second);
    EXPECT_EQ(CheckedPresetButton(), 1);
    ASSERT_EQ(scene->RemovePresetByIndex(1), S_OK);  // the current one
    EXPECT_EQ(scene->m_presetId, GUID_NULL);
    EXPECT_EQ(CheckedPresetButton(), 0);

    // The items keep values for removed presets until a removal finds nothing to remove.
    EXPECT_EQ(item->m_presets.size(), 1u);
    EXPECT_EQ(scene->RemovePreset(second), E_INVALIDARG);
    EXPECT_TRUE(item->m_presets.empty());
}

TEST_F(ScenePreset, AppearingDisappearingAndMovingItemsEndTogetherOnTheEngineClock)
{
    GUID preset = GUID_NULL;
    ASSERT_EQ(scene->AddPreset(&preset), S_OK);
    EXPECT_EQ(scene->m_presets.back()->m_name, CString(L"Preset 2"));
    scene->m_presetTransitionTime = 500;
    window.m_transitions.m_entries[L"fade"];  // the transitions catalogue knows "fade"

    const ComPtr<CVideoItem> moving = AddItem(preset, 1, 1, 0.25f);
    const ComPtr<CVideoItem> appearing = AddItem(preset, 0, 1, 0);
    appearing->m_transitionId = L"fade";
    appearing->m_transitionTime = 1000;
    const ComPtr<CVideoItem> disappearing = AddItem(preset, 1, 0, 0);
    disappearing->m_transitionId = L"unknown";  // not an effect the window knows
    const ComPtr<CVideoItem> hidden = AddItem(preset, 0, 0, 0.25f);
    SetClock(kNow);

    ASSERT_EQ(scene->ApplyPreset(preset), S_OK);
    // The show effect lasts 1000 ms: the 500 ms moves wait so that all end at now + 1000 ms.
    EXPECT_EQ(appearing->m_itemTransitionRunning, 1);
    EXPECT_EQ(appearing->m_effectStartTime, kNow);
    EXPECT_EQ(appearing->m_itemTransitionRegisters[0][2], 1.0f);
    EXPECT_EQ(appearing->m_transitionFlags, 0u);
    EXPECT_EQ(moving->m_transitionStart, kNow + 500 * kMs);
    EXPECT_EQ(moving->m_transitionStart + moving->m_transitionDuration, kNow + 1000 * kMs);
    EXPECT_EQ(moving->m_transitionMode, kTransitionEase);
    EXPECT_EQ(disappearing->m_itemTransitionRunning, 0);
    EXPECT_EQ(disappearing->m_transitionStart, kNow + 500 * kMs);
    EXPECT_EQ(disappearing->m_transitionMode, kTransitionStep);
    EXPECT_EQ(hidden->m_transitionFlags, 0u);  // hidden in both: no move
    EXPECT_EQ(Animating(), (std::vector<CVideoItem*>{appearing.Get(), disappearing.Get(), moving.Get()}));

    // The composition thread's view of the clock: halfway through the moves...
    SetClock(kNow + 750 * kMs);
    REFERENCE_TIME now = 0;
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(window.m_renderEngine.As(clock), S_OK);
    ASSERT_EQ(clock->GetTime(&now), S_OK);
    moving->AdvanceTransition(now);
    disappearing->AdvanceTransition(now);
    float rect[4];
    moving->GetAnimatedRect(rect);
    EXPECT_FLOAT_EQ(rect[0], 0.125f);
    EXPECT_EQ(disappearing->GetAnimatedVisible(), 0);
    // ...and just before they began the disappearing item still showed.
    disappearing->AdvanceTransition(kNow + 499 * kMs);
    EXPECT_EQ(disappearing->GetAnimatedVisible(), 1);

    // The same preset again changes nothing.
    window.m_animatingItems.clear();
    EXPECT_EQ(scene->ApplyPreset(preset), S_FALSE);
    EXPECT_TRUE(window.m_animatingItems.empty());
    GUID unknown = preset;
    unknown.Data1 ^= 1;
    EXPECT_EQ(scene->ApplyPreset(unknown), E_INVALIDARG);
}

// A preset that hides a source's item from the primary view tells the pages
// which item hid it; showing it again tells nothing.
TEST_F(ScenePreset, TheItemThatHidesASourceFromThePrimaryViewIsAnnounced)
{
    CPageListener page{window.m_appEventHandlers};
    GUID hidden = GUID_NULL;
    ASSERT_EQ(scene->AddPreset(&hidden), S_OK);
    const ComPtr<CVideoItem> item = AddItem(hidden, 1, 0, 0);
    ASSERT_EQ(CoCreateGuid(&item->m_id), S_OK);
    item->m_visibleAn = 1;
    ASSERT_EQ(scene->ApplyPreset(hidden), S_OK);
    CString id;
    FormatGuid(id, item->m_id);
    const std::vector<CString> told = page.Scripts(L"videoitem:lastinsthideinprimaryview");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GE(told[0].Find(id), 0) << told[0].GetString();
    ASSERT_EQ(scene->ApplyPreset(GUID_NULL), S_OK);
    EXPECT_EQ(page.Scripts(L"videoitem:lastinsthideinprimaryview").size(), 1u);
}

TEST_F(ScenePreset, ASceneOutOfThePrimaryViewSwitchesAtOnce)
{
    GUID preset = GUID_NULL;
    ASSERT_EQ(scene->AddPreset(&preset), S_OK);
    const ComPtr<CVideoItem> item = AddItem(preset, 1, 1, 0.25f);
    primary().LoadScene(window.m_scenes, SceneKey(1, CString()));
    SetClock(kNow);
    ASSERT_EQ(scene->ApplyPreset(preset), S_OK);
    EXPECT_TRUE(window.m_animatingItems.empty());
    float rect[4];
    item->GetAnimatedRect(rect);
    EXPECT_FLOAT_EQ(rect[0], 0.25f);
}

} // namespace
