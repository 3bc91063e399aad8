// The show a running studio keeps on its settings key: every road that changes
// scenes, items, presets or their rows reaches the key a moment after, a load
// too; a studio that never stops changing still reaches it; and the text kept
// scene by scene is, byte for byte, the whole show's.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/DuplicationCtx.h"
#include "common/FreedMemoryQuarantine.h"
#include "common/LogCapture.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "core/KRXMLParser.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "mainwindow/ShowChanges.h"
#include "mainwindow/ShowCheck.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlacementXML.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"
#include "platform/Variant.h"

namespace {

constexpr int kFull = 255;

// A page of a size of its own, which a second item does not resize.
CString SizedPage(const wchar_t* name)
{
    return FormatString(L"<item type=\"8\" item=\"http://127.0.0.1/%s.html\" BrowserSizeX=\"320\" BrowserSizeY=\"240\"/>",
                        name);
}

// Where two texts part, with a little of each around it.
std::string WhereTheyPart(const CString& expected, const CString& actual)
{
    int at = 0;
    while (at < expected.GetLength() && at < actual.GetLength() && expected[at] == actual[at]) ++at;
    const int from = at > 60 ? at - 60 : 0;
    return "at " + std::to_string(at) + ":\n  whole " + ToUtf8(expected.Mid(from, 160)) + "\n  kept  " +
           ToUtf8(actual.Mid(from, 160));
}

// The show's text made whole from the scenes in the platform's document, as a
// save to a file makes it.
CString WholeShow(CCorvixMavrenDlg& studio)
{
    CXMLSerializeContext context(0, int(studio.m_presentationFormat));
    EXPECT_EQ(context.NewDocument(), S_OK);
    EXPECT_EQ(studio.BuildPresentationDocument(context), S_OK);
    return context.GetDocumentXml();
}

class StoredShow : public StandinTest {
public:
    void TearDown() override
    {
        CCorvixMavrenDlg::s_menuPrompts = m_prompts;
        if (m_studio && m_studio->m_hWnd) m_studio->DestroyWindow();
        m_studio.reset();
        StandinTest::TearDown();
    }

    // A studio of its own window and key, started as the program starts it.
    CCorvixMavrenDlg& Start()
    {
        HRESULT result = E_FAIL;
        m_studio = std::make_unique<CCorvixMavrenDlg>(nullptr, m_registry.Path(), 9, TestChannel(L"storedshow"), &result);
        EXPECT_EQ(result, S_OK);
        EXPECT_TRUE(m_studio->Create(CCorvixMavrenDlg::kTemplateId));
        return *m_studio;
    }
    CCorvixMavrenDlg& Studio() { return *m_studio; }

    // "Placements" as the key holds it; empty when there is none.
    CString OnKey() const
    {
        DWORD bytes = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, m_registry.Path(), L"Placements", RRF_RT_REG_SZ, nullptr, nullptr, &bytes))
            return CString();
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
        if (RegGetValueW(HKEY_CURRENT_USER, m_registry.Path(), L"Placements", RRF_RT_REG_SZ, nullptr, text.data(),
                         &bytes))
            return CString();
        return text.data();
    }

    // Runs the thread's messages (of the timers only the idle moment's and the
    // check's that follows it, not the sweep's) until the condition holds;
    // 'between' runs at every round.
    template <class Condition>
    bool RunUntil(Condition condition, DWORD timeoutMs = 20000, const std::function<void()>& between = nullptr)
    {
        return WaitUntil(
            [&] {
                if (between) between();
                MSG message;
                while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                    if (message.message != WM_TIMER || message.wParam == CCorvixMavrenDlg::kPresentationSettledTimer ||
                        message.wParam == CCorvixMavrenDlg::kShowCheckTimer)
                        ::DispatchMessageW(&message);
                return condition();
            },
            timeoutMs);
    }
    // The key holds the show as it stands now.
    bool KeyHoldsTheShow()
    {
        return RunUntil([&] { return OnKey() == WholeShow(Studio()); });
    }

    ComPtr<CVideoItem> FirstItem(size_t scene = 0)
    {
        auto at = Studio().m_scenes.m_scenes.begin();
        std::advance(at, scene);
        return (*at)->m_items.empty() ? ComPtr<CVideoItem>() : (*at)->m_items.front();
    }
    HRESULT Set(const ComPtr<CVideoItem>& item, const wchar_t* name, const CString& value, int level = kFull)
    {
        CString written = value;
        return item ? item->PropertyCall(name, written, 0, level) : E_INVALIDARG;
    }
    HRESULT SetProperty(const wchar_t* name, const CString& value, int level = kFull)
    {
        CString written = value;
        return Studio().AccessProperty(name, written, 0, level);
    }
    CString GetProperty(const wchar_t* name)
    {
        CString value;
        EXPECT_EQ(Studio().AccessProperty(name, value, 1, kFull), S_OK) << ToUtf8(name);
        return value;
    }
    // The file the menu's File > Load presentation... picks.
    void PickFile(const CString& path)
    {
        static CString picked;
        picked = path;
        CCorvixMavrenDlg::s_menuPrompts.pickFile = [](HWND, bool, const wchar_t*, const wchar_t*, CString& chosen) {
            chosen = picked;
            return true;
        };
    }

    // Loads a show of 120 scenes (or 'scenes') of three pictures each, the
    // first of every scene showing one source.
    void LoadManyScenes(int scenes = 120)
    {
        CString xml = L"<configuration>";
        for (int scene = 0; scene < scenes; ++scene) {
            xml.AppendFormat(L"<placement name=\"Scene %d\">", scene);
            xml += L"<item type=\"8\" item=\"http://127.0.0.1/every-scene.html\" "
                   L"srcid=\"{13313313-0000-4000-8000-000000000001}\"/>";
            for (int item = 1; item < 3; ++item)
                xml.AppendFormat(L"<item type=\"8\" item=\"http://127.0.0.1/%d-%d.html\" pos_left=\"0.%d\"/>", scene, item,
                                 item);
            // Pictures enough that a slice makes a few scenes only.
            for (int item = 0; item < 6; ++item) xml += L"<item type=\"4\" item=\"C:\\pictures\\absent.png\"/>";
            xml += L"</placement>";
        }
        const CString file = m_scratch.File(L"many.MPres");
        CXMLSerializeContext document(1, 0);
        ASSERT_TRUE(document.Load(xml + L"</configuration>", false));
        ASSERT_EQ(document.Save(file), S_OK);
        ASSERT_EQ(Studio().Call(L"loadpresets", file, kFull), S_OK);
    }
    // The page of the item calls 'name' from its frame, as its browser's thread calls.
    static HRESULT PageCalls(const ComPtr<CVideoItem>& item, const wchar_t* name, std::vector<Variant> arguments)
    {
        CVideoSource* source = item ? item->GetSource() : nullptr;
        if (!source || !source->m_pageCallback) return E_UNEXPECTED;
        Variant result;
        return source->m_pageCallback->OnExternalCall(BStr(name), arguments.data(), LONG(arguments.size()), BStr(L"f1"),
                                                      0, &result);
    }
    // The studio ends and starts again on the key: the next start.
    void StartAgain()
    {
        Studio().DestroyWindow();
        m_studio.reset();
        Start();
    }

    // The scenes whose element is made and not due again.
    size_t ScenesMade()
    {
        size_t count = 0;
        for (const ComPtr<CVideoPlaceConfig>& scene : Studio().m_scenes.m_scenes)
            count += !scene->m_storedTextDue && scene->m_storedText;
        return count;
    }

    TestRegistryKey m_registry{L"storedshow"};
    ScratchFolder m_scratch;
    CCorvixMavrenDlg::MenuPrompts m_prompts = CCorvixMavrenDlg::s_menuPrompts;
    std::unique_ptr<CCorvixMavrenDlg> m_studio;
};

