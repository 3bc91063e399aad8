#include "mainwindow/CorvixMavrenDlg.h"

#include <vector>

#include "common/LogCapture.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

constexpr wchar_t kFixture[] = L"data\\merges.MPres";

CString FullPath(const wchar_t* relative)
{
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(relative, MAX_PATH, full, nullptr);
    return full;
}

std::vector<CVideoPlaceConfig*> Scenes(const CCorvixMavrenDlg& dlg)
{
    std::vector<CVideoPlaceConfig*> scenes;
    for (const auto& scene : dlg.m_scenes.m_scenes) scenes.push_back(scene.Get());
    return scenes;
}

std::vector<CVideoItem*> Items(const CVideoPlaceConfig* scene)
{
    std::vector<CVideoItem*> items;
    for (const auto& item : scene->m_items) items.push_back(item.Get());
    return items;
}

CString Text(const GUID& guid)
{
    CString text;
    FormatGuid(text, guid);
    return text;
}

CString FileText(const wchar_t* path) { return FromUtf8(ReadFileBytes(path).c_str()); }

TEST(Presentation, RepeatedItemIdsAndSourcesOfOnePathOrIdAreSettled)
{
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
    EXPECT_EQ(dlg.m_presentationReady, 1);
    EXPECT_EQ(dlg.FirstViewScene().index, 1);
    const auto scenes = Scenes(dlg);
    ASSERT_EQ(scenes.size(), 3u);
    const auto studio = Items(scenes[0]);
    const auto guest = Items(scenes[1]);
    ASSERT_EQ(studio.size(), 2u);
    ASSERT_EQ(guest.size(), 7u);

    // The second item with the first one's id got a new one; its own values stay.
    EXPECT_EQ(Text(studio[0]->m_id), CString(L"{17E40000-0000-0000-0000-000000000001}"));
    EXPECT_NE(guest[0]->m_id, studio[0]->m_id);
    EXPECT_EQ(guest[0]->m_position[0], 0.5f);

    // One camera whatever the letter case of its moniker.
    EXPECT_EQ(guest[0]->GetSource(), studio[0]->GetSource());
    EXPECT_EQ(Text(studio[0]->GetSource()->m_id), CString(L"{50C00000-0000-0000-0000-0000000000A1}"));
    EXPECT_EQ(studio[0]->GetSource()->m_itemList, (std::vector<CVideoItem*>{studio[0], guest[0]}));
    // One source per source id; a media file of the same path under another id
    // is a source of its own.
    EXPECT_EQ(guest[1]->GetSource(), studio[1]->GetSource());
    EXPECT_EQ(Text(studio[1]->GetSource()->m_id), CString(L"{50C00000-0000-0000-0000-0000000000B1}"));
    EXPECT_NE(guest[2]->GetSource(), studio[1]->GetSource());
    EXPECT_EQ(Text(guest[2]->GetSource()->m_id), CString(L"{50C00000-0000-0000-0000-0000000000C1}"));

    // Everything is bound to the window, the nested scene included.
    EXPECT_EQ(guest[0]->GetOwnerWindow(), &dlg);
    EXPECT_EQ(guest[0]->m_scene, scenes[1]);
    CVideoPlaceConfig* nested = Items(scenes[2])[0]->GetSource()->m_nestedScene;
    ASSERT_EQ(nested->m_items.size(), 1u);
    EXPECT_EQ(nested->m_items.front()->GetOwnerWindow(), &dlg);

    // The camera's item in the scene "Guest" shows its preset values there.
    EXPECT_EQ(guest[0]->GetPresetAlpha(), 128);
    EXPECT_EQ(guest[0]->GetPresetPos()[0], 0.1f);
    EXPECT_EQ(dlg.m_scenes.m_global.m_cameras.size(), 1u);
    EXPECT_EQ(dlg.m_scenes.m_scriptProperties.at(L"shell").m_properties.at(L"layout"), CString(L"wide"));
}

