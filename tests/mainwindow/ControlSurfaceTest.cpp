// The control surface's frame: names, modifiers, black lists and levels of
// property access, and the command interpreter's modifiers, levels and scene
// order.
#include <thread>
#include <vector>

#include "app/CorvixMavrenVideoItem.h"
#include "common/AutomationWitness.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgCommands.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "sources/SourcePropertyRows.h"

namespace {

class ControlSurface : public StandinTest {
protected:
    ControlSurface() : dlg(nullptr, nullptr, CCorvixMavrenDlg::kFlagNoRegistry, TestChannel(L"surface"))
    {
        ConsumeAsAutomation(dlg, automation, sink);
    }
    // The first texts of the automation events fired since the last call.
    std::vector<CString> FirstTexts()
    {
        std::vector<CString> texts;
        for (const CRecordingSink::Call& call : DrainAutomationEvents(dlg, *sink))
            if (!call.arguments.empty()) texts.push_back(call.arguments.back().ToString());
        return texts;
    }
    void SetUp() override
    {
        ASSERT_EQ(dlg.NewPresentation(), S_OK);
        for (int index = 0; index < 2; ++index) ShowScene(index, index);
        FirstTexts();
    }
    void ShowScene(int view, int scene) { dlg.m_views[view]->LoadScene(dlg.m_scenes, SceneKey::FromIndex(scene)); }
    CVideoPlaceConfig* Scene(int index) { return std::next(dlg.m_scenes.m_scenes.begin(), index)->Get(); }
    HRESULT Get(const wchar_t* name, UINT level)
    {
        CString value;
        return dlg.AccessProperty(name, value, 1, level);
    }
    HRESULT Set(const wchar_t* name, UINT level, const wchar_t* value = L"1")
    {
        CString written(value);
        return dlg.AccessProperty(name, written, 0, level);
    }
    // A media item with that id added to scene 0, its events told; none when it is not there.
    ComPtr<CVideoItem> AddFile(const wchar_t* id)
    {
        EXPECT_EQ(dlg.Call(CString(L"id:") + id + L"|addfile", L"C:\\media\\c.mp4", 10), S_OK);
        FirstTexts();
        ComPtr<CVideoItem> added;
        GUID guid{};
        if (FAILED(IIDFromString(id, &guid)) || !Scene(0)->FindItemByGuid(added, guid, false)) return nullptr;
        return added;
    }
    // The item behind the client's current video item; none without one.
    CVideoItem* ClientsItem()
    {
        ComPtr<IUnknown> item;
        ComPtr<ICorvixMavrenVideoItem> wrapper;
        if (FAILED(automation.GetVideoItem(item.Put())) || FAILED(item.As(wrapper))) return nullptr;
        return static_cast<CCorvixMavrenVideoItem*>(wrapper.Get())->Item();
    }
    CCorvixMavrenProxy automation;
    ComPtr<CRecordingSink> sink;
    CCorvixMavrenDlg dlg;
};

TEST_F(ControlSurface, NamesMeetTheirRowLevelAndDirection)
{
    struct Case {
        const wchar_t* name;
        int get;
        UINT level;
        HRESULT result;
    };
    const Case cases[] = {
        {L"Scene:0", 1, 10, E_ACCESSDENIED},         // the scene row: 20 for get and set
        {L"preset:0", 1, 10, E_ACCESSDENIED},        // read as scene:0
        {L"tr:fade|scenechange:1|scene:0", 0, 10, E_ACCESSDENIED},
        {L"scene:0", 1, 20, S_OK},                   // the level passed
        {L"viewfoo", 1, 255, E_NOTIMPL},             // the "view" group ends the search
        {L"tr:luma", 1, 255, E_NOTIMPL},             // nothing left after the modifier
        {L"version", 0, 255, E_NOTIMPL},             // get only
        {L"htmlcall:x", 1, 255, E_NOTIMPL},          // set only
        {L"game:foo", 1, 10, E_ACCESSDENIED},        // the group's level comes before the sub-name
        {L"game:foo", 1, 255, E_NOTIMPL},
        {L"viewport:5", 1, 255, E_INVALIDARG},       // two views
        {L"viewport:-1", 1, 255, E_INVALIDARG},
        {L"viewport:1", 1, 255, S_OK},
        {L"sounddev:2", 1, 0, S_OK},                 // indexed by its three outputs, not by views
        {L"sounddev:3", 1, 0, E_INVALIDARG},
        {L"scenedisabledbtnclr", 1, 20, E_ACCESSDENIED},  // levels tested before the missing direction
        {L"scenedisabledbtnclr", 1, 255, E_NOTIMPL},
        {L"sceneconfigstats:0", 0, 10, E_ACCESSDENIED},
        {L"sceneconfigstats:0", 0, 20, E_NOTIMPL},
        {L"sceneremovepreset:0", 1, 10, E_ACCESSDENIED},
        {L"resolution", 0, 10, E_ACCESSDENIED},
        {L"resolution", 1, 0, S_OK},
        {L"mixerfoo", 1, 10, E_ACCESSDENIED},        // every "mixer..." name but "mixeradapter"
        {L"mixeradapter", 1, 0, S_OK},               // open to every level
        {L"streamdrops:Out", 1, 9, E_ACCESSDENIED},
        {L"nothing", 1, 255, E_NOTIMPL},
    };
    for (const Case& c : cases) {
        CString value(L"1,1");
        EXPECT_EQ(dlg.AccessProperty(c.name, value, c.get, c.level), c.result) << c.name << " get " << c.get;
    }
}

TEST_F(ControlSurface, TheFrameKeepsModifiersAndTheCallersSpelling)
{
    const PropertyName name(L"TR:Luma:x|sceneChange:2|StreamDrops:MyOut");
    EXPECT_EQ(CString(name.working), L"streamdrops:myout");
    EXPECT_EQ(name.transition, L"luma:x");
    EXPECT_EQ(name.sceneChange, 2);
    PropertyRequest request{name.working, 255};
    request.spelled = name.spelled;
    // The argument is the caller's text after the working name's ':', not after the "tr:".
    EXPECT_EQ(SpelledArgument(request), L"MyOut");

    const PropertyName preset(L"Preset:2");
    EXPECT_EQ(CString(preset.working), L"scene:2");
    EXPECT_EQ(CString(preset.asked), L"preset:2");
    EXPECT_EQ(CString(PropertyName(L"tr:luma").working), L"");
}

TEST_F(ControlSurface, LongAndNonAsciiNamesReadAsShortOnes)
{
    // Beyond the frame's stack room, and with characters the system lowers.
    const CString padding(L'X', 200);
    const CString longPreset = L"tr:" + padding + L"|Preset:" + padding;
    const PropertyName name(longPreset);
    EXPECT_EQ(CString(name.working), L"scene:" + CString(L'x', 200));
    EXPECT_EQ(CString(name.transition.data()), CString(L'x', 200));
    EXPECT_EQ(Get(L"tr:" + padding + L"|Scene:0", 10), E_ACCESSDENIED);
    EXPECT_EQ(CString(PropertyName(L"TR:\u00c4b|X").transition.data()), L"\u00e4b");
}

TEST_F(ControlSurface, BlackListsRefuseEverySpellingOfAValueAtFullAccess)
{
    struct Case {
        const wchar_t* entries;  // the list of both directions
        const wchar_t* name;
        HRESULT result;
    };
    const Case cases[] = {
        {L"Scene:", L"scene:1", E_ACCESSDENIED},         // entries are lower-cased when filled
        {L"scene:", L"preset:2", E_ACCESSDENIED},        // the name acted on
        {L"preset:", L"preset:2", E_ACCESSDENIED},       // and the name as asked
        {L"scene:", L"scenen:1", E_ACCESSDENIED},
        // The bare name is view 0's: it refuses view 0's other names, and no other view's.
        {L"scene", L"scene:0", E_ACCESSDENIED},
        {L"scene", L"scenen:0", E_ACCESSDENIED},
        {L"scene", L"scene:1", S_OK},
        {L"scene", L"scenen:1", S_OK},
        {L"viewport", L"viewport:0", E_ACCESSDENIED},
        {L"viewport", L"viewport:1", S_OK},
        {L"viewport:", L"viewport", E_ACCESSDENIED},
        {L"viewport:", L"viewport:1", E_ACCESSDENIED},
        {L"sceneconfig:", L"sceneconfign:1", E_ACCESSDENIED},
        {L"sceneconfig:", L"sceneconfigstats:1", E_ACCESSDENIED},
        {L"sceneconfig:", L"sceneconfig", S_OK},        // the whole presentation is another property
        {L"scene:2", L"scene:1", S_OK},                 // an entry with its own argument
        {L"scene:2", L"scene:2", E_ACCESSDENIED},
        // An entry with its own argument refuses every spelling of its view.
        {L"scene:1", L"scene:01", E_ACCESSDENIED},
        {L"scene:1", L"scene: 1", E_ACCESSDENIED},
        {L"scene:1", L"scene:+1", E_ACCESSDENIED},
        {L"scene:1", L"scene:1 ", E_ACCESSDENIED},
        {L"scene:1", L"preset:01", E_ACCESSDENIED},
        {L"scene:1", L"scenen:01", E_ACCESSDENIED},
        {L"scene:0", L"scene", E_ACCESSDENIED},
        {L"viewport:0", L"viewport", E_ACCESSDENIED},
        {L"scene:1", L"scene:10", E_INVALIDARG},  // passed on: no tenth view
        {L"sceneconfig:1", L"sceneconfig:01", E_ACCESSDENIED},
        {L"sceneconfig:1", L"sceneconfign:+1", E_ACCESSDENIED},
        {L"sceneconfig:0", L"sceneconfig:i0", E_INVALIDARG},  // a keyed scene's id is no view
        {L"preset:1", L"scene:1", E_ACCESSDENIED},          // the entry's spelling is the same view
        {L"Preset:1", L"preset:01", E_ACCESSDENIED},
        {L"preset:", L"scenen:2", E_ACCESSDENIED},
        {L"x|resolution", L"tr:a|Resolution", E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        dlg.SetBlackLists(nullptr, nullptr, c.entries, nullptr);
        EXPECT_EQ(Get(c.name, 255), c.result) << c.entries << " " << c.name;
    }
    // A page's switch of a listed view, spelled another way.
    dlg.SetBlackLists(nullptr, L"scene:1", nullptr, nullptr);
    for (const wchar_t* name : {L"scene:01", L"Scene: 1", L"preset:+1"})
        EXPECT_EQ(Set(name, 20, L"0"), E_ACCESSDENIED) << name;
    dlg.SetBlackLists(L"resolution", L"gsuniqueid", nullptr, nullptr);
    EXPECT_EQ(Get(L"resolution", 255), E_ACCESSDENIED);
    EXPECT_EQ(Set(L"resolution", 255, L"640,360"), S_OK);
    EXPECT_EQ(Set(L"gsuniqueid", 255, L""), E_ACCESSDENIED);
    EXPECT_EQ(Get(L"gsuniqueid", 255), S_OK);
}

// An entry that names a scene refuses every name of that scene (its number in
// any spelling, its id in braces) on every row that takes a scene, reads and
// writes alike; another scene and another property pass.
TEST_F(ControlSurface, ABlackListedSceneIsRefusedByEveryNameOfIt)
{
    CString first, second;
    FormatGuid(first, Scene(0)->m_id);
    FormatGuid(second, Scene(1)->m_id);
    struct Case {
        CString entry;
        CString name;
        bool get;
        UINT level;
        bool refused;
    };
    const Case cases[] = {
        {L"sceneconfig:1", L"sceneconfig:" + second, false, 20, true},
        {L"scenetransitiontime:1", L"scenetransitiontime:01", false, 20, true},
        {L"scenetransitiontime:1", L"scenetransitiontime: 1", false, 20, true},
        {L"scenetransitiontime:1", L"scenetransitiontime:" + second, false, 20, true},
        {L"sceneconfig:1", L"sceneconfig:" + second, true, 10, true},
        {L"scenename:1", L"scenename:+1", true, 10, true},
        {L"sceneconfign:1", L"sceneconfigstats:" + second, true, 255, true},  // a spelling of the same property
        {L"scenename:" + second, L"scenename:1", true, 255, true},           // an entry by the scene's id
        {L"scenecanaddgroup:1", L"scenecanaddgroup:" + second + L":" + first, true, 255, true},
        {L"scenetransitiontime:1", L"scenetransitiontime:0", false, 20, false},
        {L"sceneconfig:1", L"sceneconfig:" + first, true, 10, false},
        {L"scenename:1", L"sceneid:" + second, true, 255, false},
    };
    for (const Case& c : cases) {
        dlg.SetBlackLists(nullptr, nullptr, c.entry, nullptr);
        const HRESULT hr = c.get ? Get(c.name, c.level) : Set(c.name, c.level, L"500");
        EXPECT_EQ(hr == E_ACCESSDENIED, c.refused) << ToUtf8(c.entry) << " " << ToUtf8(c.name) << " 0x" << std::hex << hr;
    }
}

// The show's document holds every scene: with a scene's document on the get
// list a read of the show leaves it out, and with it on the put list a write of
// the show, or a command, that would replace or change it is refused; the
// other scene stays readable.
TEST_F(ControlSurface, TheShowsDocumentLeavesOutAndLeavesAloneAListedScene)
{
    ASSERT_EQ(Set(L"scenename:0", 255, L"open scene"), S_OK);
    ASSERT_EQ(Set(L"scenename:1", 255, L"kept scene"), S_OK);
    CString kept;
    FormatGuid(kept, Scene(1)->m_id);
    const auto show = [&](UINT level) {
        CString value;
        EXPECT_EQ(dlg.AccessProperty(L"sceneconfig", value, 1, level), S_OK);
        return value;
    };
    const CString whole = show(10);
    EXPECT_NE(whole.Find(L"kept scene"), -1);
    for (const CString& entry : {CString(L"sceneconfig:1"), CString(L"sceneconfign:+1"), L"sceneconfig:" + kept}) {
        SCOPED_TRACE(ToUtf8(entry));
        dlg.SetBlackLists(entry, nullptr, nullptr, nullptr);
        for (const UINT level : {10u, 255u}) {
            const CString read = show(level);
            EXPECT_NE(read.Find(L"open scene"), -1);
            EXPECT_EQ(read.Find(L"kept scene"), -1);
            EXPECT_EQ(read.Find(kept), -1);
        }
    }

    CString renamed(whole);
    renamed.Replace(L"kept scene", L"replaced");
    dlg.SetBlackLists(nullptr, L"sceneconfig:1", nullptr, nullptr);
    CString written(renamed);
    EXPECT_EQ(dlg.AccessProperty(L"sceneconfig", written, 0, 20), E_ACCESSDENIED);
    // The commands that would replace, delete, move or change it leave it too.
    const std::pair<const wchar_t*, CString> commands[] = {
        {L"loadpresets", renamed}, {L"newpresets", L""}, {L"deletepreset", L"1"},
        {L"swappresets", L"0,1"},  {L"s:1|scenepresetcopybyidx", L"1,0"},
    };
    for (const auto& [command, text] : commands)
        EXPECT_EQ(dlg.Call(command, text, 255), E_ACCESSDENIED) << ToUtf8(command);
    EXPECT_EQ(Scene(1)->m_name, L"kept scene");
    dlg.SetBlackLists(nullptr, nullptr, nullptr, nullptr);
    written = renamed;
    EXPECT_EQ(dlg.AccessProperty(L"sceneconfig", written, 0, 20), S_OK);
    EXPECT_EQ(Scene(1)->m_name, L"replaced");
}

// A picture of a scene that shows a capture of the screen (in it or in a group
// inside it) holds pixels from outside any page's window: full access only.
TEST_F(ControlSurface, APictureOfASceneThatShowsAScreenIsFullAccessOnly)
{
    ASSERT_EQ(dlg.Call(L"s:1|addscreen", L"<screen left=\"0\" top=\"0\" width=\"64\" height=\"64\"/>", 10), S_OK);
    for (const wchar_t* name : {L"sceneshot:1:16,16", L"scenethumbnail:1"}) {
        SCOPED_TRACE(ToUtf8(name));
        EXPECT_EQ(Get(name, 10), E_ACCESSDENIED);
        EXPECT_EQ(Get(name, 20), E_ACCESSDENIED);
        EXPECT_NE(Get(name, 255), E_ACCESSDENIED);
    }
    EXPECT_NE(Get(L"sceneshot:0:16,16", 10), E_ACCESSDENIED);
    EXPECT_NE(Get(L"scenethumbnail:0", 10), E_ACCESSDENIED);
}

TEST_F(ControlSurface, FunctionBlackListRefusesACommandWithOrWithoutArguments)
{
    struct Case {
        const wchar_t* entries;
        const wchar_t* command;
        HRESULT result;
    };
    const Case cases[] = {
        {L"AddCamera", L"addcamera:0", E_ACCESSDENIED},
        {L"addcamera:", L"addcamera", E_ACCESSDENIED},
        {L"addcamera", L"v:1|AddCamera", E_ACCESSDENIED},
        {L"addcamera:1", L"addcamera:0", S_OK},  // an entry with its own argument
        {L"addcamera:1", L"addcamera:1", E_ACCESSDENIED},
        {L"newpresets", L"newpresets", E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        dlg.SetBlackLists(nullptr, nullptr, nullptr, c.entries);
        EXPECT_EQ(dlg.Call(c.command, nullptr, 255), c.result) << c.entries << " " << c.command;
    }
}

TEST_F(ControlSurface, ModifiersChooseTheSceneAndDescribeTheItem)
{
    dlg.m_settings.m_renderWidth = 1280;
    dlg.m_settings.m_renderHeight = 720;
    const wchar_t* path = L"C:\\media\\clip.mp4";
    const GUID chosen = {0x1234, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const wchar_t* command;
        HRESULT result;
        int scene;                      // where the item lands
        std::vector<float> rect;        // empty: not checked
    };
    const Case cases[] = {
        {L"v:1|addfile", S_OK, 1, {}},
        {L"v:5|addfile", E_INVALIDARG, -1, {}},
        {L"V:1|addfile", E_NOTIMPL, -1, {}},  // modifiers are case-sensitive
        {L"p:0,0,0.5,0.5|addfile", S_OK, 0, {0, 0, 0.5f, 0.5f}},
        {L"p:0,0,0.5|addfile", E_INVALIDARG, -1, {}},
        {L"pabs:0,0,640,360|v:1|AddFile", S_OK, 1, {0, 0, 0.5f, 0.5f}},
        {L"tr:x|s:1|addfile", S_OK, 1, {}},
    };
    for (const Case& c : cases) {
        const size_t before[2] = {Scene(0)->m_items.size(), Scene(1)->m_items.size()};
        EXPECT_EQ(dlg.Call(c.command, path, 10), c.result) << c.command;
        for (int scene = 0; scene < 2; ++scene)
            EXPECT_EQ(Scene(scene)->m_items.size(), before[scene] + (scene == c.scene ? 1 : 0)) << c.command;
        if (!c.rect.empty()) {
            const float* shown = Scene(c.scene)->m_items.back()->m_position;
            EXPECT_EQ(std::vector<float>(shown, shown + 4), c.rect) << c.command;
        }
    }
    // A view and GUID after the word override "v:" and "id:"; "e:" is the event text.
    FirstTexts();
    ASSERT_EQ(dlg.Call(L"v:0|id:{00000000-0000-0000-0000-0000000000AA}|e:drop|addfile:1:{00001234-0000-0000-0102-030405060708}",
                       path, 10),
              S_OK);
    ComPtr<CVideoItem> item;
    ASSERT_TRUE(Scene(1)->FindItemByGuid(item, chosen, false));
    EXPECT_EQ(FirstTexts(), std::vector<CString>{L"drop"});
    // Without "e:" the event text is the whole command as given.
    ASSERT_EQ(dlg.Call(L"z:0|AddFile", path, 10), S_OK);
    EXPECT_EQ(FirstTexts(), std::vector<CString>{L"z:0|AddFile"});
}

TEST_F(ControlSurface, CommandLevelsAndFailuresOfTheOperations)
{
    const wchar_t* item = L"<item><src type=\"1\" item=\"C:\\media\\a.mp4\"/></item>";
    EXPECT_EQ(dlg.Call(L"addcollection", item, 9), E_ACCESSDENIED);
    EXPECT_EQ(dlg.Call(L"addcollection", L"C:\\media\\none.mp4\r\n", 10), E_FAIL);  // no file: nothing added
    EXPECT_EQ(dlg.Call(L"additem", item, 9), E_ACCESSDENIED);
    EXPECT_EQ(dlg.Call(L"additem", nullptr, 10), E_INVALIDARG);
    EXPECT_EQ(dlg.Call(L"additem:0", item, 10), E_NOTIMPL);  // an exact command takes no arguments
    EXPECT_EQ(dlg.Call(nullptr, nullptr, 255), E_POINTER);
    EXPECT_EQ(dlg.Call(L"nothing", nullptr, 255), E_NOTIMPL);

    // Failures of the operations are the commands' answers.
    EXPECT_EQ(dlg.Call(L"loadpresets", nullptr, 20), E_POINTER);
    EXPECT_TRUE(FAILED(dlg.Call(L"loadpresets", L"<nothing/>", 20)));
    EXPECT_TRUE(FAILED(dlg.Call(L"savepresets", L"Z:\\no\\such\\folder\\p.xml", 20)));
    // A presentation the user marked read-only is refused as Windows refuses it, and kept.
    ScratchFolder folder;
    const CString readOnly = folder.File(L"kept.MPres");
    WriteFileBytes(readOnly, "<configuration/>");
    ASSERT_TRUE(SetFileAttributesW(readOnly, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(dlg.Call(L"savepresets", readOnly, 255), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFileBytes(readOnly), "<configuration/>");
    SetFileAttributesW(readOnly, FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(dlg.Call(L"id:{00000000-0000-0000-0000-0000000000BB}|addfile", L"C:\\media\\b.mp4", 10), S_OK);
    EXPECT_EQ(dlg.Call(L"id:{00000000-0000-0000-0000-0000000000BB}|addfile", L"C:\\media\\b.mp4", 10), E_INVALIDARG);
    EXPECT_EQ(dlg.Call(L"scenepresetcopy", L"0,1", 10), E_INVALIDARG);  // needs "s:" or "v:"
    EXPECT_EQ(dlg.Call(L"flushcapture", nullptr, 255), S_FALSE);
    EXPECT_EQ(dlg.Call(L"removesrc", L"7", 10), E_INVALIDARG);
    EXPECT_EQ(dlg.Call(L"newpresets", nullptr, 10), E_ACCESSDENIED);
    EXPECT_EQ(dlg.Call(L"tr:x|newpresets", nullptr, 20), S_OK);
}

// "startedititem" and "stopedititem" change the clients' current item before
// they return, not through the queue.
TEST_F(ControlSurface, EditItemCommandsSetTheClientsItemAtOnce)
{
    const wchar_t* id = L"{00000000-0000-0000-0000-0000000000CC}";
    const ComPtr<CVideoItem> added = AddFile(id);
    ASSERT_TRUE(added);

    EXPECT_EQ(dlg.Call(L"startedititem:0", id, 254), E_ACCESSDENIED);
    ASSERT_EQ(dlg.Call(L"startedititem:0", id, 255), S_OK);
    EXPECT_EQ(ClientsItem(), added.Get());
    ASSERT_EQ(dlg.Call(L"stopedititem", nullptr, 255), S_OK);
    EXPECT_EQ(ClientsItem(), nullptr);
    EXPECT_TRUE(FirstTexts().empty());
    EXPECT_EQ(ClientsItem(), nullptr);  // nothing was queued to set it again
}

// An item added just before the client chooses one is told to the client
// later, from the queue, with its item current while it is told: the
// client's choice is current again afterwards, not taken away.
TEST_F(ControlSurface, QueuedItemEventsLeaveTheClientsChosenItemCurrent)
{
    const wchar_t* first = L"{00000000-0000-0000-0000-0000000000C1}";
    const ComPtr<CVideoItem> chosen = AddFile(first);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(dlg.Call(L"addfile", L"C:\\media\\d.mp4", 10), S_OK);  // told later
    ASSERT_EQ(dlg.Call(L"startedititem:0", first, 255), S_OK);
    EXPECT_EQ(ClientsItem(), chosen.Get());
    CVideoItem* duringEvent = nullptr;
    sink->onInvoke = [&] { duringEvent = ClientsItem(); };
    EXPECT_FALSE(FirstTexts().empty());
    EXPECT_EQ(duringEvent, Scene(0)->m_items.back().Get());  // the added item, while it is told
    EXPECT_EQ(ClientsItem(), chosen.Get());
    sink->onInvoke = nullptr;

    // After "stopedititem" the events leave none current.
    ASSERT_EQ(dlg.Call(L"stopedititem", nullptr, 255), S_OK);
    ASSERT_EQ(dlg.Call(L"addfile", L"C:\\media\\e.mp4", 10), S_OK);
    FirstTexts();
    EXPECT_EQ(ClientsItem(), nullptr);
}

TEST_F(ControlSurface, AddCollectionNeedsTheContentLevel)
{
    const wchar_t* item = L"<item><src type=\"1\" item=\"C:\\media\\a.mp4\"/></item>";
    const size_t before = Scene(0)->m_items.size();
    EXPECT_EQ(dlg.Call(L"addcollection", item, 9), E_ACCESSDENIED);
    EXPECT_EQ(Scene(0)->m_items.size(), before);
    EXPECT_EQ(dlg.Call(L"addcollection", item, 10), S_OK);
    EXPECT_EQ(Scene(0)->m_items.size(), before + 1);
}

TEST_F(ControlSurface, NewDialogCarriesTheCallersLevel)
{
    // Without its window the dialog keeps the event for the next wake-up.
    EXPECT_EQ(dlg.Call(L"newautodialog:1", L"page.html", 10), E_FAIL);
    const ComPtr<CUIEvent> queued = dlg.PopEvent();
    ASSERT_TRUE(queued);
    EXPECT_FALSE(dlg.PopEvent());
    const auto& event = static_cast<const CCorvixMavrenDlgUIEvent&>(*queued.Get());
    EXPECT_EQ(event.m_kind, CCorvixMavrenDlgUIEvent::kOpenItemDialog);
    EXPECT_EQ(event.m_level, 10u);
    EXPECT_EQ(event.m_auto, 1);
    EXPECT_EQ(event.m_viewId, 1);
    EXPECT_EQ(event.m_text, L"page.html");
    EXPECT_EQ(dlg.Call(L"newdialog:2", L"page.html", 10), E_INVALIDARG);
    EXPECT_EQ(dlg.Call(L"newdialog", L"page.html", 9), E_ACCESSDENIED);
}

TEST_F(ControlSurface, DeletingTheLastSceneLeavesANewOne)
{
    const GUID first = Scene(0)->m_id;
    for (const wchar_t* index : {L"3", L"2", L"1", L"0"}) EXPECT_EQ(dlg.Call(L"deletepreset", index, 20), S_OK) << index;
    ASSERT_EQ(dlg.m_scenes.m_scenes.size(), 1u);
    EXPECT_FALSE(IsEqualGUID(Scene(0)->m_id, first));
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.index, 0);
    EXPECT_EQ(dlg.m_views[0]->m_currentScene.Get(), Scene(0));
    EXPECT_EQ(dlg.Call(L"deletepreset", nullptr, 20), E_POINTER);
}

// Both scene keys of every view follow a deleted scene; a view that showed it
// loads its scene again, and whoever embeds the window hears of the change
// unless its notification options hold it back.
TEST_F(ControlSurface, DeletingASceneMovesTheViewsKeysAndReloadsTheViewThatShowedIt)
{
    static int told;  // outlives the test: the window tells it until it goes
    told = 0;
    dlg.SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    CVideoPlaceConfig* third = Scene(2);
    ShowScene(0, 2);
    ShowScene(1, 1);
    dlg.m_views[1]->m_splitScene = SceneKey(3, CString());

    ASSERT_EQ(dlg.Call(L"deletepreset", L"1", 20), S_OK);
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.index, 1);
    EXPECT_EQ(dlg.m_views[0]->m_currentScene.Get(), third);
    EXPECT_EQ(dlg.m_views[1]->m_splitScene.index, 2);
    // Its key now repeats the first view's: it shows an empty scene.
    EXPECT_EQ(dlg.m_views[1]->m_sceneKey.index, SceneKey::kNone);
    ASSERT_TRUE(dlg.m_views[1]->m_currentScene);
    EXPECT_TRUE(dlg.m_views[1]->m_currentScene->m_blank);
    EXPECT_EQ(told, 1);

    ASSERT_EQ(dlg.Call(L"deletepreset", L"2", 20), S_OK);
    EXPECT_EQ(dlg.m_views[1]->m_splitScene.index, SceneKey::kNone);
    EXPECT_EQ(told, 2);
    dlg.m_notificationOptions = CCorvixMavrenDlg::kNotifyNoPresentationChange;
    ASSERT_EQ(dlg.Call(L"deletepreset", L"0", 20), S_OK);
    EXPECT_EQ(told, 2);
}

TEST_F(ControlSurface, DeletingASceneWaitsForTheSceneLock)
{
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    size_t countWhileHeld = 0;
    std::thread drawer([&] {
        ScopedLock hold(dlg.m_videoThread.m_sceneLock);
        SetEvent(held);
        Sleep(200);
        countWhileHeld = dlg.m_scenes.m_scenes.size();
    });
    WaitForSingleObject(held, INFINITE);
    EXPECT_EQ(dlg.Call(L"deletepreset", L"2", 20), S_OK);
    drawer.join();
    CloseHandle(held);
    EXPECT_EQ(countWhileHeld, 4u);
    EXPECT_EQ(dlg.m_scenes.m_scenes.size(), 3u);
}

TEST_F(ControlSurface, ShiftAndSwapMoveScenesAndTheViewsKeys)
{
    CVideoPlaceConfig* scenes[3] = {Scene(0), Scene(1), Scene(2)};
    // The split keys follow the scenes as the shown keys do.
    dlg.m_views[0]->m_splitScene = SceneKey(1, CString());
    dlg.m_views[1]->m_splitScene = SceneKey(0, CString());
    ASSERT_EQ(dlg.Call(L"shiftpresets", L"0,2", 20), S_OK);
    EXPECT_EQ(Scene(0), scenes[1]);
    EXPECT_EQ(Scene(1), scenes[2]);
    EXPECT_EQ(Scene(2), scenes[0]);
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.index, 2);  // it showed scene 0
    EXPECT_EQ(dlg.m_views[1]->m_sceneKey.index, 0);  // it showed scene 1
    EXPECT_EQ(dlg.m_views[0]->m_splitScene.index, 0);
    EXPECT_EQ(dlg.m_views[1]->m_splitScene.index, 2);

    ASSERT_EQ(dlg.Call(L"swappresets", L"0,2", 20), S_OK);
    EXPECT_EQ(Scene(0), scenes[0]);
    EXPECT_EQ(Scene(2), scenes[1]);
    EXPECT_EQ(dlg.m_views[0]->m_sceneKey.index, 0);
    EXPECT_EQ(dlg.m_views[1]->m_sceneKey.index, 2);
    EXPECT_EQ(dlg.m_views[0]->m_splitScene.index, 2);
    EXPECT_EQ(dlg.m_views[1]->m_splitScene.index, 0);

    EXPECT_EQ(dlg.Call(L"shiftpresets", L"0,9", 20), E_INVALIDARG);
    EXPECT_EQ(dlg.Call(L"swappresets", L"0", 20), E_INVALIDARG);
    // A scene moved onto itself would do nothing: refused, saying so.
    for (const wchar_t* command : {L"swappresets", L"shiftpresets"}) {
        EXPECT_EQ(dlg.Call(command, L"1,1", 20), E_INVALIDARG) << ToUtf8(command);
        EXPECT_NE(dlg.m_commandRefusal.Find(L"names scene 1 twice"), -1) << ToUtf8(dlg.m_commandRefusal);
    }
    EXPECT_EQ(Scene(0), scenes[0]);
    EXPECT_EQ(Scene(1), scenes[2]);
    EXPECT_EQ(dlg.Call(L"shiftpresets", L"0,1", 10), E_ACCESSDENIED);
}

// The words of why belong to the command that failed: a command run while
// another road holds words of its own (a client's command inside an event the
// window fires) leaves those as they were, and a command that fails with no
// words of its own carries none of an earlier one.
TEST_F(ControlSurface, RefusalWordsBelongToTheirCommand)
{
    dlg.m_refusal = L"the words of the road the command ran in";
    EXPECT_EQ(dlg.Call(L"loadpresets", L"<configuration><placement", 255), HRESULT(0x8007000D));
    EXPECT_NE(dlg.m_commandRefusal.Find(L"the text is not a presentation: "), -1) << ToUtf8(dlg.m_commandRefusal);
    EXPECT_EQ(dlg.m_refusal, CString(L"the words of the road the command ran in"));
    EXPECT_EQ(dlg.Call(L"v:5|addfile", L"C:\\media\\c.mp4", 255), E_INVALIDARG);
    EXPECT_TRUE(dlg.m_commandRefusal.IsEmpty()) << ToUtf8(dlg.m_commandRefusal);
}


// ---- Values of the wrong kind ----

// Texts that a row of the kind refuses: nothing of the kind, and a number past
// its range; none for a kind that takes every text.
std::vector<CString> TextsOfTheWrongKind(const ValueKind& kind)
{
    switch (kind.type) {
    case ValueType::kText:
        return {};
    case ValueType::kName:
    case ValueType::kFile:
    case ValueType::kScene:  // a text that names no scene is the row's own to refuse
        if (kind.empty) return {};
        return {L""};
    case ValueType::kNumber:
        if (kind.ranged) return {L"abc", FormatString(L"%I64d", kind.most + 1), FormatString(L"%I64d", kind.least - 1)};
        return {L"abc"};
    default:
        return {L"abc"};
    }
}

class WrongKinds : public ControlSurface {
protected:
    // The row refused the text in words that name it, and the show is as it was.
    void ExpectRefused(HRESULT hr, const CString& words, const wchar_t* row, const CString& text,
                       const CString& showBefore)
    {
        SCOPED_TRACE(ToUtf8(CString(row) + L" = \"" + text + L"\""));
        EXPECT_EQ(hr, E_INVALIDARG);
        EXPECT_NE(words.Find(CString(L"\"") + row + L"\" takes"), -1) << ToUtf8(words);
        EXPECT_EQ(dlg.PresentationXml(), showBefore);
    }
};

// Every row of the tables with a kind is walked, so a row added with one is too.
TEST_F(WrongKinds, EveryStudioRowRefusesAValueOfTheWrongKindInWordsAndChangesNothing)
{
    int walked = 0;
    for (const MainDlgPropertyRow& row : MainDlgPropertyRows()) {
        if (!row.set) continue;
        CString name(row.name);
        if (row.match == PropertyMatch::kPrefix) name += L"0";
        for (const CString& text : TextsOfTheWrongKind(row.value)) {
            const CString before = dlg.PresentationXml();
            const HRESULT hr = dlg.SetProperty(name, text, 255);
            ExpectRefused(hr, dlg.m_writeRefusal, row.name, text, before);
            ++walked;
        }
    }
    EXPECT_GT(walked, 0);
    for (const CommandRow& row : MainDlgCommandRows())
        for (const CString& text : TextsOfTheWrongKind(row.text)) {
            const CString before = dlg.PresentationXml();
            const HRESULT hr = dlg.Call(row.word, text, 255);
            ExpectRefused(hr, dlg.m_commandRefusal, row.word, text, before);
        }
}

TEST_F(WrongKinds, EveryItemAndSourceRowRefusesAValueOfTheWrongKindInWordsAndChangesNothing)
{
    const ComPtr<CVideoItem> item = AddFile(L"{00000000-0000-0000-0000-0000000000CC}");
    ASSERT_TRUE(item);
    int walked = 0;
    const auto walk = [&](const auto& rows) {
        for (const auto& row : rows) {
            // A replay output's own rows answer only on a replay output's source.
            if (!row.set || wcsncmp(row.name, L"Replay", 6) == 0) continue;
            for (const CString& text : TextsOfTheWrongKind(row.value)) {
                const CString before = dlg.PresentationXml();
                CString value(text), words;
                const HRESULT hr = item->PropertyCall(CString(kPropPrefix) + row.name, value, 0, 255, &words);
                ExpectRefused(hr, words, row.name, text, before);
                ++walked;
            }
        }
    };
    for (const ItemRows rows : {ItemIdentityRows(), ItemPlacementRows(), ItemLookRows(), ItemKeyRows(), ItemOverlayRows()})
        walk(rows);
    for (const SourceRows rows :
         {SourceContentRows(), SourceAudioRows(), SourceVideoRows(), SourceCaptureRows(), SourceReplayRows()})
        walk(rows);
    EXPECT_GT(walked, 0);
    // A value that begins as its kind is read as the row reads it.
    CString value(L"50%");
    ASSERT_EQ(item->PropertyCall(L"prop:alpha", value, 0, 255), S_OK);
    ASSERT_EQ(item->PropertyCall(L"prop:alpha", value, 1, 255), S_OK);
    EXPECT_EQ(value, CString(L"50"));
    // The words a row takes besides its kind pass its kind: "+" is a place up, not a wrong number.
    CString up(L"+");
    EXPECT_NE(item->PropertyCall(L"prop:zorder", up, 0, 255), E_INVALIDARG);
}

} // namespace