// Each road changes the show and nothing else tells the studio: a moment later
// the key holds the show as it stands, as a studio killed then would leave it.
TEST_F(StoredShow, EveryRoadThatChangesTheShowReachesTheKey)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/first.html", kFull), S_OK);
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/second.html", kFull), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    const CString loadedFile = m_scratch.File(L"loaded.MPres");
    {
        CXMLSerializeContext file(1, 0);
        ASSERT_TRUE(file.Load(L"<configuration><placement name=\"Loaded by a client\"/></configuration>", false));
        ASSERT_EQ(file.Save(loadedFile), S_OK);
    }
    const CString menuFile = m_scratch.File(L"menu.MPres");
    {
        CXMLSerializeContext file(1, 0);
        ASSERT_TRUE(file.Load(L"<configuration><placement name=\"Loaded from the menu\"/></configuration>", false));
        ASSERT_EQ(file.Save(menuFile), S_OK);
    }
    PickFile(menuFile);
    CString preset;
    const struct {
        const char* road;
        std::function<HRESULT()> change;
        const wchar_t* kept;  // a text the key then holds, or none
    } roads[] = {
        {"an item's prop:pos", [&] { return Set(FirstItem(), L"prop:pos", L"0.125,0.25,0.5,0.75"); }, nullptr},
        {"an item's prop:cname", [&] { return Set(FirstItem(), L"prop:cname", L"Named by its caller"); },
         L"Named by its caller"},
        {"an item's prop:alpha", [&] { return Set(FirstItem(), L"prop:alpha", L"77"); }, L"alpha=\"77\""},
        {"a settings save right after a change",
         [&] {
             const HRESULT moved = Set(FirstItem(), L"prop:pos", L"0.25,0.25,0.5,0.75");
             return FAILED(moved) ? moved : SetProperty(L"microphonevol", L"41");
         },
         nullptr},
        {"the item's remove", [&] { return Set(FirstItem(), L"remove", L""); }, nullptr},
        {"pastesrc",
         [&] {
             const HRESULT copied =
                 Studio().SetClipboardSourceText(L"<item type=\"8\" item=\"http://127.0.0.1/pasted.html\"/>");
             return FAILED(copied) ? copied : Studio().Call(L"pastesrc", nullptr, kFull);
         },
         L"pasted.html"},
        {"sceneid:", [&] { return SetProperty(L"sceneid:0", L"{13313313-0000-4000-8000-000000000133}"); },
         L"{13313313-0000-4000-8000-000000000133}"},
        {"scenenewpreset:",
         [&] {
             preset = GetProperty(L"scenenewpreset:0");
             return preset.IsEmpty() ? E_FAIL : S_OK;
         },
         nullptr},
        {"scenepreset:", [&] { return SetProperty(L"scenepreset:0", preset); }, nullptr},
        {"scenepresettransitiontime:", [&] { return SetProperty(L"scenepresettransitiontime:0", L"700"); },
         L"preset_trtime=\"700\""},
        {"scenetransitionid:", [&] { return SetProperty(L"scenetransitionid:0", L"fade"); }, L"trid=\"fade\""},
        {"scenetransitiontime:", [&] { return SetProperty(L"scenetransitiontime:0", L"900"); }, L"trtime=\"900\""},
        {"sceneremovepreset:", [&] { return SetProperty(L"sceneremovepreset:0", preset); }, nullptr},
        {"a page's second item, its scenes not shown, sizes it by its first",
         [&] {
             // The first item's scene is kept on the key before the second comes.
             CString config;
             const HRESULT added = Studio().Call(L"s:1|addurl", L"http://127.0.0.1/sized.html", kFull);
             if (FAILED(added) || !KeyHoldsTheShow() || FAILED(FirstItem(1)->PropertyCall(L"config", config, 1, kFull)))
                 return E_FAIL;
             return Studio().Call(L"s:2|link:1|addcollection", config, kFull);
         },
         L"BrowserSizeX=\"200\""},
        {"loadpresets", [&] { return Studio().Call(L"loadpresets", loadedFile, kFull); }, L"Loaded by a client"},
        {"newpresets", [&] { return Studio().Call(L"newpresets", L"", kFull); }, L"Scene 4"},
        {"File > Load presentation...",
         [&] {
             Studio().SendMessage(WM_COMMAND, MAKEWPARAM(32786, 0), 0);
             return S_OK;
         },
         L"Loaded from the menu"},
        {"File > New",
         [&] {
             Studio().SendMessage(WM_COMMAND, MAKEWPARAM(32788, 0), 0);
             return S_OK;
         },
         L"Scene 4"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const CString before = OnKey();
        ASSERT_EQ(road.change(), S_OK);
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
        EXPECT_NE(OnKey(), before);
        if (road.kept) {
            EXPECT_NE(OnKey().Find(road.kept), -1) << ToUtf8(OnKey());
        }
    }
}

