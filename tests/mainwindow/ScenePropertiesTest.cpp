// The scene group through the control surface: scene identities and
// thumbnails, presets, transitions and group questions; levels before the
// scene, the scene id, the answers.
#include <algorithm>
#include <utility>
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "mainwindow/MainDlgTesting.h"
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

class SceneProperties : public StandinTest {
protected:
    SceneProperties() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"presets")) {}
    void SetUp() override { ASSERT_EQ(dlg.NewPresentation(), S_OK); }
    CVideoPlaceConfig& Scene(int index) { return **std::next(dlg.m_scenes.m_scenes.begin(), index); }
    HRESULT Get(const wchar_t* name, CString& value, UINT level = 255) { return dlg.AccessProperty(name, value, 1, level); }
    HRESULT Set(const wchar_t* name, const wchar_t* value, UINT level = 255)
    {
        CString written(value);
        return dlg.AccessProperty(name, written, 0, level);
    }
    ComPtr<CVideoItem> AddFile(CVideoPlaceConfig& scene, const wchar_t* path)
    {
        ComPtr<CVideoItem> item;
        EXPECT_EQ(scene.AddItem(ItemAddParams(), path, nullptr, kSourceMediaFile, &item), S_OK);
        return item;
    }
    static CString Ids(std::initializer_list<CVideoItem*> items)
    {
        CString ids;
        for (CVideoItem* item : items) ids += (ids.IsEmpty() ? L"" : L",") + GuidText(item->m_id);
        return ids;
    }
    CCorvixMavrenDlg dlg;
    CPageListener page{dlg.m_appEventHandlers};
};

TEST_F(SceneProperties, EveryGroupRowIsARowOfTheControlSurface)
{
    const auto rows = MainDlgPropertyRows();
    std::vector<MainDlgPropertyRow> group(ScenePropertyRows().begin(), ScenePropertyRows().end());
    group.insert(group.end(), ScenePresetPropertyRows().begin(), ScenePresetPropertyRows().end());
    for (const MainDlgPropertyRow& served : group) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const MainDlgPropertyRow& r) { return wcscmp(r.name, served.name) == 0; });
        ASSERT_NE(row, rows.end()) << served.name;
        EXPECT_EQ(row->get, served.get) << served.name;
        EXPECT_EQ(row->set, served.set) << served.name;
    }
}

TEST_F(SceneProperties, PresetsAreAddedListedAppliedAndRemoved)
{
    CString first, second, list, current;
    ASSERT_EQ(Get(L"scenenewpreset:0", first, 20), S_OK);
    ASSERT_EQ(Get(L"PresetNewPreset:0", second, 20), S_OK);  // "preset..." reads as "scene..."
    EXPECT_EQ(Scene(0).m_presets.back()->m_name, L"Preset 3");  // the default counts as preset 1
    ASSERT_EQ(Get(L"scenepresetlist:0", list, 0), S_OK);
    EXPECT_EQ(list, first + L"," + second);

    EXPECT_EQ(Set(L"scenepreset:0", second, 20), S_OK);
    ASSERT_EQ(Get(L"scenepreset:0", current, 0), S_OK);
    EXPECT_EQ(current, second);
    EXPECT_TRUE(SUCCEEDED(Set(L"scenepreset:0", first, 20)));
    EXPECT_TRUE(FAILED(Set(L"scenepreset:0", L"{00000000-0000-0000-0000-000000000009}", 20)));

    EXPECT_EQ(Set(L"sceneremovepreset:0", first, 20), S_OK);
    EXPECT_EQ(Set(L"sceneremovepreset:0", first, 20), E_INVALIDARG);  // gone already
    ASSERT_EQ(Get(L"scenepresetlist:0", list, 0), S_OK);
    EXPECT_EQ(list, second);
    EXPECT_EQ(Get(L"scenepresetlist:1", list, 0), S_OK);  // another scene has none
    EXPECT_EQ(list, L"");
}

