// What a caller makes comes back: a show made through the control surface, at
// the levels pages (10), scene pages (20) and clients (255) call with, is the
// same show when a fresh studio reads it at its next start on the key and when
// a fresh studio loads the file "savepresets" wrote.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlacementXML.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kPage = 10, kScenes = 20, kFull = 255;

// Where two texts part, with a little of each around it.
std::string WhereTheyPart(const CString& expected, const CString& actual)
{
    int at = 0;
    while (at < expected.GetLength() && at < actual.GetLength() && expected[at] == actual[at]) ++at;
    const int from = at > 60 ? at - 60 : 0;
    return "at " + std::to_string(at) + ":\n  was  " + ToUtf8(expected.Mid(from, 160)) + "\n  came " +
           ToUtf8(actual.Mid(from, 160));
}

// A web page with an effect (the deepest elements an item holds) inside
// 'depth' groups in one another.
CString NestedGroups(int depth)
{
    CString xml = L"<item type=\"8\" item=\"http://127.0.0.1/deep.html\">"
                  L"<effects><effect id=\"blur\"><resource file=\"C:\\show\\mask.png\"/></effect></effects></item>";
    for (int level = 0; level < depth; ++level) xml = L"<item type=\"12\"><placement>" + xml + L"</placement></item>";
    return xml;
}

// The tests' tables call the helpers from lambdas: they are public.
class ShowRoundTrip : public StandinTest {
public:
    void TearDown() override
    {
        Close();
        StandinTest::TearDown();
    }