// A caller that moves its item all the time never leaves the studio idle: the
// show reaches the key all the same, within a few seconds of the first change.
TEST_F(StoredShow, AStreamOfChangesReachesTheKeyWhileItGoesOn)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/moving.html", kFull), S_OK);
    const ComPtr<CVideoItem> item = FirstItem();
    int step = 0;
    const auto move = [&] {
        const float left = float(++step % 50) / 100.0f;
        ASSERT_EQ(Set(item, L"prop:pos", FormatString(L"%f,0.1,%f,0.6", left, left + 0.3f)), S_OK);
    };
    EXPECT_TRUE(RunUntil([&] { return OnKey().Find(L"moving.html") >= 0; }, 60000, move));
    const int reachedAfter = step;
    // And again while the stream goes on: the key keeps up.
    const CString first = OnKey();
    EXPECT_TRUE(RunUntil([&] { return OnKey() != first; }, 60000, move));
    EXPECT_GT(step, reachedAfter);
}

// A loaded show of many scenes is made a few scenes at a time, the window's
// messages running in between, by the idle moment and a settings save alike;
// the key then holds it whole.
TEST_F(StoredShow, AShowOfManyScenesIsMadeAFewScenesAtATime)
{
    Start();
    const struct {
        const char* road;
        std::function<void()> makeSome;
    } roads[] = {
        {"the idle moment", [&] { Studio().SendMessage(WM_TIMER, CCorvixMavrenDlg::kPresentationSettledTimer, 0); }},
        {"a settings save", [&] { ASSERT_EQ(SetProperty(L"microphonevol", L"40"), S_OK); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/before.html", kFull), S_OK);
        ASSERT_TRUE(KeyHoldsTheShow());
        ASSERT_NO_FATAL_FAILURE(LoadManyScenes());
        // Some of the scenes are made, and the text left due.
        ASSERT_NO_FATAL_FAILURE(road.makeSome());
        EXPECT_GT(ScenesMade(), 0u);
        EXPECT_LT(ScenesMade(), Studio().m_scenes.m_scenes.size());
        EXPECT_TRUE(Studio().m_showChanges.Pending());
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
        EXPECT_NE(OnKey().Find(L"119-2.html"), -1);
        EXPECT_EQ(OnKey().Find(L"before.html"), -1);
    }
}

// Whatever comes while a show is made a few scenes at a time, the text read,
// and the one the key gets, is the whole show's.
TEST_F(StoredShow, WhatComesBetweenTheScenesMadeAFewAtATimeIsInTheText)
{
    Start();
    const struct {
        const char* between;
        std::function<void()> change;
    } rows[] = {
        {"a scene made is changed", [&] { Set(FirstItem(0), L"prop:pos", L"0.5,0.5,0.9,0.9"); }},
        {"a scene not made yet is changed", [&] { Set(FirstItem(119), L"prop:pos", L"0.25,0.25,0.75,0.75"); }},
        {"the source every scene shows is changed", [&] { Set(FirstItem(60), L"prop:custom", L"shown everywhere"); }},
        {"a scene is added", [&] { SetProperty(L"scene", L"120"); }},
        {"a scene is removed", [&] { Studio().Call(L"deletepreset", L"3", kFull); }},
        {"presets are swapped", [&] { Studio().Call(L"swappresets", L"0,118", kFull); }},
        {"the format changes",
         [&] {
             SetProperty(L"experimental:presformat", L"1");
             SetProperty(L"scenename:0", L"In the compact format");
         }},
        {"the settings are saved", [&] { SetProperty(L"microphonevol", L"40"); }},
        {"the text is read", [&] { Studio().PresentationXml(); }},
        {"another show is loaded", [&] { Studio().Call(L"newpresets", L"", kFull); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.between);
        ASSERT_NO_FATAL_FAILURE(LoadManyScenes());
        Studio().SendMessage(WM_TIMER, CCorvixMavrenDlg::kPresentationSettledTimer, 0);
        ASSERT_LT(ScenesMade(), Studio().m_scenes.m_scenes.size());
        row.change();
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
        EXPECT_TRUE(Studio().PresentationXml() == WholeShow(Studio()))
            << WhereTheyPart(WholeShow(Studio()), Studio().PresentationXml());
    }
}

// A source shown in every scene of a big show, changed all the time: the
// scenes being made are changed again before the last is made, and the show
// reaches the key all the same.
TEST_F(StoredShow, AShowWhoseScenesKeepChangingWhileTheyAreMadeReachesTheKey)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/before.html", kFull), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    ASSERT_NO_FATAL_FAILURE(LoadManyScenes());
    const ComPtr<CVideoItem> shown = FirstItem();
    ASSERT_EQ(shown->GetSource(), FirstItem(119)->GetSource());
    int step = 0;
    const auto change = [&] { ASSERT_EQ(Set(shown, L"prop:custom", FormatString(L"change %d", ++step)), S_OK); };
    EXPECT_TRUE(RunUntil([&] { return OnKey().Find(L"119-2.html") >= 0; }, 60000, change));
    EXPECT_NE(OnKey().Find(L"change "), -1);
}

// A write of the show that failed (the settings key was deleted under the
// running studio) is not taken for sent: the next settings save, the show
// unchanged, writes it again.
TEST_F(StoredShow, AShowWriteThatFailedIsTriedAgainWithTheNextSave)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/first.html", kFull), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, m_registry.Path()), ERROR_SUCCESS);
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/unwritten.html", kFull), S_OK);
    const std::atomic<uint32_t>& failed = Studio().m_keyShare.failedShowWrites;
    ASSERT_TRUE(RunUntil([&] { return failed == 1; }));
    EXPECT_FALSE(Studio().m_showChanges.Pending());
    SetProperty(L"microphonevol", L"41");  // refused by the deleted key too
    EXPECT_TRUE(RunUntil([&] { return failed == 2; }));
}

// A started studio keeps the show the key held: before any change, its text,
// and the one a settings save leaves on the key, are that show's, not the
// default scenes' it showed while loading it.
TEST_F(StoredShow, AStartedStudioKeepsTheShowItRead)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/kept.html", kFull), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    Studio().DestroyWindow();
    m_studio.reset();
    const CString kept = OnKey();
    Start();
    EXPECT_TRUE(Studio().PresentationXml() == kept) << WhereTheyPart(kept, Studio().PresentationXml());
    ASSERT_EQ(SetProperty(L"microphonevol", L"40"), S_OK);
    EXPECT_TRUE(OnKey() == kept) << WhereTheyPart(kept, OnKey());
}