TEST_F(SceneProperties, LevelsComeBeforeTheSceneAndAnIdOfNoSceneIsRefused)
{
    struct Case {
        const wchar_t* name;
        int get;
        UINT level;
        HRESULT result;
    };
    const Case cases[] = {
        {L"sceneremovepreset:0", 1, 20, E_NOTIMPL},
        {L"sceneremovepreset:0", 1, 10, E_ACCESSDENIED},
        {L"sceneremovepreset:99", 0, 10, E_ACCESSDENIED},  // no scene 99, but the level is asked first
        {L"scenenewpreset:99", 1, 10, E_ACCESSDENIED},
        {L"scenenewpreset:99", 1, 20, E_INVALIDARG},
        {L"scenepresetlist:0", 0, 255, E_NOTIMPL},
        {L"scenetransitiontime:i{nokey}", 1, 0, E_INVALIDARG},
        {L"scenetransitiontime:0", 1, 10, S_OK},  // read but not set at 10
        {L"scenetransitiontime:0", 0, 10, E_ACCESSDENIED},
        {L"scenetransitiontime:0", 0, 20, S_OK},
        {L"scenecanaddgroup:0", 1, 0, E_INVALIDARG},  // no item part
        {L"scenecanaddgroup:0:a:b", 1, 0, E_INVALIDARG},
        {L"scenecanaddgroup:7:{00000000-0000-0000-0000-000000000001}", 1, 0, E_INVALIDARG},
        {L"scenefindgroup:0:x", 0, 255, E_NOTIMPL},
        {L"scenefoo:0", 1, 255, E_NOTIMPL},
    };
    for (const Case& c : cases) {
        CString value(L"5");
        EXPECT_EQ(dlg.AccessProperty(c.name, value, c.get, c.level), c.result) << c.name << " get " << c.get;
    }
}

TEST_F(SceneProperties, TransitionsAreTheScenesOwnMembers)
{
    EXPECT_EQ(Set(L"scenetransitiontime:1", L"750"), S_OK);
    EXPECT_EQ(Set(L"scenetransitionid:1", L"Luma"), S_OK);  // the text as given
    EXPECT_EQ(Set(L"scenepresettransitiontime:1", L" -5x"), S_OK);
    EXPECT_EQ(Set(L"scenepresettransitionfunc:1", L"EaseIn"), S_OK);
    EXPECT_EQ(Scene(1).m_transitionTime, 750);
    EXPECT_EQ(Scene(1).m_transitionId, L"Luma");
    EXPECT_EQ(Scene(1).m_presetTransitionTime, -5);
    EXPECT_EQ(Scene(1).m_presetTransitionCurve, L"EaseIn");
    EXPECT_EQ(Scene(0).m_transitionTime, 0);
    CString value;
    ASSERT_EQ(Get(L"scenepresettransitiontime:1", value, 0), S_OK);
    EXPECT_EQ(value, L"-5");
}

TEST_F(SceneProperties, GroupQuestionsAnswerOneTwoOrZero)
{
    CVideoPlaceConfig& scene = Scene(0);
    std::vector<ComPtr<CVideoItem>> items;
    for (const wchar_t* path : {L"C:\\a.mp4", L"C:\\b.mp4", L"C:\\c.mp4"}) items.push_back(AddFile(scene, path));
    ComPtr<CVideoItem> group;
    ASSERT_EQ(scene.GroupItems(ItemAddParams(), Ids({items[0].Get(), items[1].Get()}), false, group), S_OK);

    struct Case {
        const wchar_t* question;
        CString ids;
        CString answer;
    };
    const Case cases[] = {
        {L"scenecanaddgroup", Ids({items[2].Get()}), L"1"},
        {L"scenecanaddgroup", L"{00000000-0000-0000-0000-000000000001}", L"0"},
        {L"scenecanaddtogroup", Ids({group.Get(), items[2].Get()}), L"1"},
        {L"scenecanremovefromgroup", Ids({group.Get(), items[0].Get()}), L"1"},
        {L"scenecanremovefromgroup", Ids({group.Get(), items[0].Get(), items[1].Get()}), L"2"},
        {L"scenecanremovefromgroupall", Ids({group.Get(), items[2].Get()}), L"0"},
        {L"scenefindgroup", Ids({group.Get(), items[0].Get()}), GuidText(group->m_id)},
        {L"scenefindgroup", Ids({items[2].Get()}), L""},
        {L"scenefindgroupinlist", Ids({items[0].Get(), items[1].Get()}), GuidText(group->m_id)},
        {L"scenefindgroupinlist", Ids({items[2].Get()}), L""},
    };
    for (const Case& c : cases) {
        const CString name = CString(c.question) + L":0:" + c.ids;
        CString value(L"unchanged");
        EXPECT_EQ(Get(name, value, 0), S_OK) << name;
        EXPECT_EQ(value, c.answer) << name;
    }
}