    // A studio started on the test's key (or on none), as the program starts.
    CCorvixMavrenDlg& Start(uint32_t flags = 9)
    {
        Close();
        HRESULT result = E_FAIL;
        m_studio = std::make_unique<CCorvixMavrenDlg>(nullptr, m_registry.Path(), flags, TestChannel(L"roundtrip"),
                                                      &result);
        EXPECT_EQ(result, S_OK);
        EXPECT_TRUE(m_studio->Create(CCorvixMavrenDlg::kTemplateId));
        return *m_studio;
    }
    // The studio ends; as it goes it keeps its show for the next start.
    void Close()
    {
        if (m_studio && m_studio->m_hWnd) m_studio->DestroyWindow();
        m_studio.reset();
    }
    CCorvixMavrenDlg& Studio() { return *m_studio; }
    // The next media file connects: its graph has a video stream.
    static void PlayMediaFile() { ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1")), S_OK); }

    // A start on the key with a new show of four empty scenes, whatever the last case kept.
    CCorvixMavrenDlg& StartAfresh()
    {
        Start();
        EXPECT_EQ(Studio().Call(L"newpresets", L"", kFull), S_OK);
        return Studio();
    }

    // The whole show as a client reads it, but for whether each media file was
    // playing: a fresh start's stand-in graphs play only what a test scripts.
    CString Show()
    {
        CString show;
        EXPECT_EQ(Studio().AccessProperty(L"sceneconfig", show, 1, kFull), S_OK);
        for (int at = show.Find(L" LastRunState=\""); at >= 0; at = show.Find(L" LastRunState=\"", at)) {
            const int end = show.Find(L'"', at + 15);
            show = show.Left(at) + show.Mid(end + 1);
        }
        return show;
    }

    // An item as automation names it: "videoitem:{id}", or view and position "videoitem:0:2".
    ComPtr<CVideoItem> Item(const CString& path)
    {
        ComPtr<CVideoItem> item;
        Studio().ResolveItemPath(path, item);
        return item;
    }
    ComPtr<CVideoItem> ItemAt(int position) { return Item(FormatString(L"videoitem:0:%d", position)); }
    CString Get(const ComPtr<CVideoItem>& item, const wchar_t* name, int level = kFull)
    {
        CString value;
        EXPECT_TRUE(item) << ToUtf8(name);
        if (item) {
            EXPECT_EQ(item->PropertyCall(name, value, 1, level), S_OK) << ToUtf8(name);
        }
        return value;
    }
    HRESULT Set(const ComPtr<CVideoItem>& item, const wchar_t* name, const CString& value, int level)
    {
        CString written = value;
        return item ? item->PropertyCall(name, written, 0, level) : E_INVALIDARG;
    }
    HRESULT SetProperty(const wchar_t* name, const CString& value, UINT level)
    {
        CString written = value;
        return Studio().AccessProperty(name, written, 0, level);
    }

    struct Kept {
        CString live;       // the running studio's
        CString nextStart;  // read by the next start on the key
        CString fromFile;   // loaded from the file "savepresets" wrote
    };
    // Keeps the running show both ways and reads each in a fresh studio; the
    // studio of the next start is the one running afterwards.
    Kept KeepAndReadBack()
    {
        Kept kept;
        kept.live = Show();
        const CString file = m_scratch.File(L"show.MPres");
        EXPECT_EQ(Studio().Call(L"savepresets", file, kScenes), S_OK);
        Start(9 | CCorvixMavrenDlg::kFlagNoRegistry);
        // A client loads it: a file a page loads marks its items as a page's.
        EXPECT_EQ(Studio().Call(L"loadpresets", file, kFull), S_OK);
        kept.fromFile = Show();
        Close();
        // The first studio is gone by now, and kept its show on the key as it went.
        Start();
        EXPECT_TRUE(Studio().m_startup.notices.empty()) << ToUtf8(Studio().m_startup.notices.front());
        kept.nextStart = Show();
        return kept;
    }
    static void ExpectTheSameShow(const Kept& kept)
    {
        EXPECT_TRUE(kept.nextStart == kept.live) << "at the next start, " << WhereTheyPart(kept.live, kept.nextStart);
        EXPECT_TRUE(kept.fromFile == kept.live) << "from the file, " << WhereTheyPart(kept.live, kept.fromFile);
    }

    TestRegistryKey m_registry{L"roundtrip"};
    ScratchFolder m_scratch;
    std::unique_ptr<CCorvixMavrenDlg> m_studio;
};

// A page's item XML with a group (a duplicate of the user's group, or a group it
// writes with the ids of the user's item and source) gets new ids inside it, as
// the group itself does: the user's item keeps its id and its address.
TEST_F(ShowRoundTrip, ItemsInsideAPagesGroupTakeIdsOfTheirOwn)
{
    const std::function<CString(ShowRoundTrip&, const CString&, const CString&)> pageGroups[] = {
        [](ShowRoundTrip& t, const CString&, const CString&) { return t.Get(t.ItemAt(0), L"config", kPage); },
        [](ShowRoundTrip&, const CString& itemId, const CString& sourceId) {
            return FormatString(L"<item type=\"12\"><placement><item type=\"8\" item=\"http://127.0.0.1/page.html\" "
                                L"id=\"%s\" srcid=\"%s\"/></placement></item>",
                                itemId, sourceId);
        },
    };
    for (const auto& pageGroup : pageGroups) {
        StartAfresh();
        ASSERT_EQ(SetProperty(L"scene", L"1", kFull), S_OK);  // the user's group is in the second scene
        ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/intro.html", kFull), S_OK);
        const CString userItem = Get(ItemAt(0), L"prop:id");
        ASSERT_EQ(Studio().Call(L"addgroup", userItem, kFull), S_OK);
        const CString sourceId = Get(Item(L"videoitem:" + userItem), L"prop:srcid");
        const CString xml = pageGroup(*this, userItem, sourceId);
        ASSERT_EQ(SetProperty(L"scene", L"0", kFull), S_OK);  // the page's goes into the first, walked first
        ASSERT_EQ(Studio().Call(L"addcollection", xml, kPage), S_OK) << ToUtf8(xml);

        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        const ComPtr<CVideoItem> user = Item(L"videoitem:" + userItem);
        ASSERT_TRUE(user) << "the user's item keeps its id";
        EXPECT_EQ(Get(user, L"prop:item").Find(L"http://127.0.0.1/intro.html"), 0);
        EXPECT_EQ(Get(user, L"prop:srcid"), sourceId);
        Close();
    }
}

// A scene page's document that repeats the id of the user's item leaves the
// user's item as it is: the repeated id is made new as the scene is given. A
// source inside a group that names the user's source with another address
// leaves it as it is, as one outside a group does: the document's item shows a
// source of its own, now and at the next start.
TEST_F(ShowRoundTrip, ASceneDocumentLeavesTheUsersItemsAsTheyAre)
{
    constexpr wchar_t kPageItem[] = L"<item type=\"8\" item=\"http://127.0.0.1/page.html\" %s=\"%s\"/>";
    const struct {
        const wchar_t* road;
        const wchar_t* attribute;  // the page's item gives the user's item id or source id
        bool inGroup;
    } documents[] = {
        {L"repeated item id", L"id", false},
        {L"repeated item id in a group", L"id", true},
        {L"user's source id in a group", L"srcid", true},
    };
    for (const auto& document : documents) {
        StartAfresh();
        ASSERT_EQ(SetProperty(L"scene", L"1", kFull), S_OK);  // the user's item is in the second scene
        ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/intro.html", kFull), S_OK);
        const CString userItem = Get(ItemAt(0), L"prop:id");
        const CString sourceId = Get(ItemAt(0), L"prop:srcid");
        CString xml = FormatString(kPageItem, document.attribute, document.attribute[0] == L'i' ? userItem : sourceId);
        if (document.inGroup) xml = L"<item type=\"12\"><placement>" + xml + L"</placement></item>";
        xml = L"<placement>" + xml + L"</placement>";
        ASSERT_EQ(SetProperty(L"sceneconfig:0", xml, kScenes), S_OK) << ToUtf8(xml);

        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        const ComPtr<CVideoItem> user = Item(L"videoitem:" + userItem);
        ASSERT_TRUE(user) << ToUtf8(document.road) << ": the user's item keeps its id";
        EXPECT_EQ(Get(user, L"prop:srcid"), sourceId) << ToUtf8(document.road);
        EXPECT_EQ(Get(user, L"prop:item").Find(L"http://127.0.0.1/intro.html"), 0) << ToUtf8(document.road);
        // The page's item in its group, naming the user's page with another address, shows a page of its own.
        const CString shown = L"srcid=\"" + sourceId + L"\"";
        EXPECT_EQ(kept.nextStart.Find(shown, kept.nextStart.Find(shown) + 1), -1) << ToUtf8(document.road);
        Close();
    }
}

// Groups in one another up to the depth a saved show holds are taken and come
// back; one more is refused at the call, with words, and nothing changes.
TEST_F(ShowRoundTrip, GroupsInOneAnotherAreTakenOnlyAsDeepAsAShowHolds)
{
    const int deepest = CVideoPlacementXML::kMaxGroupNesting;
    // The words reach the client that called, by a command or a property write.
    const struct {
        const wchar_t* road;
        std::function<HRESULT(ShowRoundTrip&, int)> give;
        CString CCorvixMavrenDlg::*words;  // where the studio keeps a refusal's words for its client
    } roads[] = {
        {L"addcollection",
         [](ShowRoundTrip& t, int depth) { return t.Studio().Call(L"addcollection", NestedGroups(depth), kPage); },
         &CCorvixMavrenDlg::m_commandRefusal},
        {L"sceneconfig:",
         [](ShowRoundTrip& t, int depth) {
             return t.Studio().SetProperty(
                 L"sceneconfig:0", L"<placement name=\"Deep\">" + NestedGroups(depth) + L"</placement>", kScenes);
         },
         &CCorvixMavrenDlg::m_writeRefusal},
    };
    for (const auto& road : roads) {
        StartAfresh();
        const CString before = Show();
        EXPECT_EQ(road.give(*this, deepest + 1), E_INVALIDARG) << ToUtf8(road.road);
        const CString& words = Studio().*road.words;
        EXPECT_NE(words.Find(L"in one another"), -1) << ToUtf8(road.road) << ": " << ToUtf8(words);
        EXPECT_EQ(Show(), before) << ToUtf8(road.road) << " changed the show";

        ASSERT_EQ(road.give(*this, deepest), S_OK) << ToUtf8(road.road);
        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        EXPECT_NE(kept.nextStart.Find(L"deep.html"), -1) << ToUtf8(road.road);
        Close();
    }
}

// The items of a group that a scene's document brought, also when the scene is
// given again, are found by every removal: the group's scene is listed as those
// of other groups are.
TEST_F(ShowRoundTrip, ItemsOfAGroupFromASceneDocumentCanBeRemoved)
{
    constexpr wchar_t kInner[] = L"{5CE0C0DE-0000-0000-0000-000000000124}";
    const struct {
        const wchar_t* road;
        std::function<HRESULT(ShowRoundTrip&)> remove;
    } removals[] = {
        {L"removesrc", [kInner](ShowRoundTrip& t) { return t.Studio().Call(L"removesrc", kInner, kPage); }},
        {L"remove", [kInner](ShowRoundTrip& t) { return t.Set(t.Item(CString(L"videoitem:") + kInner), L"remove", L"", kPage); }},
    };
    const CString grouped = FormatString(L"<placement name=\"Grouped\"><item type=\"12\"><placement>"
                                         L"<item type=\"8\" item=\"http://127.0.0.1/inner.html\" id=\"%s\"/>"
                                         L"</placement></item></placement>",
                                         kInner);
    for (const auto& removal : removals) {
        StartAfresh();
        // Given once, and again, to a scene no view shows: the second group takes the first one's place.
        ASSERT_EQ(SetProperty(L"sceneconfig:1", grouped, kScenes), S_OK);
        ASSERT_EQ(SetProperty(L"sceneconfig:1", grouped, kScenes), S_OK);
        EXPECT_EQ(removal.remove(*this), S_OK) << ToUtf8(removal.road);
        EXPECT_FALSE(Item(CString(L"videoitem:") + kInner)) << ToUtf8(removal.road) << " left the item";

        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        EXPECT_EQ(kept.nextStart.Find(L"inner.html"), -1) << ToUtf8(removal.road) << ": the item came back";
        Close();
    }
}

// An address changed in place takes the type that belongs to it, the one the
// next start reads from it.
TEST_F(ShowRoundTrip, AnAddressChangedInPlaceTakesItsOwnType)
{
    const struct {
        const wchar_t* added;
        const wchar_t* given;
        const wchar_t* type;
    } cases[] = {
        {L"http://127.0.0.1/page.html", L"C:\\show\\clip.mp4", L"1"},
        {L"C:\\show\\clip.mp4", L"http://127.0.0.1/page.html", L"8"},
    };
    for (const auto& c : cases) {
        StartAfresh();
        PlayMediaFile();
        ASSERT_EQ(Studio().Call(L"addurl", c.added, kPage), S_OK);
        ASSERT_EQ(Set(ItemAt(0), L"prop:item", c.given, kPage), S_OK) << ToUtf8(c.given);
        EXPECT_EQ(Get(ItemAt(0), L"prop:type"), c.type) << ToUtf8(c.given);

        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        EXPECT_EQ(Get(ItemAt(0), L"prop:type"), c.type) << ToUtf8(c.given) << " at the next start";
        Close();
    }
}

// A screen region given a name by a page keeps it in the scene the first view
// shows, where the next start looks at the region again.
TEST_F(ShowRoundTrip, AScreenRegionKeepsTheNameAPageGaveIt)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addscreen", L"<screen left=\"0\" top=\"0\" width=\"0\" height=\"0\"/>", kPage), S_OK);
    ASSERT_EQ(Get(ItemAt(0), L"prop:name"), L"Desktop region (0, 0) - 0 x 0");
    ASSERT_EQ(Set(ItemAt(0), L"prop:name", L"Slides", kPage), S_OK);

    const Kept kept = KeepAndReadBack();
    ExpectTheSameShow(kept);
    EXPECT_EQ(Get(ItemAt(0), L"prop:name"), L"Slides");
}