// The text's moment while changes come, its timer late or on time: a moment
// after the last change, never past the longest wait, and once there it is
// not set again (a timer set again on every change would never come).
TEST(StoredShowMoment, ChangesMoveItUpToTheLongestWaitOnly)
{
    constexpr ULONGLONG settle = ShowChanges::kSettleMs, longest = ShowChanges::kLongestWaitMs;
    struct Step {
        ULONGLONG at;
        bool moves;
        UINT delay;
    };
    const Step steps[] = {
        {0, true, UINT(settle)},
        {settle / 2, true, UINT(settle)},
        {longest - settle / 2, true, UINT(settle / 2)},
        {longest - 1, false, 0},
        // The timer is late: changes past the moment leave it set.
        {longest + 5, false, 0},
        {longest + 500, false, 0},
    };
    ShowChanges changes;
    for (const Step& step : steps) {
        changes.Add(ShowChange::OfSceneList(), step.at);
        UINT delay = 0;
        EXPECT_EQ(changes.MoveDue(step.at, delay), step.moves) << "at " << step.at;
        if (step.moves) {
            EXPECT_EQ(delay, step.delay) << "at " << step.at;
        }
    }
    // A timer late past a moment before the longest wait is set once more, at once.
    changes.Clear();
    UINT delay = 0;
    changes.Add(ShowChange::OfSceneList(), 0);
    ASSERT_TRUE(changes.MoveDue(0, delay));
    changes.Add(ShowChange::OfSceneList(), longest + 5);
    EXPECT_TRUE(changes.MoveDue(longest + 5, delay));
    EXPECT_EQ(delay, 0u);
    changes.Add(ShowChange::OfSceneList(), longest + 20);
    EXPECT_FALSE(changes.MoveDue(longest + 20, delay));
}

