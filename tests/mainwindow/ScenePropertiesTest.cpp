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
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/SceneActivator.h"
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
    for (const auto table : {ScenePresetPropertyRows(), SceneConfigPropertyRows(), ViewPropertyRows(), AudioPropertyRows(),
                             StreamPropertyRows(), PanelPropertyRows(), TransitionPropertyRows(), HandlePropertyRows(),
                             OptionPropertyRows(), GameCapturePropertyRows(), PagePropertyRows(), ScriptPropertyRows()})
        group.insert(group.end(), table.begin(), table.end());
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
        // The group that holds the items listed; the group that is listed, with items it holds.
        {L"scenefindgroup", Ids({items[1].Get(), items[0].Get()}), GuidText(group->m_id)},
        {L"scenefindgroup", Ids({group.Get(), items[0].Get()}), L""},
        {L"scenefindgroup", Ids({items[2].Get()}), L""},
        {L"scenefindgroupinlist", Ids({group.Get(), items[0].Get()}), GuidText(group->m_id)},
        {L"scenefindgroupinlist", Ids({group.Get()}), GuidText(group->m_id)},
        {L"scenefindgroupinlist", Ids({group.Get(), items[2].Get()}), L""},
        {L"scenefindgroupinlist", Ids({items[0].Get(), items[1].Get()}), L""},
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

// A "tr:" text names the end of the switch it came with ("OnTransitionDone");
// the effect stays the one the scene or the settings choose. A switch without
// one reports no end.
TEST_F(SceneProperties, SceneSetsSelectInTheViewAndTheCallsTransitionTextNamesTheEnd)
{
    ASSERT_EQ(Set(L"enableview:1", L"1", 255), S_OK);  // the second view starts disabled
    const CString secondViews = dlg.m_views[1]->m_video.m_transition.m_name;
    ASSERT_EQ(Set(L"tr:luma|scene:1", L"2", 20), S_OK);
    EXPECT_EQ(dlg.m_views[1]->m_sceneKey.index, 2);
    EXPECT_EQ(dlg.m_views[1]->m_currentScene.Get(), &Scene(2));
    EXPECT_EQ(dlg.m_views[1]->m_video.m_transition.m_name, secondViews);
    ASSERT_EQ(Set(L"preset:1", L"3", 20), S_OK);  // as "scene:1"
    EXPECT_EQ(dlg.m_views[1]->m_currentScene.Get(), &Scene(3));

    Scene(2).m_transitionId = L"own";
    ASSERT_EQ(Set(L"tr:wipe|scene", L"2", 20), S_OK);
    EXPECT_EQ(dlg.m_views[0]->m_video.m_transition.m_name, L"own");
    ASSERT_EQ(Set(L"scenen:0", L"1", 20), S_OK);
    EXPECT_EQ(dlg.m_views[0]->m_currentScene.Get(), &Scene(1));
    // No effect runs here (no engine): each switch ended at once.
    EXPECT_EQ(page.Scripts(L"OnTransitionDone"),
              (std::vector<CString>{L"AppOnEvent('OnTransitionDone', 'view:1,tr:luma', '');",
                                    L"AppOnEvent('OnTransitionDone', 'view:0,tr:wipe', '');"}));

    EXPECT_EQ(Set(L"scene:1", L"-2", 20), E_INVALIDARG);  // the id's parse failure
    EXPECT_EQ(Set(L"scene:2", L"0", 20), E_INVALIDARG);
    EXPECT_EQ(Set(L"scene", L"0", 10), E_ACCESSDENIED);
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.index, 1);
}

TEST_F(SceneProperties, TheSceneLimitMovesViewsAndDisablesSceneSources)
{
    CString sceneThree;
    FormatGuid(sceneThree, Scene(3).m_id);
    ComPtr<CVideoItem> item;
    ASSERT_EQ(Scene(1).AddItem(ItemAddParams(), sceneThree, nullptr, kSourceSceneById, &item), S_OK);
    item->ReloadSource(false);  // in use
    ASSERT_EQ(Set(L"scene", L"3", 20), S_OK);

    ASSERT_EQ(Set(L"scenemaxcount", L"2"), S_OK);
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.index, 0);
    EXPECT_EQ(dlg.m_views[0]->m_currentScene.Get(), &Scene(0));
    EXPECT_TRUE(item->GetSource()->m_sceneDisabled);
    CString value;
    ASSERT_EQ(Get(L"scenemaxcount", value, 0), S_OK);
    EXPECT_EQ(value, L"2");

    ASSERT_EQ(Set(L"scenemaxcount", L"0"), S_OK);  // no limit
    EXPECT_FALSE(item->GetSource()->m_sceneDisabled);
    EXPECT_EQ(Set(L"scenemaxcount", L"1", 254), E_ACCESSDENIED);
}