// A show of every kind of item, groups in groups, presets and hostile texts,
// made by calls at each level, comes back the same both ways.
TEST_F(ShowRoundTrip, AShowMadeAtEveryLevelComesBackTheSame)
{
    const CString hostile[] = {
        L"&amp;\"'<>|*:%s%n%x%d",
        L"\x1f\x08\xFFFE\xFFFF|\t\r\n",
        L"\xD800|\xDC00",
        CString(L'A', 70000),
    };
    Start();
    // A load with changes around it: what was made before it goes with the show it replaced.
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/before.html", kPage), S_OK);
    ASSERT_EQ(SetProperty(L"sceneconfig",
                          L"<configuration><placement name=\"Loaded\"><item type=\"4\" item=\"C:\\show\\loaded.png\"/>"
                          L"</placement><placement/><placement/><placement/></configuration>",
                          kScenes),
              S_OK);
    // Pages add every kind of item to the first scene.
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/page.html?a=1&b=<2>", kPage), S_OK);
    PlayMediaFile();
    ASSERT_EQ(Studio().Call(L"addurl", L"C:\\show\\clip.mp4", kPage), S_OK);
    ASSERT_EQ(Studio().Call(L"addscreen", L"<screen left=\"10\" top=\"20\" width=\"640\" height=\"360\"/>", kPage), S_OK);
    ASSERT_EQ(Studio().Call(L"addcollection",
                            L"<item type=\"4\" item=\"C:\\show\\logo.png\"/>"
                            L"<item type=\"6\" item=\"C:\\show\\anim.swf\"/>"
                            L"<item type=\"9\" item=\"C:\\show\\model.3ds\"/>"
                            L"<item type=\"10\" item=\"C:\\show\\deck.pptx\"/>"
                            L"<item type=\"11\" item=\"1\"/>"
                            L"<item type=\"2\" item=\"@device:pnp:\\\\?\\usb#roundtrip\"/>"
                            L"<item type=\"1\" item=\"C:\\show\\a.mp4*C:\\show\\b.mp4\"/>"
                            L"<item type=\"12\"><placement><item type=\"8\" item=\"&lt;b&gt;inline&lt;/b&gt;\"/>"
                            L"<item type=\"12\"><placement><item type=\"4\" item=\"C:\\show\\inner.png\"/>"
                            L"</placement></item></placement></item>",
                            kPage),
              S_OK);
    // A page groups two items, and names and places items with hostile texts.
    const CString first = Get(ItemAt(0), L"prop:id"), second = Get(ItemAt(1), L"prop:id");
    ASSERT_EQ(Studio().Call(L"addgroup", first + L"," + second, kPage), S_OK);
    for (int position = 0; position < 4; ++position) {
        const CString& text = hostile[size_t(position)];
        EXPECT_EQ(Set(ItemAt(position), L"prop:name", text, kPage), S_OK);
        EXPECT_EQ(Set(ItemAt(position), L"prop:custom", text, kPage), S_OK);
    }
    EXPECT_EQ(Set(ItemAt(2), L"prop:pos", L"-1e30,nan,2147483648,0.5", kPage), S_OK);

    // A scene page gives the second scene its content, with a preset of its own.
    ASSERT_EQ(SetProperty(L"sceneconfig:1",
                          L"<placement name=\"&lt;Second&gt;\"><item type=\"8\" item=\"http://127.0.0.1/second.html\"/>"
                          L"<item type=\"12\"><placement><item type=\"12\"><placement>"
                          L"<item type=\"1\" item=\"C:\\show\\deep.mp4\"/></placement></item></placement></item>"
                          L"</placement>",
                          kScenes),
              S_OK);
    CString preset;
    ASSERT_EQ(Studio().AccessProperty(L"scenenewpreset:1", preset, 1, kScenes), S_OK);
    ASSERT_EQ(SetProperty(L"scenepreset:1", preset, kScenes), S_OK);
    ASSERT_EQ(SetProperty(L"scenetransitionid:1", hostile[0], kScenes), S_OK);
    ASSERT_EQ(SetProperty(L"scenepresettransitiontime:1", L"-2147483648", kScenes), S_OK);

    // A scene page gives the first scene's document to the fourth scene and to
    // a keyed scene (which the show does not keep): the first scene stays as it is.
    CString firstScene;
    ASSERT_EQ(Studio().AccessProperty(L"sceneconfig:0", firstScene, 1, kScenes), S_OK);
    ASSERT_EQ(SetProperty(L"sceneconfig:3", firstScene, kScenes), S_OK);
    ASSERT_EQ(SetProperty(L"sceneconfig:ikeyed", firstScene, kScenes), S_OK);
    // A page gives the group's own XML back twice.
    ComPtr<CVideoItem> group;
    for (int position = 0; !group && Item(FormatString(L"videoitem:0:%d", position)); ++position)
        if (Get(ItemAt(position), L"prop:type") == L"12") group = ItemAt(position);
    ASSERT_TRUE(group);
    const CString groupXml = Get(group, L"config", kPage);
    ASSERT_EQ(Studio().Call(L"addcollection", groupXml, kPage), S_OK);
    ASSERT_EQ(Studio().Call(L"addcollection", groupXml, kPage), S_OK);
    // Writes refused for their level, their depth or an id in use change nothing.
    const CString unrefused = Show();
    EXPECT_EQ(SetProperty(L"scenename:1", L"Refused", kScenes), E_ACCESSDENIED);
    EXPECT_EQ(SetProperty(L"sceneconfig:2",
                          L"<placement>" + NestedGroups(CVideoPlacementXML::kMaxGroupNesting + 1) + L"</placement>", kScenes),
              E_INVALIDARG);
    EXPECT_EQ(Set(ItemAt(0), L"prop:id", Get(ItemAt(1), L"prop:id"), kPage), E_INVALIDARG);
    EXPECT_TRUE(Show() == unrefused) << "a refused write changed the show";

    // A client names scenes and orders them.
    ASSERT_EQ(SetProperty(L"scenename:2", hostile[1], kFull), S_OK);
    ASSERT_EQ(SetProperty(L"scenename:3", hostile[3], kFull), S_OK);
    ASSERT_EQ(Studio().Call(L"swappresets", L"2,3", kFull), S_OK);
    ASSERT_EQ(Studio().Call(L"removesrc", L"0", kFull), S_OK);

    const Kept kept = KeepAndReadBack();
    ExpectTheSameShow(kept);
    EXPECT_EQ(kept.live.Find(L"before.html"), -1) << "the load kept what it replaced";
    EXPECT_NE(kept.nextStart.Find(L"name=\"Loaded\""), -1);
}