// Random changes over scenes, groups, presets and shared sources, with idle
// moments between them, the text read after each: the kept text, scene by
// scene, is the whole show's.
TEST_F(StoredShow, TheKeptTextIsTheWholeShowAfterRandomChanges)
{
    Start();
    for (int scene = 0; scene < 3; ++scene) {
        ASSERT_EQ(SetProperty(L"scene", FormatString(L"%d", scene)), S_OK);
        for (int index = 0; index < 3; ++index)
            ASSERT_EQ(Studio().Call(L"addurl", FormatString(L"http://127.0.0.1/s%d-%d.html", scene, index), kFull), S_OK);
    }
    // Scene 3 shows the first scene's first source; scene 1 holds a group.
    const CString shared = FormatString(L"<item type=\"8\" item=\"http://127.0.0.1/s0-0.html\" srcid=\"%s\"/>",
                                        [&] {
                                            CString id;
                                            FirstItem()->PropertyCall(L"prop:srcid", id, 1, kFull);
                                            return id;
                                        }().GetString());
    ASSERT_EQ(SetProperty(L"scene", L"3"), S_OK);
    ASSERT_EQ(Studio().Call(L"addcollection", shared, kFull), S_OK);
    ASSERT_EQ(SetProperty(L"scene", L"1"), S_OK);
    CString grouped;
    FirstItem(1)->PropertyCall(L"prop:id", grouped, 1, kFull);
    ASSERT_EQ(Studio().Call(L"addgroup", grouped, kFull), S_OK);
    ASSERT_EQ(Studio().PresentationXml(), WholeShow(Studio()));

    std::mt19937 random(133);
    const auto pick = [&](size_t count) { return size_t(random() % count); };
    // Any item of any scene, those inside groups too.
    const auto anyItem = [&] {
        std::vector<ComPtr<CVideoItem>> items;
        CVideoPlacementXML::WalkSceneTree(Studio().m_scenes.m_scenes, [&](CVideoPlaceConfig& scene) {
            for (const ComPtr<CVideoItem>& item : scene.m_items) items.push_back(item);
        });
        return items.empty() ? ComPtr<CVideoItem>() : items[pick(items.size())];
    };
    const std::function<void(int)> changes[] = {
        [&](int n) { Set(anyItem(), L"prop:pos", FormatString(L"0.%d,0.1,0.9,0.8", n % 9)); },
        [&](int n) { Set(anyItem(), L"prop:cname", FormatString(L"name %d", n)); },
        [&](int n) { Set(anyItem(), L"prop:alpha", FormatString(L"%d", n % 255)); },
        [&](int n) { Set(anyItem(), L"prop:volume", FormatString(L"%d", n % 100)); },
        [&](int n) { SetProperty(FormatString(L"scenename:%d", int(pick(4))), FormatString(L"Scene %d", n)); },
        [&](int) { SetProperty(L"scene", FormatString(L"%d", int(pick(4)))); },
        [&](int) { GetProperty(FormatString(L"scenenewpreset:%d", int(pick(4)))); },
        [&](int n) { SetProperty(FormatString(L"scenetransitiontime:%d", int(pick(4))), FormatString(L"%d", n)); },
        [&](int n) { Studio().Call(L"addurl", FormatString(L"http://127.0.0.1/added-%d.html", n), kFull); },
        [&](int) {
            if (const ComPtr<CVideoItem> item = anyItem()) Set(item, L"remove", L"");
        },
        [&](int) { Studio().Call(L"removesrc", L"0", kFull); },
        [&](int) { Studio().Call(L"swappresets", L"0,2", kFull); },
        // The idle moment comes between changes.
        [&](int) { Studio().SendMessage(WM_TIMER, CCorvixMavrenDlg::kPresentationSettledTimer, 0); },
    };
    for (int step = 0; step < 150; ++step) {
        const size_t change = pick(std::size(changes));
        changes[change](step);
        if (step == 75) {
            // The next text, made with the next change, is whole in the new format.
            ASSERT_EQ(SetProperty(L"experimental:presformat", L"1"), S_OK);
            ASSERT_EQ(SetProperty(L"scenename:0", L"In the compact format"), S_OK);
        }
        const CString whole = WholeShow(Studio());
        const CString kept = Studio().PresentationXml();
        ASSERT_TRUE(kept == whole) << "after change " << change << " at step " << step << ", " << WhereTheyPart(whole, kept);
    }
}