TEST_F(SceneProperties, DisabledButtonColoursStartFromTheNormalOnes)
{
    ASSERT_EQ(Set(L"scenedisabledbtnclr", L"1,4294967298,3"), S_OK);
    EXPECT_EQ(dlg.m_disabledSceneButtonColors[0], 1u);
    EXPECT_EQ(dlg.m_disabledSceneButtonColors[1], 2u);  // the low 32 bits
    EXPECT_EQ(dlg.m_disabledSceneButtonColors[2], 3u);
    EXPECT_EQ(dlg.m_disabledSceneButtonColors[3], 0xE1E1E1u);  // the rest are the normal ones
    CString many;
    for (int n = 0; n < 20; ++n) many += L"9,";
    ASSERT_EQ(Set(L"scenedisabledbtnclr", many), S_OK);
    EXPECT_EQ(dlg.m_disabledSceneButtonColors[14], 9u);
    EXPECT_EQ(dlg.m_disabledSceneButtonColors[15], 0x717171u);  // past the fifteenth: ignored

    CString value;
    EXPECT_EQ(Get(L"scenedisabledbtnclr", value, 255), E_NOTIMPL);
    EXPECT_EQ(Get(L"scenedisabledbtnclr", value, 20), E_ACCESSDENIED);
}

TEST_F(SceneProperties, ANewNameReachesTheScenesSources)
{
    CString sceneTwo;
    FormatGuid(sceneTwo, Scene(2).m_id);
    ComPtr<CVideoItem> item;
    ASSERT_EQ(Scene(0).AddItem(ItemAddParams(), sceneTwo, nullptr, kSourceSceneById, &item), S_OK);
    EXPECT_EQ(Set(L"scenename:2", L"Studio", 20), E_ACCESSDENIED);
    ASSERT_EQ(Set(L"scenename:2", L"Studio"), S_OK);
    EXPECT_EQ(Scene(2).m_name, L"Studio");
    EXPECT_EQ(item->GetSource()->CVideoSourcePlace::m_name, L"Scene: Studio");
    EXPECT_GE(dlg.PresentationXml().Find(L"Studio"), 0);  // the presentation was kept
}

// The scene's document read back and written again.
class SceneDocuments : public SceneProperties {
protected:
    CString Document(const wchar_t* name = L"sceneconfig:0")
    {
        CString xml;
        EXPECT_EQ(Get(name, xml, 10), S_OK);
        return xml;
    }
    ComPtr<CVideoItem> AddLoaded(const wchar_t* path, uint32_t type)
    {
        ComPtr<CVideoItem> item;
        EXPECT_EQ(Scene(0).AddItem(ItemAddParams(), path, nullptr, type, &item), S_OK);
        item->ReloadSource(false);
        return item;
    }
};

TEST_F(SceneDocuments, TheSameDocumentKeepsTheRunningItemsAndSources)
{
    const ComPtr<CVideoItem> item = AddLoaded(L"C:\\clip.mp4", kSourceMediaFile);
    const ComPtr<CVideoSource> source(item->GetSource());
    item->m_position[0] = 0.25f;
    const CString xml = Document();
    ASSERT_GE(xml.Find(L"<placement"), 0) << xml;
    item->m_position[0] = 0.5f;

    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(Set(L"sceneconfig:0", xml, 20), S_OK);
        ASSERT_EQ(Scene(0).m_items.size(), 1u);
        EXPECT_EQ(Scene(0).m_items.front(), item) << pass;
        EXPECT_EQ(item->GetSource(), source.Get()) << pass;
        EXPECT_EQ(item->m_position[0], 0.25f);  // the document's placement
        EXPECT_EQ(item->m_scene, &Scene(0));
    }
    EXPECT_EQ(source->m_useCount, 1);
}