TEST_F(SceneProperties, SceneIdsAreUniqueGuidsAndTheirChangeIsAnnounced)
{
    CString first, second, key;
    ASSERT_EQ(Get(L"sceneid:0", first, 0), S_OK);
    ASSERT_EQ(Get(L"sceneid:1", second, 0), S_OK);
    ASSERT_EQ(Get(L"sceneidx:" + second, key, 0), S_OK);
    EXPECT_EQ(key, L"1");
    page.Clear();

    // Another scene's GUID, or no GUID at all, would make two scenes alike.
    EXPECT_EQ(Set(L"sceneid:0", second, 0), E_INVALIDARG);
    EXPECT_EQ(Set(L"sceneid:0", L"xyz", 0), E_INVALIDARG);
    EXPECT_EQ(GuidText(Scene(0).m_id), first);
    dlg.m_appEvents.Drain();
    EXPECT_TRUE(page.Scripts(L"OnSceneIdChange").empty());

    const CString fresh(L"{12345678-1234-1234-1234-123456789ABC}");
    EXPECT_EQ(Set(L"sceneid:0", fresh, 0), S_OK);
    EXPECT_EQ(Set(L"sceneid:0", fresh, 0), S_OK);  // its own GUID again
    EXPECT_EQ(GuidText(Scene(0).m_id), fresh);
    dlg.m_appEvents.Drain();
    const std::vector<CString> changes = page.Scripts(L"OnSceneIdChange");
    ASSERT_FALSE(changes.empty());
    EXPECT_GE(changes[0].Find(L"sceneid_old:" + first), 0) << changes[0];
    EXPECT_EQ(Get(L"sceneidx:" + fresh, key, 0), S_OK);
    EXPECT_EQ(key, L"0");
}

TEST_F(SceneProperties, SceneListCountsAndShots)
{
    CString value;
    dlg.m_views[1]->m_sceneKey = SceneKey::FromId(L"k");
    for (const auto& [name, key] : {std::pair{L"scene", L"0"}, {L"preset:1", L"ik"}, {L"scenen:1", L"ik"}}) {
        ASSERT_EQ(Get(name, value, 20), S_OK) << name;
        EXPECT_EQ(value, key) << name;
    }
    EXPECT_EQ(Get(L"scenen:2", value, 20), E_INVALIDARG);
    ASSERT_EQ(Get(L"scenecount", value, 0), S_OK);
    EXPECT_EQ(value, L"4");  // a new presentation's scenes
    ASSERT_EQ(Get(L"sceneisempty:0", value, 10), S_OK);
    EXPECT_EQ(value, L"1");
    AddFile(Scene(0), L"C:\\a.mp4");
    ASSERT_EQ(Get(L"sceneisempty:0", value, 10), S_OK);
    EXPECT_EQ(value, L"0");

    struct Case {
        const wchar_t* name;
        HRESULT result;
    };
    const Case cases[] = {
        {L"sceneshot:0:16385,16", E_INVALIDARG},  // beyond the largest texture
        {L"sceneshot:0:16,16385", E_INVALIDARG},
        {L"sceneshot:0", E_INVALIDARG},
        {L"sceneshot:0:16", E_INVALIDARG},
        {L"sceneshot:99:16,16", E_INVALIDARG},
        {L"sceneid:99", E_INVALIDARG},
        {L"sceneidx:{00000000-0000-0000-0000-000000000007}", HRESULT(0x80040230L)},  // no such GUID: the parse result
    };
    for (const Case& c : cases) EXPECT_EQ(Get(c.name, value, 0), c.result) << c.name;
}

TEST_F(SceneProperties, ValidationRenewsOnlyRepeatedItemIds)
{
    const ComPtr<CVideoItem> a = AddFile(Scene(0), L"C:\\a.mp4");
    const ComPtr<CVideoItem> b = AddFile(Scene(1), L"C:\\b.mp4");
    const ComPtr<CVideoItem> c = AddFile(Scene(2), L"C:\\c.mp4");
    const GUID original = a->m_id;
    const GUID third = c->m_id;
    EXPECT_EQ(Set(L"scenevalidate", L"", 20), S_OK);  // nothing repeated: nothing changes
    EXPECT_TRUE(IsEqualGUID(a->m_id, original));

    b->m_id = original;
    EXPECT_EQ(Set(L"scenevalidate:0", L"", 20), S_OK);  // the named scene gives way
    EXPECT_FALSE(IsEqualGUID(a->m_id, original));
    EXPECT_TRUE(IsEqualGUID(b->m_id, original));

    c->m_id = original;
    EXPECT_EQ(Set(L"scenevalidate", L"", 20), S_OK);  // the later one gives way
    EXPECT_TRUE(IsEqualGUID(b->m_id, original));
    EXPECT_FALSE(IsEqualGUID(c->m_id, original));
    EXPECT_FALSE(IsEqualGUID(c->m_id, third));
    EXPECT_EQ(Set(L"scenevalidate", L"", 10), E_ACCESSDENIED);

    CString name;
    ASSERT_EQ(Get(L"scenename:1", name, 10), S_OK);
    EXPECT_EQ(name, Scene(1).m_name);
    EXPECT_EQ(Get(L"scenename:1", name, 9), E_ACCESSDENIED);
}

} // namespace