// A page sizes itself from its browser's thread, over and over, in a show of
// 60 scenes that show it, while the user edits items and the first scene's
// presets change with a transition the composition thread animates: the studio
// stays up (freed memory is kept and filled, so a record two threads reach
// faults at once), and once the page is done the key holds the show.
TEST_F(StoredShow, APageSizingItselfFromItsThreadBesideEditsAndATransitionKeepsTheStudioUp)
{
    FreedMemoryQuarantine quarantine;
    Start();
    ASSERT_NO_FATAL_FAILURE(LoadManyScenes(60));
    const ComPtr<CVideoItem> page = FirstItem();
    ASSERT_EQ(page->GetSource(), FirstItem(59)->GetSource());
    const auto size = [](int width) {
        return Variant(FormatString(L"<r><params width=\"%d\" height=\"240\"/></r>", width));
    };
    ASSERT_EQ(PageCalls(page, L"SetRenderParams", {size(320)}), S_OK);
    // Two presets of the first scene that place its second item apart.
    const ComPtr<CVideoItem> moved = Studio().m_scenes.m_scenes.front()->m_items.back();
    const CString first = GetProperty(L"scenenewpreset:0");
    ASSERT_EQ(Set(moved, L"prop:pos", L"0,0,0.2,0.2"), S_OK);
    const CString second = GetProperty(L"scenenewpreset:0");
    ASSERT_EQ(Set(moved, L"prop:pos", L"0.7,0.7,1,1"), S_OK);
    ASSERT_EQ(SetProperty(L"scenepresettransitiontime:0", L"300"), S_OK);

    std::atomic<bool> stop{false};
    std::thread browser([&] {
        for (int step = 0; !stop; ++step) PageCalls(page, L"SetRenderParams", {size(200 + step % 400)});
    });
    for (int round = 0; round < 2000; ++round) {
        Set(FirstItem(size_t(round % 60)), L"prop:pos", FormatString(L"0.%d,0.1,0.9,0.9", round % 9));
        if (round % 25 == 0) SetProperty(L"scenepreset:0", round % 50 ? first : second);
        // The idle moment walks and clears the record between the edits.
        if (round % 5 == 0) Studio().SendMessage(WM_TIMER, CCorvixMavrenDlg::kPresentationSettledTimer, 0);
        RunUntil([] { return true; });
    }
    stop = true;
    browser.join();
    EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
}