// A group given inside a group of its own source id (as item XML writes a
// group, given inside itself), or inside a group it holds, would hold itself:
// the inner one shows a group of its own, on every road that reads group XML,
// and the show comes back.
TEST_F(ShowRoundTrip, AGroupGivenInsideItselfShowsAGroupOfItsOwn)
{
    constexpr wchar_t kOuter[] = L"{5CE0C0DE-0000-0000-0000-0000000A0130}";
    constexpr wchar_t kMiddle[] = L"{5CE0C0DE-0000-0000-0000-0000000B0130}";
    const auto group = [](const wchar_t* sourceId, const CString& inside) {
        return FormatString(L"<item type=\"12\" srcid=\"%s\"><placement>%s</placement></item>", sourceId, inside);
    };
    const CString page = L"<item type=\"8\" item=\"http://127.0.0.1/inner.html\"/>";
    const CString groups[] = {
        group(kOuter, group(kOuter, page)),
        group(kOuter, group(kMiddle, group(kOuter, page))),
    };
    const struct {
        const wchar_t* road;
        std::function<HRESULT(ShowRoundTrip&, const CString&)> give;
        const wchar_t* readBack;  // the document that shows where the group went
        bool kept;                // whether the show keeps it: a keyed scene is not written
    } roads[] = {
        {L"sceneconfig:0",
         [](ShowRoundTrip& t, const CString& xml) { return t.SetProperty(L"sceneconfig:0", L"<placement>" + xml + L"</placement>", kScenes); },
         L"sceneconfig", true},
        {L"a keyed scene",
         [](ShowRoundTrip& t, const CString& xml) { return t.SetProperty(L"sceneconfig:ikeyed", L"<placement>" + xml + L"</placement>", kScenes); },
         L"sceneconfig:ikeyed", false},
        {L"sceneconfig",
         [](ShowRoundTrip& t, const CString& xml) {
             return t.SetProperty(L"sceneconfig", L"<configuration><placement>" + xml + L"</placement></configuration>", kScenes);
         },
         L"sceneconfig", true},
        {L"addcollection", [](ShowRoundTrip& t, const CString& xml) { return t.Studio().Call(L"addcollection", xml, kPage); },
         L"sceneconfig", true},
    };
    for (const auto& road : roads) {
        for (const CString& xml : groups) {
            StartAfresh();
            ASSERT_EQ(road.give(*this, xml), S_OK) << ToUtf8(road.road) << ": " << ToUtf8(xml);
            CString shown;
            ASSERT_EQ(Studio().AccessProperty(road.readBack, shown, 1, kFull), S_OK);
            EXPECT_NE(shown.Find(L"inner.html"), -1) << ToUtf8(road.road);
            const CString outer = CString(L"srcid=\"") + kOuter + L"\"";
            EXPECT_EQ(shown.Find(outer, shown.Find(outer) + 1), -1) << ToUtf8(road.road) << ": one group of the outer id";
            if (road.kept) ExpectTheSameShow(KeepAndReadBack());
            Close();
        }
    }
}