// Only devices and scene files are one source per path: two pictures of one
// file keep their own sources, positions and settings through a save and a load.
TEST(Presentation, TwoPicturesOfOnePathStayTwoSources)
{
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(L"<configuration><placement name=\"A\">"
                                   L"<item type=\"4\" item=\"C:\\p\\logo.png\" pos_left=\"0.1\" volume=\"10\"/>"
                                   L"<item type=\"4\" item=\"c:\\P\\LOGO.png\" pos_left=\"0.6\" volume=\"90\"/>"
                                   L"</placement></configuration>"),
              S_OK);
    ScratchFolder folder;
    const CString file = folder.File(L"pictures.MPres");
    ASSERT_EQ(dlg.SavePresentation(file), S_OK);
    ASSERT_EQ(dlg.LoadPresentation(file), S_OK);
    const auto items = Items(Scenes(dlg)[0]);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_NE(items[0]->GetSource(), items[1]->GetSource());
    EXPECT_NE(items[0]->GetSource()->m_id, items[1]->GetSource()->m_id);
    EXPECT_EQ(items[0]->m_position[0], 0.1f);
    EXPECT_EQ(items[1]->m_position[0], 0.6f);
    EXPECT_EQ(items[0]->GetSource()->m_volume, 10);
    EXPECT_EQ(items[1]->GetSource()->m_volume, 90);
}

TEST(Presentation, RelativeMediaPathsAreResolvedAgainstTheMediaFolder)
{
    const CString dataFolder = FullPath(L"data\\");
    struct Case {
        CString argument;
        CString folder;  // empty: nothing is resolved
    } cases[] = {
        {FullPath(kFixture), dataFolder},
        {FullPath(kFixture) + L"|E:\\media\\\\\\", L"E:\\media\\"},
        {CString(kFixture) + L"|E:\\media", L"E:\\media\\"},
        {kFixture, L""},  // a relative path gives no folder
        {FromUtf8(ReadFileBytes(kFixture).c_str()), L""},
    };
    for (const Case& c : cases) {
        CCorvixMavrenDlg dlg;
        ASSERT_EQ(dlg.LoadPresentation(c.argument), S_OK) << c.argument.GetString();
        const auto scenes = Scenes(dlg);
        const auto guest = Items(scenes[1]);
        const auto path = [](CVideoItem* item) { return item->GetSource()->m_item; };
        const CString folder = c.folder;
        EXPECT_EQ(path(Items(scenes[0])[1]), folder + L"clips\\intro.mp4") << c.argument.GetString();
        EXPECT_EQ(path(guest[3]), folder + L"a.mp4*b.mp4");
        EXPECT_EQ(path(guest[4]), CString(L"<b>hi</b>"));
        EXPECT_EQ(path(guest[5]), CString(L"http://example.com/page.html"));
        EXPECT_EQ(path(guest[6]), CString(L"C:\\pictures\\logo.png"));
        // The group's own scene is resolved too; the camera is not a media path.
        EXPECT_EQ(path(Items(Items(scenes[2])[0]->GetSource()->m_nestedScene)[0]), folder + L"logo.png");
        EXPECT_EQ(path(guest[0]), CString(L"@device:pnp:\\\\?\\usb#vid_046d&pid_0825#cam"));
    }
}