TEST_F(SceneDocuments, ADeviceSpelledInOtherCaseKeepsItsSource)
{
    const wchar_t* moniker = L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam";
    const ComPtr<CVideoItem> item = AddLoaded(moniker, 2);
    const ComPtr<CVideoSource> source(item->GetSource());
    ASSERT_STREQ(source->GetSourceKind(), L"moniker");
    CString xml = Document();
    CString sourceId;
    FormatGuid(sourceId, source->m_id);
    // Another id, and the moniker in capitals: the same device all the same.
    xml.Replace(sourceId, L"{11111111-2222-3333-4444-555555555555}");
    CString upper(moniker);
    upper.MakeUpper();
    CString escaped(moniker);
    escaped.Replace(L"&", L"&amp;");
    upper.Replace(L"&", L"&amp;");
    ASSERT_GT(xml.Replace(escaped, upper), 0) << xml;

    ASSERT_EQ(Set(L"sceneconfig:0", xml, 20), S_OK);
    ASSERT_EQ(Scene(0).m_items.size(), 1u);
    EXPECT_EQ(Scene(0).m_items.front()->GetSource(), source.Get());
    EXPECT_EQ(Scene(0).m_items.front(), item);
}

TEST_F(SceneDocuments, AnotherKindOfSourceUnderTheSameIdIsNew)
{
    const ComPtr<CVideoItem> item = AddLoaded(L"C:\\clip.mp4", kSourceMediaFile);
    const ComPtr<CVideoSource> source(item->GetSource());
    CString xml = Document();
    ASSERT_GT(xml.Replace(L"C:\\clip.mp4", L"C:\\clip.cmx"), 0) << xml;  // an external source now
    ASSERT_EQ(Set(L"sceneconfig:0", xml, 20), S_OK);
    ASSERT_EQ(Scene(0).m_items.size(), 1u);
    CVideoSource* now = Scene(0).m_items.front()->GetSource();
    EXPECT_NE(now, source.Get());
    EXPECT_FALSE(IsEqualGUID(now->m_id, source->m_id));
}

// While a document replaces a scene, the items it replaces wait in a scene of the
// window's own: a page source refreshed then counts only its item in the scene,
// so one item gives the page no size of its own.
TEST_F(SceneDocuments, TheReplacedItemsAreNoItemsOfAScene)
{
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    dlg.m_renderEngine = engine;
    CVideoPlaceConfigActivator shown;
    shown.Set(&Scene(0), 1);
    const ComPtr<CVideoItem> item = AddLoaded(L"C:\\page.html", kSourceWebPage);
    const ComPtr<CVideoSource> source(item->GetSource());
    ASSERT_TRUE(source->m_engineObject);
    CString xml = Document();
    ASSERT_GT(xml.Replace(L"BrowserRightClick=\"0\"", L"BrowserRightClick=\"1\""), 0) << xml;  // a refresh follows
    page.Clear();
    ASSERT_EQ(Set(L"sceneconfig:0", xml, 20), S_OK);
    EXPECT_EQ(source->m_browserRightClick, 1);
    CString size;
    ASSERT_EQ(source->PropertyCall(L"prop:BrowserSize", size, 1, 255), S_OK);
    EXPECT_EQ(size, L"0,0");
    dlg.m_appEvents.Drain();
    EXPECT_TRUE(page.Scripts(L"browsersizeforce").empty());
}