// A scene document given to another scene that names the user's page leaves
// the page as the user has it: the document's item shows a page of its own
// where it would give the page another address or size, or a second item (by
// which a page without a size of its own takes its first item's size).
TEST_F(ShowRoundTrip, ASceneDocumentLeavesTheUsersSourcesAsTheUserHasThem)
{
    const CString userPage = L"http://127.0.0.1/intro.html";
    const auto pageDocument = [](const CString& address, const wchar_t* size) {
        return [address, size](ShowRoundTrip&, const CString& sourceId) {
            return FormatString(L"<placement><item type=\"8\" item=\"%s\" srcid=\"%s\" %s/></placement>", address,
                                sourceId, size);
        };
    };
    const struct {
        const wchar_t* road;
        std::function<CString(ShowRoundTrip&, const CString&)> document;
    } documents[] = {
        {L"the scene's own document",
         [](ShowRoundTrip& t, const CString&) {
             CString xml;
             EXPECT_EQ(t.Studio().AccessProperty(L"sceneconfig:0", xml, 1, kScenes), S_OK);
             return xml;
         }},
        {L"another address", pageDocument(L"http://attacker.invalid/x.html", L"")},
        {L"a file's address", pageDocument(L"C:\\show\\clip.mp4", L"")},
        {L"another size", pageDocument(userPage, L"BrowserSizeX=\"640\" BrowserSizeY=\"360\"")},
    };
    for (const auto& document : documents) {
        StartAfresh();
        ASSERT_EQ(Studio().Call(L"addurl", userPage, kFull), S_OK);
        const CString userItem = Get(ItemAt(0), L"prop:id");
        const CString sourceId = Get(ItemAt(0), L"prop:srcid");
        const CString address = Get(ItemAt(0), L"prop:item");
        const CString size = Get(ItemAt(0), L"prop:BrowserSize");
        const auto expectTheUsersPage = [&](const char* when) {
            const ComPtr<CVideoItem> user = Item(L"videoitem:" + userItem);
            ASSERT_TRUE(user) << ToUtf8(document.road) << when;
            EXPECT_EQ(Get(user, L"prop:item"), address) << ToUtf8(document.road) << when;
            EXPECT_EQ(Get(user, L"prop:type"), L"8") << ToUtf8(document.road) << when;
            EXPECT_EQ(Get(user, L"prop:BrowserSize"), size) << ToUtf8(document.road) << when;
            EXPECT_EQ(Get(user, L"prop:srcid"), sourceId) << ToUtf8(document.road) << when;
        };
        const CString xml = document.document(*this, sourceId);
        ASSERT_EQ(SetProperty(L"sceneconfig:1", xml, kScenes), S_OK) << ToUtf8(xml);
        expectTheUsersPage(" live");
        ASSERT_EQ(SetProperty(L"scene", L"1", kFull), S_OK);
        EXPECT_NE(Get(ItemAt(0), L"prop:srcid"), sourceId) << ToUtf8(document.road);

        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        expectTheUsersPage(" at the next start");
        Close();
    }
}