TEST(Presentation, TextsWithoutAPresentationChangeNothingAndSayWhy)
{
    ScratchFolder folder;
    const CString broken = folder.File(L"broken.MPres");
    WriteFileBytes(broken, "<configuration><placement");
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
    const auto before = Scenes(dlg);
    constexpr HRESULT kInvalid = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    const struct {
        CString text;
        HRESULT result;
    } cases[] = {
        {L"data\\no-such-file.MPres", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {folder.File(L"no-such-folder\\a.MPres") + L"|C:\\media", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        {broken, kInvalid},
        {L"<configuration><placement>", kInvalid},
        {L"<other><placement/></other>", kInvalid},
    };
    for (const auto& c : cases) {
        const wchar_t* text = c.text;
        LogCapture log;
        EXPECT_EQ(dlg.LoadPresentation(text), c.result) << text;
        EXPECT_EQ(Scenes(dlg), before) << text;
        EXPECT_EQ(dlg.FirstViewScene().index, 1);
        EXPECT_EQ(dlg.m_presentationReady, 1);
        EXPECT_NE(log.Text().find(L"presentation"), std::wstring::npos);
    }
    EXPECT_EQ(dlg.LoadPresentation(nullptr), E_POINTER);
    EXPECT_EQ(Scenes(dlg), before);
}

TEST(Presentation, TheDefaultPresentationHasFourEmptyScenes)
{
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
    ASSERT_EQ(dlg.LoadPresentation(kDefaultPresentation), S_OK);
    // Without "global" and "cur": no camera records, the first scene.
    EXPECT_TRUE(dlg.m_scenes.m_global.m_cameras.empty());
    EXPECT_TRUE(dlg.m_scenes.m_scriptProperties.empty());
    std::vector<CString> names;
    for (CVideoPlaceConfig* scene : Scenes(dlg)) names.push_back(scene->m_name);
    EXPECT_EQ(names, (std::vector<CString>{L"Scene 1", L"Scene 2", L"Scene 3", L"Scene 4"}));
    EXPECT_EQ(dlg.FirstViewScene().index, 0);

    // A document without scenes still leaves one to show.
    ASSERT_EQ(dlg.LoadPresentation(L"<configuration cur='-7'/>"), S_OK);
    EXPECT_EQ(Scenes(dlg).size(), 1u);
    EXPECT_EQ(dlg.FirstViewScene().index, -1);

    // A new presentation: four empty scenes again, the first one shown.
    ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    names.clear();
    for (CVideoPlaceConfig* scene : Scenes(dlg)) {
        names.push_back(scene->m_name);
        EXPECT_TRUE(scene->m_items.empty());
    }
    EXPECT_EQ(names, (std::vector<CString>{L"Scene 1", L"Scene 2", L"Scene 3", L"Scene 4"}));
    EXPECT_EQ(dlg.FirstViewScene().index, 0);
    EXPECT_EQ(dlg.m_presentationReady, 1);
}

TEST(Presentation, CompactFormatReadsBackIntoEqualRecords)
{
    ScratchFolder folder;
    CCorvixMavrenDlg original;
    ASSERT_EQ(original.LoadPresentation(FullPath(kFixture)), S_OK);
    original.FirstViewScene().index = 2;
    original.m_presentationFormat = 1;
    ASSERT_EQ(original.SavePresentation(folder.File(L"compact.MPres")), S_OK);
    const CString compact = FileText(folder.File(L"compact.MPres"));
    EXPECT_NE(compact.Find(L"pos=\"l:"), -1);
    EXPECT_EQ(compact.Find(L"pos_left="), -1);

    CCorvixMavrenDlg copy;
    ASSERT_EQ(copy.LoadPresentation(folder.File(L"compact.MPres")), S_OK);
    EXPECT_EQ(copy.FirstViewScene().index, 2);
    // Both written in the separate form give the same text.
    original.m_presentationFormat = 0;
    copy.m_presentationFormat = 0;
    ASSERT_EQ(original.WritePresentation(folder.File(L"a.MPres")), S_OK);
    ASSERT_EQ(copy.WritePresentation(folder.File(L"b.MPres")), S_OK);
    const CString text = FileText(folder.File(L"a.MPres"));
    EXPECT_EQ(text, FileText(folder.File(L"b.MPres")));
    EXPECT_NE(text.Find(L"cur=\"2\""), -1);
    EXPECT_NE(text.Find(L"<presproperty __map_id=\"layout\">wide</presproperty>"), -1);
}

TEST(Presentation, EmptyPresentationIsCurAndAnEmptyGlobal)
{
    ScratchFolder folder;
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.SavePresentation(folder.File(L"empty.MPres")), S_OK);
    CString text = FileText(folder.File(L"empty.MPres"));
    EXPECT_NE(text.Find(L"<configuration cur=\"0\"><global/></configuration>"), -1) << text.GetString();
}

TEST(Presentation, FailedSaveKeepsTheOldFileAndAnswersAnError)
{
    ScratchFolder folder;
    const CString target = folder.File(L"show.MPres");
    WriteFileBytes(target, "old presentation");
    // Nothing can be written next to the target: the name of the file the save
    // writes first is taken by a folder.
    ASSERT_TRUE(CreateDirectoryW(target + L".saving", nullptr));
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
    LogCapture log;
    EXPECT_TRUE(FAILED(dlg.SavePresentation(target)));
    EXPECT_EQ(ReadFileBytes(target), "old presentation");
    EXPECT_NE(log.Text().find(L"could not be saved"), std::wstring::npos);
    RemoveDirectoryW(target + L".saving");
}

// Any caller may give a text row characters that XML 1.0 cannot hold; the show
// saved after it loads again with every value as it was read before the save, on
// the file's road and on the registry's (the presentation's text).
TEST(Presentation, TextsXmlCannotHoldComeBackFromASave)
{
    const struct {
        const wchar_t* name;
        int level;
    } rows[] = {
        {L"prop:name", 0},           {L"prop:cname", 0},           {L"prop:custom", 0},
        {L"prop:item", 0},           {L"prop:srcitem", 0},         {L"prop:itemaudio", 0},
        {L"prop:key_smartcamconfig", 0}, {L"prop:key_rssmartcamconfig", 0}, {L"prop:CuePoints", 0},
        {L"prop:FilePlaylist", 0},   {L"prop:OverlayConfig", 0},   {L"prop:OverlayURL", 0},
        {L"prop:edgeeffectcfg", 0},  {L"prop:edgeeffectid", 0},    {L"prop:edgeeffectmask", 0},
        {L"prop:transitionid", 0},   {L"prop:dllgrant", 255},      {L"prop:BrowserJs", 255},
    };
    const wchar_t* values[] = {
        L"C:\\x\x01y",  // a path that a load from a file does not resolve
        L"C:\\\x1f\x08\x0b\x0c|\xFFFE\xFFFF|\xD800|\xDC00|\xFDD0" L"0001|\xFDD0|\t\n",
    };
    constexpr wchar_t kCamera[] = L"prescam:@device:pnp:cam\x02" L"era";
    constexpr wchar_t kShow[] = L"<configuration><placement name=\"A\">"
                                L"<item type=\"1\" item=\"C:\\m\\clip.mp4\"/>"
                                L"<item type=\"4\" item=\"C:\\p\\logo.png\"/>"
                                L"<item type=\"8\" item=\"http://example.com/\"/>"
                                L"<item type=\"2\" item=\"@device:pnp:\\\\?\\usb#vid_046d&amp;pid_0825#cam\"/>"
                                L"</placement></configuration>";
    ScratchFolder folder;
    const CString file = folder.File(L"show.MPres");
    for (const wchar_t* value : values) {
        for (const bool throughFile : {true, false}) {
            SCOPED_TRACE(throughFile ? "file" : "text");
            CCorvixMavrenDlg dlg;
            ASSERT_EQ(dlg.LoadPresentation(kShow), S_OK);
            std::vector<CString> before;
            for (CVideoItem* item : Items(Scenes(dlg)[0])) {
                for (const auto& row : rows) {
                    CString written(value);
                    item->PropertyCall(row.name, written, 0, row.level);
                    CString read;
                    item->PropertyCall(row.name, read, 1, 255);
                    before.push_back(read);
                }
            }
            CString camera(L"<camera width=\"64\"/>");
            ASSERT_EQ(dlg.AccessProperty(kCamera, camera, 0, 255), S_OK);

            CString show = file;
            if (throughFile) {
                ASSERT_EQ(dlg.SavePresentation(file), S_OK);
            } else {
                ASSERT_EQ(dlg.BuildPresentationXml(), S_OK);
                show = dlg.PresentationXml();
            }
            CCorvixMavrenDlg loaded;
            CString remember(L"1");  // the camera's record is kept without a device that shows it
            ASSERT_EQ(loaded.AccessProperty(L"remembercams", remember, 0, 255), S_OK);
            ASSERT_EQ(loaded.LoadPresentation(show), S_OK);
            std::vector<CString> after;
            for (CVideoItem* item : Items(Scenes(loaded)[0])) {
                for (const auto& row : rows) {
                    CString read;
                    item->PropertyCall(row.name, read, 1, 255);
                    after.push_back(read);
                }
            }
            EXPECT_EQ(after, before);
            CString cameraRead;
            EXPECT_EQ(loaded.AccessProperty(kCamera, cameraRead, 1, 255), S_OK);
            EXPECT_NE(cameraRead.Find(L"width=\"64\""), -1) << cameraRead.GetString();
        }
    }
}

constexpr wchar_t kSharedGroup[] = L"data\\shared-group.MPres";

CVideoPlaceConfig* NestedScene(const CVideoItem* group) { return group->GetSource()->m_nestedScene.Get(); }

std::vector<CVideoPlaceConfig*> NestedScenes(const CCorvixMavrenDlg& dlg)
{
    std::vector<CVideoPlaceConfig*> scenes;
    for (const auto& scene : dlg.m_scenes.m_nestedScenes) scenes.push_back(scene.Get());
    return scenes;
}

CVideoItem* FindItem(const CCorvixMavrenDlg& dlg, const wchar_t* id)
{
    GUID guid = GUID_NULL;
    IIDFromString(id, &guid);
    ComPtr<CVideoItem> item;
    dlg.FindItemByGuid(item, guid);
    return item.Get();
}

TEST(PresentationGroups, OneGroupShownInTwoScenesLoadsAsOneSource)
{
    // The program's own save writes the group's scene once for each item that shows it.
    CCorvixMavrenDlg dlg;
    ASSERT_EQ(dlg.LoadPresentation(kSharedGroup), S_OK);
    const auto scenes = Scenes(dlg);
    ASSERT_EQ(scenes.size(), 2u);
    CVideoItem* wide = Items(scenes[0])[0];
    CVideoItem* close = Items(scenes[1])[0];
    ASSERT_EQ(wide->GetSource(), close->GetSource());
    EXPECT_EQ(wide->GetSource()->m_itemList, (std::vector<CVideoItem*>{wide, close}));
    CVideoPlaceConfig* nested = NestedScene(wide);
    ASSERT_EQ(Items(nested).size(), 1u);
    EXPECT_EQ(NestedScenes(dlg), std::vector<CVideoPlaceConfig*>{nested});
    EXPECT_EQ(FindItem(dlg, L"{6A17E000-0000-0000-0000-000000000011}"), Items(nested)[0]);
}

TEST(PresentationGroups, AGroupThatHoldsItsOwnSourceGetsASecondSource)
{
    CCorvixMavrenDlg dlg;
    LogCapture log;
    ASSERT_EQ(dlg.LoadPresentation(L"data\\self-group.MPres"), S_OK);
    const auto scenes = Scenes(dlg);
    ASSERT_EQ(scenes.size(), 2u);

    // In the group's own scene, and two groups down.
    CVideoItem* outer = Items(scenes[0])[0];
    CVideoItem* inner = Items(NestedScene(outer))[0];
    CVideoItem* top = Items(scenes[1])[0];
    CVideoItem* bottom = Items(NestedScene(Items(NestedScene(top))[0]))[0];
    for (auto [group, member] : {std::pair{outer, inner}, std::pair{top, bottom}}) {
        EXPECT_NE(member->GetSource(), group->GetSource());
        EXPECT_NE(member->GetSource()->m_id, group->GetSource()->m_id);
        EXPECT_EQ(group->GetSource()->m_itemList, std::vector<CVideoItem*>{group});
    }
    EXPECT_EQ(Text(outer->GetSource()->m_id), CString(L"{7B50C000-0000-0000-0000-000000000001}"));
    EXPECT_EQ(Items(NestedScene(inner)).size(), 1u);
    EXPECT_NE(log.Text().find(L"{7B17E000-0000-0000-0000-000000000002}"), std::wstring::npos) << log.Text();
    EXPECT_NE(log.Text().find(L"{7B17E000-0000-0000-0000-000000000013}"), std::wstring::npos) << log.Text();

    EXPECT_EQ(NestedScenes(dlg).size(), 5u) << "every group's scene, once";
    EXPECT_EQ(FindItem(dlg, L"{7B17E000-0000-0000-0000-000000000003}"), Items(NestedScene(inner))[0]);
}

TEST(PresentationGroups, GroupScenesAreListedWhileTheirGroupsAre)
{
    CCorvixMavrenDlg dlg;
    const wchar_t* innerId = L"{17E40000-0000-0000-0000-00000000000A}";
    for (int load = 0; load < 2; ++load) {
        ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
        CVideoPlaceConfig* nested = NestedScene(Items(Scenes(dlg)[2])[0]);
        EXPECT_EQ(NestedScenes(dlg), std::vector<CVideoPlaceConfig*>{nested}) << "load " << load;
        EXPECT_EQ(FindItem(dlg, innerId), Items(nested)[0]);
    }
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    EXPECT_TRUE(NestedScenes(dlg).empty());
    EXPECT_EQ(FindItem(dlg, innerId), nullptr);

    CVideoPlaceConfig* scene = Scenes(dlg)[0];
    ComPtr<CVideoItem> group;
    ASSERT_EQ(scene->AddItem(ItemAddParams(), L"", L"Group", kSourceNestedScene, &group), S_OK);
    EXPECT_EQ(NestedScenes(dlg), std::vector<CVideoPlaceConfig*>{NestedScene(group)});
    // A source of the window that reads an element is listed by the type it read.
    CVideoSource& source = *group->GetSource();
    for (const auto& [element, listed] : {std::pair{L"<item type=\"4\" item=\"a.png\"/>", false},
                                          std::pair{L"<item type=\"12\"><placement/></item>", true}}) {
        CXMLSerializeContext document(1, 0);
        ASSERT_TRUE(document.Load(element, false));
        CXMLSerializeContext item = document.Child(L"item");
        source.Serialize(item);
        EXPECT_EQ(NestedScenes(dlg).size(), listed ? 1u : 0u) << element;
    }
    scene->RemoveItem(group.Get());
    EXPECT_TRUE(NestedScenes(dlg).empty());

    // A group shown twice stays listed until its last item goes.
    ASSERT_EQ(dlg.LoadPresentation(kSharedGroup), S_OK);
    const auto scenes = Scenes(dlg);
    const ComPtr<CVideoItem> wide(Items(scenes[0])[0]);
    const ComPtr<CVideoItem> close(Items(scenes[1])[0]);
    scenes[0]->RemoveItem(wide.Get());
    EXPECT_EQ(NestedScenes(dlg), std::vector<CVideoPlaceConfig*>{NestedScene(close)});
    scenes[1]->RemoveItem(close.Get());
    EXPECT_TRUE(NestedScenes(dlg).empty());
}

} // namespace

using PresentationPages = StandinTest;

TEST_F(PresentationPages, PagesHearThatEverySceneGoesBeforeALoadOrANewPresentation)
{
    CCorvixMavrenDlg dlg;
    CPageListener page(dlg.m_appEventHandlers);
    {
        LogCapture log;
        EXPECT_TRUE(FAILED(dlg.LoadPresentation(L"<other/>")));  // nothing is replaced, nothing told
    }
    ASSERT_EQ(dlg.LoadPresentation(kFixture), S_OK);
    ASSERT_EQ(dlg.NewPresentation(), S_OK);
    EXPECT_EQ(page.Scripts(L"OnSceneDeleteAll"),
              (std::vector<CString>{L"AppOnEvent('OnSceneDeleteAll', 'loadpres', '');",
                                             L"AppOnEvent('OnSceneDeleteAll', 'newpres', '');"}));
}