// Roads by which a page, a client or a scene document changes what the show
// stores, several in scenes no view shows: a moment later the key holds the
// show as it stands, with the change (as a studio killed then leaves it), and
// the next start reads the change back.
TEST_F(StoredShow, RoadsOfPagesClientsAndDocumentsReachTheKeyAndTheNextStart)
{
    Start();
    ASSERT_EQ(Studio().Call(L"addurl", L"http://127.0.0.1/own.html", kFull), S_OK);
    const ComPtr<CVideoItem> page = FirstItem();
    // The third scene shows a picture, the fourth another inside a group; the view shows the first.
    // The source of the scene's first item as a document names it: its id and its address.
    struct Named {
        CString id, address;
    };
    const auto sourceOf = [&](size_t scene) {
        Named named;
        EXPECT_EQ(FirstItem(scene)->PropertyCall(L"prop:srcid", named.id, 1, kFull), S_OK);
        EXPECT_EQ(FirstItem(scene)->PropertyCall(L"prop:item", named.address, 1, kFull), S_OK);
        return named;
    };
    ASSERT_EQ(SetProperty(L"scene", L"2"), S_OK);
    ASSERT_EQ(Studio().Call(L"addcollection", SizedPage(L"aside"), kFull), S_OK);
    const Named aside = sourceOf(2);
    ASSERT_EQ(SetProperty(L"scene", L"3"), S_OK);
    ASSERT_EQ(Studio().Call(L"addcollection", SizedPage(L"grouped"), kFull), S_OK);
    const Named grouped = sourceOf(3);
    CString groupedItem;
    ASSERT_EQ(FirstItem(3)->PropertyCall(L"prop:id", groupedItem, 1, kFull), S_OK);
    ASSERT_EQ(Studio().Call(L"addgroup", groupedItem, kFull), S_OK);
    ASSERT_EQ(SetProperty(L"scene", L"0"), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    // A scene document for the second scene whose picture names a running source, with a setting of its own.
    const auto document = [](const Named& source, const wchar_t* setting) {
        return FormatString(L"<placement><item type=\"8\" item=\"%s\" srcid=\"%s\" BrowserSizeX=\"320\" "
                            L"BrowserSizeY=\"240\" key_smartcamconfig=\"%s\"/></placement>",
                            source.address.GetString(), source.id.GetString(), setting);
    };
    const struct {
        const char* road;
        std::function<HRESULT()> change;
        const wchar_t* kept;  // a text the key, and the show of the next start, then hold
        bool atNextStart = true;
    } roads[] = {
        {"presproperty:", [&] { return SetProperty(L"presproperty:storedshow:colour", L"teal-138"); }, L"teal-138"},
        {"a page's SetLocalProperty on its own source",
         [&] {
             return PageCalls(page, L"SetLocalProperty", {Variant(L"prop:key_smartcamconfig"), Variant(L"by-the-page")});
         },
         L"by-the-page"},
        {"a page's SetParams",
         [&] {
             return PageCalls(page, L"SetParams",
                              {Variant(L"<params><BrowserCookiePath>C:\\cookies\\stored-138</BrowserCookiePath></params>")});
         },
         L"C:\\cookies\\stored-138"},
        {"a scene document joining a source shown in a scene no view shows",
         [&] { return SetProperty(L"sceneconfig:1", document(aside, L"from-a-document"), 20); },
         L"from-a-document"},
        {"a scene document reaching into a group",
         [&] { return SetProperty(L"sceneconfig:1", document(grouped, L"into-a-group"), 20); },
         L"into-a-group"},
        // Last, and on the key only: a camera no scene shows keeps its record
        // past neither a scene document nor the next start.
        {"prescam:",
         [&] { return SetProperty(L"prescam:@device:pnp:\\\\?\\usb#storedshow", L"<camera width=\"1138\" height=\"720\"/>"); },
         L"width=\"1138\"", false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        ASSERT_EQ(road.change(), S_OK);
        EXPECT_TRUE(RunUntil([&] { return OnKey().Find(road.kept) >= 0; })) << ToUtf8(OnKey());
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
    }
    StartAgain();
    const CString show = WholeShow(Studio());
    for (const auto& road : roads) {
        if (road.atNextStart) {
            EXPECT_NE(show.Find(road.kept), -1) << road.road << " at the next start";
        }
    }
    EXPECT_EQ(GetProperty(L"presproperty:storedshow:colour"), L"teal-138");
}

// Every so often each scene's element is made again, a few scenes at a time,
// whatever was recorded, and the text put together again: a change that reached
// the show by a call that tells no one, in a scene's element or in the show's
// own values, reaches the key with the next sweep, which leaves the key as a
// whole build makes it.
TEST_F(StoredShow, TheSweepBringsAChangeNoOneToldOfToTheKey)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(LoadManyScenes());
    // A camera no scene shows, remembered with the show until the device sync forgets it.
    ASSERT_EQ(SetProperty(L"prescam:@device:pnp:\\\\?\\usb#untold", L"<camera width=\"1138\" height=\"720\"/>"), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    ASSERT_NE(OnKey().Find(L"width=\"1138\""), -1);
    const struct {
        const char* change;
        std::function<void()> make;
        const wchar_t* text;  // on the key after the sweep, or gone from it
        bool kept;
    } untold[] = {
        {"the settings a page's side file gives, taken by the source itself",
         [&] {
             CKRXMLParser2 settings;
             ASSERT_EQ(settings.LoadXml(L"<params><BrowserCookiePath>C:\\cookies\\untold</BrowserCookiePath></params>"), S_OK);
             FirstItem(119)->GetSource()->ApplySideFileSettings(settings.Parser());
         },
         L"C:\\cookies\\untold", true},
        {"the record of a camera no scene shows, forgotten by the device sync",
         [&] { Studio().StartSourceGraph(nullptr); }, L"width=\"1138\"", false},
    };
    for (const auto& change : untold) {
        SCOPED_TRACE(change.change);
        ASSERT_NO_FATAL_FAILURE(change.make());
        ASSERT_NE(WholeShow(Studio()), OnKey());
        // The sweep's moment comes; its check takes several slices, the window's messages between them.
        Studio().SendMessage(WM_TIMER, CCorvixMavrenDlg::kShowSweepTimer, 0);
        size_t slices = 0;
        for (; Studio().m_showCheck.Running(); ++slices)
            Studio().SendMessage(WM_TIMER, CCorvixMavrenDlg::kShowCheckTimer, 0);
        EXPECT_GT(slices, 1u);
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
        EXPECT_EQ(OnKey().Find(change.text) >= 0, change.kept);
    }
}

// A scene document at the scene pages' level gives a picture a type its path
// does not have (a page for a ".mp4"), which the studio and its text keep. A
// road that makes the scene active without a view works the type out again
// from the path, as the view does: the text a client reads, and a moment later
// the key, hold the type the picture has now, recorded by the road itself (the
// whole show's check finds nothing left for it).
TEST_F(StoredShow, ASceneMadeActiveWithoutAViewKeepsTheTypeItsPathGives)
{
    LogCapture log;
    Start();
    ComPtr<CDuplicationCtx> duplicate;
    const struct {
        const char* road;
        std::function<HRESULT()> activate;
    } roads[] = {
        // As a client's Interface("dupscene:...") makes it.
        {"a client's render duplicate of the scene",
         [&] { return CreateRenderDuplicate(&Studio(), duplicate, L"dupscene:2,64,32"); }},
        {"a page's read of the scene's thumbnail",
         [&] {
             CString thumbnail;
             return Studio().AccessProperty(L"scenethumbnail:2", thumbnail, 1, 10);
         }},
        {"the view showing the scene (control)", [&] { return SetProperty(L"scene", L"2"); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        ASSERT_EQ(SetProperty(L"sceneconfig:2", L"<placement><item type=\"8\" item=\"C:\\show\\clip.mp4\"/></placement>", 20),
                  S_OK);
        ASSERT_TRUE(KeyHoldsTheShow());
        // The whole show's check after that idle moment is over: the studio is idle.
        ASSERT_TRUE(RunUntil([&] { return !Studio().m_showCheck.Running(); }));
        CString type;
        ASSERT_EQ(FirstItem(2)->PropertyCall(L"prop:type", type, 1, kFull), S_OK);
        ASSERT_EQ(type, L"8");
        ASSERT_NE(OnKey().Find(L" type=\"8\""), -1);
        ASSERT_EQ(road.activate(), S_OK);
        duplicate.Reset();
        ASSERT_EQ(FirstItem(2)->PropertyCall(L"prop:type", type, 1, kFull), S_OK);
        EXPECT_EQ(type, L"1");
        EXPECT_TRUE(Studio().PresentationXml() == WholeShow(Studio()))
            << WhereTheyPart(WholeShow(Studio()), Studio().PresentationXml());
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
        EXPECT_EQ(log.Text().find(L"no road recorded"), std::wstring::npos);
        ASSERT_EQ(SetProperty(L"scene", L"0"), S_OK);
    }
}

// A media file's place and whether it runs ("LastPosition", "LastRunState")
// are kept with the show each time its state is saved, by a client's read of
// the show (which counts the views' frames anew) as by a pause: the key holds
// them a moment later.
TEST_F(StoredShow, AMediaFilesRunStateSavedByAReadOfTheShowReachesTheKey)
{
    Start();
    // The file connects: its graph has a video stream, and it plays in a group.
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"graph"), BStr(L"streams"), BStr(L"1")), S_OK);
    ASSERT_EQ(Studio().Call(L"addurl", L"C:\\show\\clip.mp4", kFull), S_OK);
    const ComPtr<CVideoItem> media = FirstItem();
    CString syncable;
    ASSERT_EQ(media->PropertyCall(L"sync:syncable", syncable, 1, kFull), S_OK);
    ASSERT_EQ(syncable, L"1");
    // It plays once shown; a client stops it, which the show keeps when the state is next saved.
    ASSERT_EQ(Set(media, L"sync:state", L"stopped"), S_OK);
    ASSERT_TRUE(KeyHoldsTheShow());
    ASSERT_EQ(OnKey().Find(L"LastRunState=\"0\""), -1);
    CString show;
    ASSERT_EQ(Studio().AccessProperty(L"sceneconfig", show, 1, kFull), S_OK);
    ASSERT_NE(show.Find(L"LastRunState=\"0\""), -1);
    EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
    EXPECT_NE(OnKey().Find(L"LastRunState=\"0\""), -1);
}

// A change made by a road that records nothing (a page's side file taken by
// its source itself) is found by the whole show's check that follows the next
// idle moment, not left to the sweep: the key holds it with the next change
// anywhere in the show, and the road is logged once, however often it comes.
TEST_F(StoredShow, AChangeNoRoadRecordedReachesTheKeyAfterTheNextIdleMoment)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(LoadManyScenes(20));
    ASSERT_TRUE(KeyHoldsTheShow());
    const ComPtr<CVideoItem> aside = Studio().m_scenes.m_scenes.back()->m_items.back();
    const auto takeSideFile = [&](const wchar_t* cookies) {
        CKRXMLParser2 settings;
        ASSERT_EQ(settings.LoadXml(FormatString(L"<params><BrowserCookiePath>%s</BrowserCookiePath></params>", cookies)),
                  S_OK);
        aside->GetSource()->ApplySideFileSettings(settings.Parser());
    };
    LogCapture log;
    for (const wchar_t* cookies : {L"C:\\cookies\\unrecorded-1", L"C:\\cookies\\unrecorded-2"}) {
        SCOPED_TRACE(ToUtf8(cookies));
        ASSERT_NO_FATAL_FAILURE(takeSideFile(cookies));
        // Nothing comes of it alone: no idle moment is due.
        EXPECT_FALSE(Studio().m_showChanges.Pending());
        ASSERT_EQ(Set(FirstItem(0), L"prop:pos", FormatString(L"0.%d,0.1,0.9,0.9", int(wcslen(cookies)) % 9)), S_OK);
        EXPECT_TRUE(RunUntil([&] { return OnKey().Find(cookies) >= 0; })) << WhereTheyPart(WholeShow(Studio()), OnKey());
        EXPECT_TRUE(KeyHoldsTheShow()) << WhereTheyPart(WholeShow(Studio()), OnKey());
    }
    const std::wstring logged = log.Text();
    const size_t found = logged.find(L"no road recorded (item BrowserCookiePath");
    EXPECT_NE(found, logged.npos) << ToUtf8(CString(logged.c_str()));
    EXPECT_EQ(logged.find(L"no road recorded (item BrowserCookiePath", found + 1), logged.npos);
}