// A scene given its own document keeps the page it shows running, though the
// user shows that page in another scene too: the document's item takes the
// place of one the page had, so the page is no more shown than it was.
TEST_F(ShowRoundTrip, ASceneGivenItsOwnDocumentKeepsAPageTheUserShowsElsewhere)
{
    StartAfresh();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/intro.html", kFull), S_OK);
    const CString sourceId = Get(ItemAt(0), L"prop:srcid");
    ASSERT_EQ(Studio().Call(L"s:1|link:1|addcollection", Get(ItemAt(0), L"config"), kFull), S_OK);
    ASSERT_EQ(SetProperty(L"scene", L"1", kFull), S_OK);
    const CString item = Get(ItemAt(0), L"prop:id");
    ASSERT_EQ(Get(ItemAt(0), L"prop:srcid"), sourceId) << "the second scene shows the user's page";
    CString xml;
    ASSERT_EQ(Studio().AccessProperty(L"sceneconfig:1", xml, 1, kScenes), S_OK);

    ASSERT_EQ(SetProperty(L"sceneconfig:1", xml, kScenes), S_OK);
    EXPECT_EQ(Get(Item(L"videoitem:" + item), L"prop:srcid"), sourceId);
    EXPECT_EQ(Get(ItemAt(0), L"prop:srcid"), sourceId);
}