TEST_F(SceneDocuments, WhatIsNoSceneDocumentChangesNothing)
{
    const ComPtr<CVideoItem> item = AddLoaded(L"C:\\clip.mp4", kSourceMediaFile);
    // Refused in words by either name, and no scene is made for it.
    const size_t before = dlg.m_scenes.m_scenes.size();
    for (const wchar_t* name : {L"sceneconfig:0", L"sceneconfign:0", L"sceneconfig:7"})
        for (const wchar_t* text : {L"<placement", L"<other/>", L" <scene"}) {
            SCOPED_TRACE(ToUtf8(CString(name) + L" " + text));
            dlg.m_refusal.Empty();
            EXPECT_EQ(Set(name, text, 20), E_INVALIDARG);
            EXPECT_EQ(dlg.m_refusal.Find(L"the text is not a scene: "), 0) << ToUtf8(dlg.m_refusal);
            ASSERT_EQ(Scene(0).m_items.size(), 1u);
            EXPECT_EQ(Scene(0).m_items.front(), item);
        }
    EXPECT_EQ(dlg.m_scenes.m_scenes.size(), before);
    EXPECT_EQ(Set(L"sceneconfig:0", L"<placement/>", 10), E_ACCESSDENIED);
    EXPECT_EQ(Set(L"sceneconfig:-2", L"<placement/>", 20), E_INVALIDARG);
    // "-1" names no scene: no scene of no list is made, announced and filled.
    page.Clear();
    const size_t scenes = dlg.m_scenes.m_scenes.size();
    EXPECT_EQ(Set(L"sceneconfig:-1", L"<placement><item type='1' item='C:\\a.mp4'/></placement>", 20), E_INVALIDARG);
    dlg.m_appEvents.Drain();
    EXPECT_TRUE(page.Scripts(L"OnSceneAdd").empty());
    EXPECT_EQ(dlg.m_scenes.m_scenes.size(), scenes);
    CString value;
    EXPECT_EQ(Get(L"sceneconfig:9", value, 10), E_INVALIDARG);
    EXPECT_EQ(dlg.AccessProperty(L"sceneconfigstats:0", value, 0, 20), E_NOTIMPL);
}

TEST_F(SceneDocuments, ANewIdInTheDocumentIsAnnounced)
{
    const CString fresh(L"{0A0B0C0D-1111-2222-3333-444455556666}");
    CString xml = Document(), old;
    FormatGuid(old, Scene(0).m_id);
    ASSERT_GT(xml.Replace(old, fresh), 0) << xml;
    page.Clear();
    ASSERT_EQ(Set(L"sceneconfig:0", xml, 20), S_OK);
    CString id;
    FormatGuid(id, Scene(0).m_id);
    EXPECT_EQ(id, fresh);
    dlg.m_appEvents.Drain();
    EXPECT_FALSE(page.Scripts(L"OnSceneIdChange").empty());
}

// The statistics read each source's rendered frames from its engine object as
// the document is made; the plain document carries none.
TEST_F(SceneDocuments, StatisticsComeWithTheirOwnName)
{
    ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CVideoPlaceConfigActivator shown;
    shown.Set(&Scene(0), 1);
    const ComPtr<CVideoItem> item = AddLoaded(L"C:\\page.html", kSourceWebPage);
    ASSERT_TRUE(item->GetSource()->m_engineObject);
    ScriptStandin(ControlOf(item->GetSource()->m_engineObject.Get()), L"answer:stats\\frames", L"77");
    CCorvixMavrenView& view = *dlg.m_views[0];
    view.m_created = 1;
    view.m_currentScene = dlg.m_scenes.m_scenes.front();
    dlg.m_videoThread.m_framesRendered = 1234;

    const CString plain = Document();
    EXPECT_LT(plain.Find(L"1234"), 0);
    EXPECT_LT(plain.Find(L"StatsFramesRendered"), 0);
    const CString stats = Document(L"sceneconfigstats:0");
    EXPECT_GE(stats.Find(L" FramesRendered=\"1234\""), 0) << stats;
    EXPECT_GE(stats.Find(L"StatsFramesRendered=\"77\""), 0) << stats;
    view.m_currentScene.Reset();
    view.m_created = 0;
}

TEST_F(SceneDocuments, ThePresentationIsReadAndLoaded)
{
    AddLoaded(L"C:\\clip.mp4", kSourceMediaFile);
    CString presentation;
    ASSERT_EQ(Get(L"sceneconfig", presentation, 10), S_OK);
    ASSERT_GE(presentation.Find(L"<configuration"), 0) << presentation;
    ASSERT_EQ(Set(L"sceneconfig", L"<nothing/>", 20), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_EQ(Scene(0).m_items.size(), 1u);
    ASSERT_EQ(Set(L"sceneconfig", presentation, 20), S_OK);
    EXPECT_EQ(Scene(0).m_items.size(), 1u);
}

} // namespace