// Where a scene's kept element and the one made now part names the road that
// changed it unrecorded: the element, and the attribute whose value or name
// holds the place.
TEST(ShowCheckRoad, IsNamedByTheElementAndAttributeWhereTheTextsPart)
{
    const struct {
        const wchar_t* kept;
        const wchar_t* made;
        const wchar_t* road;
    } cases[] = {
        {L"<placement name=\"A\"><item type=\"8\" item=\"x\"/></placement>",
         L"<placement name=\"A\"><item type=\"1\" item=\"x\"/></placement>", L"item type"},
        {L"<item a=\"1\" type=\"8\"/>", L"<item a=\"1\" type=\"81\"/>", L"item type"},
        {L"<item a=\"some words\"/>", L"<item a=\"some other words\"/>", L"item a"},
        {L"<item a=\"1\" type=\"8\"/>", L"<item a=\"1\" trid=\"x\" type=\"8\"/>", L"item trid"},
        {L"<item a=\"1\" LastRunState=\"1\"/>", L"<item a=\"1\"/>", L"item LastRunState"},
        {L"<item a=\"1\"/>", L"<item a=\"1\" LastRunState=\"1\"/>", L"item LastRunState"},
        {L"<placement><item a=\"1\"/></placement>", L"<placement><item a=\"1\"/><item b=\"2\"/></placement>", L"item"},
        {L"<placement><name>A</name></placement>", L"<placement><name>B</name></placement>", L"name"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ShowCheck::NameWhereTheyPart(test.kept, test.made), test.road) << ToUtf8(test.made);
}

} // namespace