// A scene's own page, which no other scene shows, given another address by the
// scene's document goes on running with it, and takes the type that belongs to
// the address, as the next start reads it.
TEST_F(ShowRoundTrip, ASceneDocumentThatMovesTheScenesOwnSourceGivesItTheTypeOfItsAddress)
{
    StartAfresh();
    PlayMediaFile();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/intro.html", kFull), S_OK);
    const CString sourceId = Get(ItemAt(0), L"prop:srcid");
    const CString xml =
        FormatString(L"<placement><item type=\"8\" item=\"C:\\show\\clip.mp4\" srcid=\"%s\"/></placement>", sourceId);
    ASSERT_EQ(SetProperty(L"sceneconfig:0", xml, kScenes), S_OK);
    EXPECT_EQ(Get(ItemAt(0), L"prop:type"), L"1");
    EXPECT_EQ(Get(ItemAt(0), L"prop:srcid"), sourceId);

    const Kept kept = KeepAndReadBack();
    ExpectTheSameShow(kept);
    EXPECT_EQ(Get(ItemAt(0), L"prop:type"), L"1") << "at the next start";
}

// ---- A scene document that reaches into the user's group ----

// A scene page's document whose item names the user's source inside a group
// of another scene, with a setting of its own, changes the grouped source: the
// next start and the saved file give the user's grouped item that setting.
TEST_F(ShowRoundTrip, ASceneDocumentReachingIntoAGroupChangesTheGroupedSourceForGood)
{
    StartAfresh();
    ASSERT_EQ(SetProperty(L"scene", L"1", kFull), S_OK);  // the user's group is in the second scene
    PlayMediaFile();
    ASSERT_EQ(Studio().Call(L"addurl", L"C:\\show\\grouped.mp4", kFull), S_OK);
    const CString userItem = Get(ItemAt(0), L"prop:id");
    const CString sourceId = Get(ItemAt(0), L"prop:srcid");
    const CString address = Get(ItemAt(0), L"prop:item");
    ASSERT_EQ(Studio().Call(L"addgroup", userItem, kFull), S_OK);
    ASSERT_EQ(SetProperty(L"scene", L"0", kFull), S_OK);
    // The document names the source as the user has it, but for its own setting.
    const CString xml = FormatString(L"<placement><item type=\"1\" item=\"%s\" srcid=\"%s\" "
                                     L"key_smartcamconfig=\"from-the-fourth\"/></placement>",
                                     address.GetString(), sourceId.GetString());
    ASSERT_EQ(SetProperty(L"sceneconfig:3", xml, kScenes), S_OK);
    EXPECT_EQ(Get(Item(L"videoitem:" + userItem), L"prop:key_smartcamconfig"), L"from-the-fourth") << "live";

    const Kept kept = KeepAndReadBack();
    ExpectTheSameShow(kept);
    EXPECT_EQ(Get(Item(L"videoitem:" + userItem), L"prop:key_smartcamconfig"), L"from-the-fourth")
        << "at the next start";
}

} // namespace

namespace {

// ---- What a caller sets on a source that several items show, and the type
// row, come back at the next start ----

// A page shown in two scenes keeps the size a page gives it through either of
// its items: every item shows it at that size, live and at the next start.
TEST_F(ShowRoundTrip, APageShownInTwoScenesKeepsTheSizeGivenThroughEitherItem)
{
    for (int through = 0; through < 2; ++through) {
        SCOPED_TRACE(through == 0 ? "through the first scene's item" : "through the second scene's item");
        StartAfresh();
        ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/intro.html", kFull), S_OK);
        const CString first = Get(ItemAt(0), L"prop:id");
        ASSERT_EQ(Studio().Call(L"s:1|link:1|addcollection", Get(ItemAt(0), L"config"), kFull), S_OK);
        ASSERT_EQ(SetProperty(L"scene", L"1", kFull), S_OK);
        const CString second = Get(ItemAt(0), L"prop:id");
        ASSERT_EQ(Get(ItemAt(0), L"prop:srcid"), Get(Item(L"videoitem:" + first), L"prop:srcid"));
        const CString items[] = {first, second};
        ASSERT_EQ(Set(Item(L"videoitem:" + items[through]), L"prop:BrowserSize", L"320,240", kPage), S_OK);
        for (const CString& item : items) EXPECT_EQ(Get(Item(L"videoitem:" + item), L"prop:BrowserSize"), L"320,240");

        const Kept kept = KeepAndReadBack();
        ExpectTheSameShow(kept);
        for (const CString& item : items)
            EXPECT_EQ(Get(Item(L"videoitem:" + item), L"prop:BrowserSize"), L"320,240") << "at the next start";
        Close();
    }
}

// The "type" row gives the source the type its path has: the type read live
// is the one the source is built as (a page runs in a browser) and the one
// the next start reads and builds.
TEST_F(ShowRoundTrip, TheTypeRowReadsTheSameTypeAtTheNextStart)
{
    const auto expectBuiltAs = [this](bool page, const char* when) {
        const ComPtr<CVideoItem> item = ItemAt(0);
        ASSERT_TRUE(item && item->GetSource()) << when;
        EXPECT_EQ(Get(item, L"prop:type"), page ? L"8" : L"1") << when;
        EXPECT_EQ(item->GetSource()->m_pageBrowser != nullptr, page) << when << ": built as another type";
    };
    const struct {
        const wchar_t* added;
        const wchar_t* given;
        bool page;
    } writes[] = {
        {L"C:\\show\\clip.mp4", L"1,http://127.0.0.1/live.mp4", true},
        {L"http://127.0.0.1/page.html", L"8,C:\\pages\\panel", false},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(ToUtf8(write.given));
        StartAfresh();
        PlayMediaFile();
        ASSERT_EQ(Studio().Call(L"addurl", write.added, kPage), S_OK);
        ASSERT_EQ(Set(ItemAt(0), L"prop:type", write.given, kPage), S_OK);
        expectBuiltAs(write.page, "live");

        ExpectTheSameShow(KeepAndReadBack());
        expectBuiltAs(write.page, "at the next start");
        Close();
    }
}

} // namespace
