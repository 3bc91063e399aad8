// Start-up of the main window on the stand-ins, its timers driven through
// OnTimer with a set clock, and its keys and private messages through the pump.
#include "mainwindow/CorvixMavrenDlg.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "common/LogCapture.h"
#include "common/ModalWindowDriver.h"
#include "core/StringHelpers.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "mainwindow/MainDlgTesting.h"
#include "mainwindow/MainDlgTimerLogic.h"
#include "platform/Variant.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"
#include "views/InputDlg.h"

namespace {

constexpr int64_t kSecond = 10000000;

void ScriptNext(const wchar_t* kind, const wchar_t* key, const wchar_t* value)
{
    ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(kind), BStr(key), BStr(value)), S_OK);
}

// A main window of the test's own registry key and channel; Start creates its
// window, which runs the start-up.
class MainDlgStart : public StandinTest {
protected:
    void TearDown() override
    {
        if (dlg && dlg->m_hWnd) dlg->DestroyWindow();
        dlg.reset();
        StandinTest::TearDown();
    }
    void Make(uint32_t flags = 9) { MakeOn(registry, flags); }
    void MakeOn(const TestRegistryKey& key, uint32_t flags = 9)
    {
        HRESULT result = E_FAIL;
        dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, key.Path(), flags, TestChannel(L"startup"), &result);
        ASSERT_EQ(result, S_OK);
    }
    void Start()
    {
        if (!dlg) Make();
        ASSERT_TRUE(dlg->Create(CCorvixMavrenDlg::kTemplateId));
    }
    // Posts and pumps until the window's queue is empty; bounded.
    void Pump()
    {
        MSG message;
        for (int round = 0; round < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++round) {
            if (message.message == WM_TIMER) continue;  // the timers are driven by the tests
            if (!dlg->PreTranslateMessage(&message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
    std::vector<CString> SceneNames() const
    {
        std::vector<CString> names;
        for (const ComPtr<CVideoPlaceConfig>& scene : dlg->m_scenes.m_scenes) names.push_back(scene->m_name);
        return names;
    }

    TestRegistryKey registry{L"startup"};
    std::unique_ptr<CCorvixMavrenDlg> dlg;
};

TEST_F(MainDlgStart, BuildsTitleScenesMenusAndTheSoundEngine)
{
    Make();
    for (auto [width, height] : {std::pair{1280, 720}, {1920, 1080}, {640, 360}}) {
        CCorvixMavrenDataRes resolution;
        resolution.m_width = width;
        resolution.m_height = height;
        resolution.m_desc = L"HD";
        dlg->m_data.m_resolutions.push_back(resolution);
    }
    for (int64_t frameTime : {int64_t(333333), int64_t(400000)}) {
        CCorvixMavrenDataFps rate;
        rate.m_frameTime = frameTime;
        dlg->m_data.m_frameRates.push_back(rate);
    }
    dlg->m_transitions.m_entries[L"fade"].m_id = L"fade";
    dlg->m_transitions.m_entries[L"fade"].m_name = L"Fade & cut";
    Start();
    ASSERT_EQ(dlg->m_startup.result, S_OK);

    CString title;
    title.Format(L"Corvix Mavren #%d", int(dlg->m_instance));
    EXPECT_EQ(dlg->GetWindowText(), title);
    EXPECT_EQ(SceneNames(), (std::vector<CString>{L"Scene 1", L"Scene 2", L"Scene 3", L"Scene 4"}));

    HMENU view = ::GetSubMenu(::GetMenu(dlg->m_hWnd), 1);
    const auto ids = [view](int submenu, int from, int count) {
        std::vector<UINT> found;
        for (int position = from; position < from + count; ++position)
            found.push_back(::GetMenuItemID(::GetSubMenu(view, submenu), position));
        return found;
    };
    EXPECT_EQ(ids(0, 2, 3), (std::vector<UINT>{32804, 32805, 32806}));
    EXPECT_EQ(ids(1, 2, 2), (std::vector<UINT>{32807, 32808}));
    // "Buy transitions" is gone, so the transitions follow the separator.
    EXPECT_EQ(ids(2, 2, 1), (std::vector<UINT>{32809}));
    wchar_t text[64] = {};
    ::GetMenuStringW(::GetSubMenu(view, 2), 32809, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Fade && cut");
    ::GetMenuStringW(::GetSubMenu(view, 1), 32807, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"30.00 fps");
    EXPECT_EQ(::GetMenuState(::GetMenu(dlg->m_hWnd), 32773, MF_BYCOMMAND), UINT(-1));  // "Add Bitmap ..." removed

    const CString name = dlg->m_audioProxyName;
    EXPECT_EQ(JournalOf(FindStandin(L"audioproxy").Get()),
              (std::vector<CString>{L"SetProxyName(" + name + L")", L"SetDevice(-1)", L"Start()"}));
    const std::vector<CString> sound = JournalOf(FindStandin(L"sound").Get());
    EXPECT_NE(std::find(sound.begin(), sound.end(), L"SetProxyName(" + name + L")"), sound.end());
    EXPECT_TRUE(dlg->m_audioCaptureProxy && dlg->m_audioCaptureProxy.Get() == dlg->m_audioRenderProxy.Get());
    ASSERT_EQ(dlg->m_audio.inputs.m_devices.size(), 2u);
    EXPECT_EQ(dlg->m_audio.inputs.m_devices[0].m_id, L"default:1");
    EXPECT_EQ(dlg->m_audio.inputs.m_devices[1].m_id, L"default");
    EXPECT_TRUE(dlg->m_transitions.m_entries[L"fade"].m_shaderObject);
}

// Start-up's two default inputs: the microphone sliders show input 0, the speaker sliders input 1.
TEST_F(MainDlgStart, MeterLevelsOfTheDefaultInputsReachTheSliders)
{
    const std::pair<const wchar_t*, LONG> inputs[] = {{L"Effect:KRFilterLoopbackMix0", 0x20004000L},
                                                      {L"Effect:KRFilterLoopbackMix1", 0x10001000L}};
    for (const auto& [effect, level] : inputs) ScriptNext(L"graph", CString(L"node:") + effect, L"IBaseFilter");
    Start();
    ASSERT_EQ(dlg->m_startup.result, S_OK);
    ASSERT_TRUE(dlg->m_audio.meters);
    // The property answers the mode only while view 0's audio buttons are on the screen.
    EXPECT_EQ(dlg->m_audio.buttonMode, 2);
    const ComPtr<IStandinControl> meters = ControlOf(dlg->m_audio.meters.Get());
    for (const auto& [effect, level] : inputs) {
        ComPtr<IUnknown> node;
        ASSERT_EQ(dlg->m_audio.meters->GetNode(BStr(effect), node.Put()), S_OK) << effect;
        ComPtr<IBaseFilter> filter;
        ASSERT_EQ(node.As(filter), S_OK);
        Variant arguments[3];
        arguments[0].vt = arguments[1].vt = VT_I4;
        arguments[0].lVal = 0x8001;
        arguments[1].lVal = level;
        arguments[2] = Variant(FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(filter.Get()))));
        // Queued for TakeEvent; the meters graph tells its event handle, not a window (S_FALSE).
        ASSERT_TRUE(SUCCEEDED(meters->Fire(BStr(L"event"), 3, arguments, nullptr)));
    }
    dlg->SendMessage(CCorvixMavrenDlg::kMetersMessage, 0, 0);
    const CCorvixMavrenView& view = *dlg->m_views[0];
    EXPECT_EQ(view.m_micVolume.GetMeterLevels(), (std::vector<int>{64, 32}));
    EXPECT_EQ(view.m_speakerVolume.GetMeterLevels(), (std::vector<int>{16, 16}));
}

TEST_F(MainDlgStart, AFailingSoundEngineEndsTheStartUp)
{
    for (const wchar_t* failure : {L"hr:Start", L"hr:SetProxyName"}) {
        ScriptNext(L"audioproxy", failure, L"0x80004005");
        Start();
        EXPECT_EQ(dlg->m_startup.result, E_FAIL) << failure;
        EXPECT_FALSE(dlg->IsWindowVisible());
        TearDown();
    }
}

TEST_F(MainDlgStart, ARenderEngineThatDoesNotStartEndsTheStartUpBeforeTheViewWindows)
{
    ScriptNext(L"render", L"hr:Initialize", L"0x80004005");
    Make();
    dlg->Create(CCorvixMavrenDlg::kTemplateId);
    EXPECT_EQ(dlg->m_startup.result, E_FAIL);
    for (const ComPtr<CCorvixMavrenView>& view : dlg->m_views) {
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->m_window);
        EXPECT_FALSE(view->m_created);
    }
    EXPECT_FALSE(dlg->m_videoThread.ThreadExists());
    EXPECT_FALSE(dlg->IsWindowVisible());
}

TEST_F(MainDlgStart, AStoredPresentationReplacesTheDefaultsUnlessItIsBroken)
{
    const struct {
        const wchar_t* stored;
        std::vector<CString> scenes;
    } cases[] = {
        {L"<configuration><placement name=\"Live\"/></configuration>", {L"Live"}},
        {L"<configuration><placement", {L"Scene 1", L"Scene 2", L"Scene 3", L"Scene 4"}},
    };
    for (const auto& c : cases) {
        Make();
        dlg->m_settings.m_placements = c.stored;
        Start();
        EXPECT_EQ(dlg->m_startup.result, S_OK) << c.stored;
        EXPECT_EQ(SceneNames(), c.scenes) << c.stored;
        TearDown();
    }
}

TEST_F(MainDlgStart, WorkOfASessionIsThereAtTheNextStartOnTheSameKey)
{
    const auto session = [this](uint32_t flags) {
        Make(flags);
        Start();
        ASSERT_EQ(dlg->SetProperty(L"scene", L"4", 255), S_OK);  // "Scene 5", made and shown
        ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/kept.html", 255), S_OK);
        TearDown();
    };
    session(9 | CCorvixMavrenDlg::kFlagNoRegistry);
    EXPECT_EQ(registry.TypeOf(L"Placements"), DWORD(REG_NONE)) << "nothing is kept without a registry";

    session(9);
    Start();
    ASSERT_EQ(SceneNames(), (std::vector<CString>{L"Scene 1", L"Scene 2", L"Scene 3", L"Scene 4", L"Scene 5"}));
    EXPECT_EQ(dlg->FirstViewScene().index, 4);
    const CVideoPlaceConfig& added = *dlg->m_scenes.m_scenes.back();
    ASSERT_EQ(added.m_items.size(), 1u);
    EXPECT_EQ(added.m_items.front()->GetSource()->m_item.Find(L"http://127.0.0.1/kept.html"), 0);
}

// The volumes a user drags and the microphone switch are as they were at the
// next start on the key: with start-up's audio button the microphone's controls
// work on the first input.
TEST_F(MainDlgStart, PanelAudioControlsAreKeptForTheNextStart)
{
    const auto drag = [this](CSliderVol& slider, int position) {
        ::SendMessageW(dlg->m_views[0]->m_props.m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position),
                       LPARAM(slider.m_hWnd));
    };
    Start();
    ASSERT_EQ(dlg->m_audio.buttonMode, 2);
    ASSERT_NE(dlg->m_views[0]->m_micButton.GetState(), 0);
    drag(dlg->m_views[0]->m_micVolume, 40);
    drag(dlg->m_views[0]->m_speakerVolume, 60);
    const HWND panel = dlg->m_views[0]->m_props.m_hWnd;
    ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(CPropsDlg::kMicToggle, BN_CLICKED),
                   LPARAM(::GetDlgItem(panel, CPropsDlg::kMicToggle)));
    TearDown();

    Start();
    const CCorvixMavrenView& view = *dlg->m_views[0];
    EXPECT_EQ(view.m_micVolume.GetPos(), 40);
    EXPECT_EQ(view.m_speakerVolume.GetPos(), 60);
    EXPECT_EQ(view.m_micButton.GetState(), 0);
    const std::vector<CKRAudioInputMixDev>& inputs = dlg->m_audio.inputs.m_devices;
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_DOUBLE_EQ(inputs[0].m_level, 0.4);
    EXPECT_EQ(inputs[0].m_enable, 0);
    EXPECT_DOUBLE_EQ(inputs[1].m_level, 0.6);
}

TEST_F(MainDlgStart, AWindowThatNeverStartedLeavesTheStoredPresentation)
{
    const wchar_t stored[] = L"<configuration><placement name=\"Kept\"/></configuration>";
    ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, stored), ERROR_SUCCESS);
    Make();
    ASSERT_EQ(dlg->LoadPresentation(kDefaultPresentation), S_OK);
    TearDown();
    wchar_t text[256] = {};
    DWORD size = sizeof(text);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, registry.Path(), L"Placements", RRF_RT_REG_SZ, nullptr, text, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, stored);
}

// The values under a key whose names begin with 'prefix', with their types and bytes.
struct StoredValue {
    CString name;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};
std::vector<StoredValue> ValuesStartingWith(const CString& key, const wchar_t* prefix)
{
    std::vector<StoredValue> values;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return values;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256] = {};
        DWORD nameLength = 256, type = REG_NONE, size = 0;
        if (RegEnumValueW(opened, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        if (CString(name).Find(prefix) != 0) continue;
        StoredValue value{name, type, std::vector<BYTE>(size)};
        RegQueryValueExW(opened, name, nullptr, &type, value.bytes.data(), &size);
        values.push_back(value);
    }
    RegCloseKey(opened);
    return values;
}

// A saved show that does not load (cut off, no XML, refused, not a text) is
// copied beside itself before anything can save over it, and told: in the log
// at once, in one box once the window shows. The studio shows the default scenes.
TEST_F(MainDlgStart, AnUnreadableSavedShowIsKeptBesideItAndTold)
{
    const auto text = [](const wchar_t* value) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(value);
        return std::vector<BYTE>(bytes, bytes + (wcslen(value) + 1) * sizeof(wchar_t));
    };
    const DWORD number = 42;
    const struct {
        DWORD type;
        std::vector<BYTE> bytes;
        const wchar_t* reason;
    } cases[] = {
        {REG_SZ, text(L"<configuration>\n<placement name=\"Day's work\"><item"), L"(line "},
        {REG_SZ, text(L"Scene 1, Scene 2"), L"it is not XML"},
        {REG_SZ, text(L"<!DOCTYPE c [<!ENTITY e SYSTEM \"file:///C:/windows/win.ini\">]>\n<configuration>&e;</configuration>"),
         L"(DTD) is not accepted (line 1)"},
        {REG_SZ, text(L"<show><placement name=\"A\"/></show>"), L"its root element is <show>"},
        {REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&number), reinterpret_cast<const BYTE*>(&number + 1)),
         L"stored as a number"},
        {REG_BINARY, std::vector<BYTE>{0x3C, 0x00, 0xFF}, L"stored as binary data"},
    };
    // A key deep enough that the notice, which names it three times, is longer
    // than a log line of a formatted text may be, whatever the program's folder.
    const TestRegistryKey deep{(L"startup-" + CString(L'k', 200)).GetString()};
    for (const auto& c : cases) {
        ASSERT_EQ(deep.Write(L"Placements", c.type, c.bytes.data(), DWORD(c.bytes.size())), ERROR_SUCCESS);
        LogCapture log;
        MakeOn(deep);
        dlg->SaveSettings();  // a save before start-up, as a settings file's property may make
        Start();
        EXPECT_EQ(SceneNames(), (std::vector<CString>{L"Scene 1", L"Scene 2", L"Scene 3", L"Scene 4"}));
        ASSERT_EQ(dlg->m_startup.notices.size(), 1u);
        const CString notice = dlg->m_startup.notices.front();
        EXPECT_EQ(notice.Find(L"The saved show could not be read ("), 0) << ToUtf8(notice);
        EXPECT_NE(notice.Find(c.reason), -1) << ToUtf8(notice);
        EXPECT_NE(notice.Find(L"the default scenes are shown"), -1) << ToUtf8(notice);
        EXPECT_GT(notice.GetLength(), 1023);
        EXPECT_NE(CString(log.Text().c_str()).Find(notice), -1) << "said in the log, whole";
        TearDown();  // the studio saves the default show over "Placements"

        const std::vector<StoredValue> kept = ValuesStartingWith(deep.Path(), L"Placements (unreadable ");
        ASSERT_EQ(kept.size(), 1u) << ToUtf8(notice);
        EXPECT_NE(notice.Find(kept.front().name), -1) << "the notice names the copy";
        EXPECT_EQ(kept.front().type, c.type);
        EXPECT_EQ(kept.front().bytes, c.bytes);
        EXPECT_EQ(deep.TypeOf(L"Placements"), DWORD(REG_SZ));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, deep.Path(), kept.front().name);
    }
}

// A start that ends before it saves (it failed, or was ended) leaves the
// unreadable show as it was: the next start names the copy made before and adds
// none; another unreadable value gets a copy of its own, the first one stays.
TEST_F(MainDlgStart, AnUnreadableSavedShowIsKeptOnceOverStarts)
{
    const wchar_t broken[] = L"<configuration><placement name=\"Day's work\"";
    const CString earlier = L"Placements (unreadable 2026-01-02 03.04.05)";
    ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, broken), ERROR_SUCCESS);
    ASSERT_EQ(registry.WriteText(earlier, REG_SZ, broken), ERROR_SUCCESS);
    for (int start = 0; start < 2; ++start) {
        Make();
        ASSERT_EQ(dlg->m_startup.notices.size(), 1u);
        EXPECT_NE(dlg->m_startup.notices.front().Find(L"kept as \"HKEY_CURRENT_USER\\" + registry.Path() + L"\\" +
                                                      earlier + L"\""),
                  -1)
            << ToUtf8(dlg->m_startup.notices.front());
        TearDown();  // never started: nothing is saved over "Placements"
    }
    EXPECT_EQ(ValuesStartingWith(registry.Path(), L"Placements (unreadable ").size(), 1u);

    ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, L"Scene 1"), ERROR_SUCCESS);
    Make();
    TearDown();
    const std::vector<StoredValue> kept = ValuesStartingWith(registry.Path(), L"Placements (unreadable ");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].name == earlier || kept[1].name == earlier);
}

// The text of a value of the key; empty when there is none.
CString StoredText(const CString& key, const wchar_t* name)
{
    for (const StoredValue& value : ValuesStartingWith(key, name))
        if (value.name == name) return CString(reinterpret_cast<const wchar_t*>(value.bytes.data()));
    return CString();
}

// Runs the thread's messages, of the timers only the show's write, until the
// condition holds; false when it never does.
template <class Condition> bool RunUntil(Condition condition)
{
    return WaitUntil([&] {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message != WM_TIMER || message.wParam == CCorvixMavrenDlg::kPresentationSettledTimer)
                ::DispatchMessageW(&message);
        return condition();
    });
}

// A change reaches the key while the studio runs, a little after it is made: a
// studio that is then killed, or whose client dies, has kept it.
TEST_F(MainDlgStart, AChangedShowReachesTheKeyWhileTheStudioRuns)
{
    Start();
    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/while-running.html", 255), S_OK);
    EXPECT_TRUE(RunUntil([&] { return StoredText(registry.Path(), L"Placements").Find(L"while-running.html") >= 0; }));
    EXPECT_NE(StoredText(registry.Path(), L"Placements saved by").Find(L"studio #"), -1);
}

// Two studios on one key: the second is told that the first runs there; a show
// one studio saved is kept aside before the other writes its own, and told; at
// the end each studio's last show is on the key, as "Placements" or a copy.
TEST_F(MainDlgStart, TwoStudiosOnOneKeyKeepEachOthersShows)
{
    const CString key = registry.Path();
    const auto kept = [&key] { return ValuesStartingWith(key, L"Placements (another studio's "); };
    const auto savedShowHas = [&key](const wchar_t* url) {
        return RunUntil([&] { return StoredText(key, L"Placements").Find(url) >= 0; });
    };
    // The second studio may have kept the first one's show too, when it wrote again since.
    const auto keptHolding = [&](const wchar_t* url, const wchar_t* without) {
        for (const StoredValue& copy : kept()) {
            const CString text(reinterpret_cast<const wchar_t*>(copy.bytes.data()));
            if (text.Find(url) >= 0 && text.Find(without) < 0) return copy.name;
        }
        return CString();
    };
    Start();
    EXPECT_TRUE(dlg->m_startup.notices.empty());
    // The first studio has saved before the second starts, and saves again after.
    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/first-early.html", 255), S_OK);
    ASSERT_TRUE(savedShowHas(L"first-early.html"));
    HRESULT result = E_FAIL;
    auto second = std::make_unique<CCorvixMavrenDlg>(nullptr, key, 9, TestChannel(L"second"), &result);
    ASSERT_EQ(result, S_OK);
    ASSERT_TRUE(second->Create(CCorvixMavrenDlg::kTemplateId));
    ASSERT_EQ(second->m_startup.notices.size(), 1u);
    EXPECT_EQ(second->m_startup.notices.front().Find(L"Another studio is running on the settings key "
                                                     L"HKEY_CURRENT_USER\\" + key),
              0)
        << ToUtf8(second->m_startup.notices.front());

    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/first-unseen.html", 255), S_OK);
    ASSERT_TRUE(savedShowHas(L"first-unseen.html"));
    ASSERT_EQ(second->Call(L"addurl", L"http://127.0.0.1/second.html", 255), S_OK);
    ASSERT_TRUE(savedShowHas(L"second.html"));
    EXPECT_FALSE(keptHolding(L"first-unseen.html", L"second.html").IsEmpty())
        << "the show the first studio saved after the second one started was kept";
    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/first.html", 255), S_OK);
    ASSERT_TRUE(savedShowHas(L"first.html"));
    const CString secondsCopy = keptHolding(L"second.html", L"first.html");
    ASSERT_FALSE(secondsCopy.IsEmpty()) << "the second studio's show was kept before the first wrote its own";
    ASSERT_EQ(dlg->m_startup.notices.size(), 1u) << "told when the first studio's window shows";
    const CString keptPath = L"HKEY_CURRENT_USER\\" + key + L"\\" + secondsCopy;
    EXPECT_EQ(dlg->m_startup.notices.front().Find(L"A show that another studio on the settings key "), 0)
        << ToUtf8(dlg->m_startup.notices.front());
    EXPECT_NE(dlg->m_startup.notices.front().Find(L"kept aside as \"" + keptPath + L"\""), -1);
    // The command whole, on a line of its own, and the file it writes with its folder.
    std::vector<CString> lines;
    SplitToVector(lines, dlg->m_startup.notices.front(), L'\n');
    const auto command = std::find_if(lines.begin(), lines.end(),
                                      [](const CString& line) { return line.Find(L" keptshow ") >= 0; });
    ASSERT_NE(command, lines.end());
    EXPECT_NE(command->Find(L"CorvixMavren.exe keptshow \"" + keptPath + L"\" \"" +
                            CCorvixMavrenDlg::GetProgramFolder() + L"\\kept.MPres\""),
              -1)
        << ToUtf8(*command);
    EXPECT_NE(dlg->m_startup.notices.front().Find(L"writes it to the file " + CCorvixMavrenDlg::GetProgramFolder() +
                                                  L"\\kept.MPres"),
              -1);

    // Each keep is told, not only the first of a run: the second waits beside the first.
    ASSERT_EQ(second->Call(L"addurl", L"http://127.0.0.1/second-again.html", 255), S_OK);
    ASSERT_TRUE(savedShowHas(L"second-again.html"));
    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/first-again.html", 255), S_OK);
    ASSERT_TRUE(savedShowHas(L"first-again.html"));
    EXPECT_EQ(dlg->m_startup.notices.size(), 2u);

    // Each ends with a change the other has not seen.
    ASSERT_EQ(second->Call(L"addurl", L"http://127.0.0.1/second-last.html", 255), S_OK);
    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/first-last.html", 255), S_OK);
    second->DestroyWindow();
    second.reset();
    TearDown();
    EXPECT_NE(StoredText(key, L"Placements").Find(L"first-last.html"), -1);
    EXPECT_FALSE(keptHolding(L"second-last.html", L"first-last.html").IsEmpty())
        << "the show the second studio saved last is kept";
}

// A studio that found no show on its key, and has nothing new since, leaves
// the show another studio saved there meanwhile (a client's, made inside it
// right after its start): its start-up's own making of the same show again
// writes nothing and keeps nothing aside. A change of its own is written, the
// other's show kept first.
TEST_F(MainDlgStart, AStudioWithNothingNewLeavesTheShowAnotherSavedSinceItsStart)
{
    const CString key = registry.Path();
    Start();
    HRESULT result = E_FAIL;
    auto client = std::make_unique<CCorvixMavrenDlg>(nullptr, key, 9, TestChannel(L"client"), &result);
    ASSERT_EQ(result, S_OK);
    ASSERT_TRUE(client->Create(CCorvixMavrenDlg::kTemplateId));
    ASSERT_EQ(client->Call(L"addurl", L"http://127.0.0.1/client.html", 255), S_OK);
    client->DestroyWindow();
    client.reset();
    ASSERT_NE(StoredText(key, L"Placements").Find(L"client.html"), -1);

    dlg->BuildPresentationXml();  // the scene list and the views' scenes noted, unchanged
    ASSERT_EQ(dlg->SaveSettings(), S_OK);
    dlg->m_showWriter.Finish();  // what it was handed is written, or not, by now
    EXPECT_NE(StoredText(key, L"Placements").Find(L"client.html"), -1);
    EXPECT_TRUE(ValuesStartingWith(key, L"Placements (another studio's ").empty());
    EXPECT_TRUE(dlg->m_startup.notices.empty());

    ASSERT_EQ(dlg->Call(L"addurl", L"http://127.0.0.1/own.html", 255), S_OK);
    ASSERT_EQ(dlg->SaveSettings(), S_OK);
    EXPECT_NE(StoredText(key, L"Placements").Find(L"own.html"), -1);
    EXPECT_EQ(ValuesStartingWith(key, L"Placements (another studio's ").size(), 1u);
}

// The notices are told once, in one box over the window, when it first shows;
// a show that loads, and no show at all, tell nothing.
TEST_F(MainDlgStart, StartupNoticesShowOnceInABoxWhenTheWindowShows)
{
    ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, L"<configuration><placement"), ERROR_SUCCESS);
    Start();
    CString told;
    int boxes = 0;
    RECT box{}, window{};
    ModalWindowDriver answer(
        [](HWND window) {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            return std::wstring_view(name) == L"#32770" && !CWnd::FromHandlePermanent(window);
        },
        [&](HWND window) {
            wchar_t text[1024] = {};
            ::GetDlgItemTextW(window, 0xFFFF, text, 1024);
            told = text;
            ++boxes;
            ::GetWindowRect(window, &box);
            ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        });
    dlg->ShowWindow(SW_SHOW);
    Pump();
    dlg->ShowWindow(SW_HIDE);
    dlg->ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(told.Find(L"The saved show could not be read"), 0) << ToUtf8(told);
    // Over the middle of its window, not of the screen, where the window may not
    // be; a box too big for that place (the words name long paths) keeps to the
    // edge of the work area.
    dlg->GetWindowRect(&window);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(std::abs((box.left + box.right) - (window.left + window.right)) <= 2 || box.left == work.left ||
                box.right == work.right);
    EXPECT_TRUE(std::abs((box.top + box.bottom) - (window.top + window.bottom)) <= 2 || box.top == work.top ||
                box.bottom == work.bottom);
    TearDown();

    for (const wchar_t* stored : {L"<configuration><placement name=\"Live\"/></configuration>", L""}) {
        ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, stored), ERROR_SUCCESS);
        Start();
        EXPECT_TRUE(dlg->m_startup.notices.empty()) << ToUtf8(stored);
        TearDown();
    }
}

// A notice names the settings key, the kept value and the command that gets
// the show back, in the program's folder: a page below full access hears it
// without any of them, the program's own pages whole.
TEST_F(MainDlgStart, APageBelowFullAccessHearsANoticeWithoutPathsOrKeys)
{
    ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, L"<configuration><placement"), ERROR_SUCCESS);
    Make();
    ComPtr<CTestSubscriber> site(new CTestSubscriber(true)), own(new CTestSubscriber(true));
    ASSERT_TRUE(site->m_page && own->m_page);
    site->m_level = 10;
    ASSERT_EQ(dlg->m_appEventHandlers.AddEventHandler(site, BStr(L"top"), L""), S_OK);
    ASSERT_EQ(dlg->m_appEventHandlers.AddEventHandler(own, BStr(L"top"), L""), S_OK);
    Start();  // the window tells the notices start-up gave
    const auto notice = [](CTestSubscriber* page) {
        for (const CString& line : Deliveries(page))
            if (line.Find(L"AppOnEvent('studio:notice'") >= 0) return line;
        return CString();
    };
    const CString whole = notice(own.Get()), told = notice(site.Get());
    EXPECT_NE(whole.Find(L"HKEY_CURRENT_USER"), -1) << ToUtf8(whole);
    EXPECT_NE(told.Find(L"The saved show could not be read"), -1) << ToUtf8(told);
    for (const CString& hidden : {CString(L"HKEY_CURRENT_USER"), registry.Path(), CString(L"\\"), CString(L"/"),
                                  CCorvixMavrenDlg::GetProgramFolder(), CString(L"keptshow")})
        EXPECT_EQ(told.Find(hidden), -1) << ToUtf8(hidden) << " in " << ToUtf8(told);
}

// A box nobody answers closes itself, also over a window that is a child (a
// client's studio sits in the client's window): no headless run waits on it.
TEST_F(MainDlgStart, AnUnansweredNoticeBoxClosesItselfOverAChildWindow)
{
    ASSERT_EQ(registry.WriteText(L"Placements", REG_SZ, L"<configuration><placement"), ERROR_SUCCESS);
    Start();
    const HWND host = ::CreateWindowExW(0, L"STATIC", L"client", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                        nullptr, nullptr, nullptr);
    const HWND child = ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host, nullptr,
                                         nullptr, nullptr);
    ASSERT_TRUE(host && child);
    const UINT usual = std::exchange(CCorvixMavrenDlg::s_noticeBoxMilliseconds, 200u);
    // Answers the box only when the studio did not close it within seconds.
    const ULONGLONG deadline = ::GetTickCount64() + 5000;
    ModalWindowDriver late(
        [&](HWND window) {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            return std::wstring_view(name) == L"#32770" && !CWnd::FromHandlePermanent(window) &&
                   ::GetTickCount64() > deadline;
        },
        [](HWND window) { ::PostMessageW(window, WM_COMMAND, IDOK, 0); });
    dlg->SendMessage(CCorvixMavrenDlg::kStartupNoticesMessage, WPARAM(child), 0);
    CCorvixMavrenDlg::s_noticeBoxMilliseconds = usual;
    EXPECT_FALSE(late.Acted()) << "the box waited for an answer";
    EXPECT_TRUE(dlg->m_startup.notices.empty());
    ::DestroyWindow(host);
}

// A settings key that cannot be made (its name longer than a key name may be)
// keeps nothing all run long: that is said at once.
TEST_F(MainDlgStart, ASettingsKeyThatCannotBeMadeIsTold)
{
    const CString tooLong = registry.Path() + L"\\" + CString(std::wstring(300, L'k').c_str());
    LogCapture log;
    HRESULT result = E_FAIL;
    dlg = std::make_unique<CCorvixMavrenDlg>(nullptr, tooLong, 9, TestChannel(L"startup"), &result);
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(dlg->m_startup.notices.size(), 1u);
    const CString notice = dlg->m_startup.notices.front();
    EXPECT_EQ(notice.Find(L"The settings key HKEY_CURRENT_USER\\" + tooLong + L" could not be opened or made"), 0)
        << ToUtf8(notice);
    EXPECT_NE(notice.Find(L"nothing of this studio (its show and settings) will be kept"), -1) << ToUtf8(notice);
    EXPECT_NE(CString(log.Text().c_str()).Find(notice), -1);
}

// Volumes kept under the key are held to the sliders' ranges, as a client's
// write of "microphonevol" is: the mixer is never handed more than 1.
TEST_F(MainDlgStart, KeptVolumesAreHeldToTheSliderRanges)
{
    for (const wchar_t* name : {L"MicVolume", L"SpkVolume"}) {
        const DWORD loud = 100000;
        ASSERT_EQ(registry.Write(name, REG_DWORD, &loud, sizeof(loud)), ERROR_SUCCESS);
    }
    Start();
    EXPECT_EQ(dlg->m_settings.m_micVolume, dlg->m_audio.maxMicVolume);
    EXPECT_EQ(dlg->m_settings.m_speakerVolume, dlg->m_audio.maxSpeakerVolume);
    EXPECT_EQ(dlg->m_views[0]->m_micVolume.GetPos(), 100);
    const std::vector<CKRAudioInputMixDev>& inputs = dlg->m_audio.inputs.m_devices;
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_DOUBLE_EQ(inputs[0].m_level, 1.0);
    EXPECT_DOUBLE_EQ(inputs[1].m_level, 1.0);
    // The client's road holds to the same range.
    ASSERT_EQ(dlg->SetProperty(L"microphonevol", L"100000", 255), S_OK);
    EXPECT_EQ(dlg->m_settings.m_micVolume, 100);
}

TEST_F(MainDlgStart, AShaderFailureSkipsOnlyTheEngineObject)
{
    CKREffectTransitionList list(L"effect");
    list.m_entries[L"a"].m_id = L"a";
    list.m_entries[L"a"].m_pixelShader = L"float4 main() : COLOR { return 0; }";
    EXPECT_EQ(RegisterShaderObjects(list, nullptr), E_POINTER);
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine3, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(RegisterShaderObjects(list, engine.Get()), S_OK);
    ASSERT_TRUE(list.m_entries[L"a"].m_shaderObject);
    const ComPtr<IStandinControl> render = ControlOf(engine.Get());
    EXPECT_EQ(StandinDocumentValue(render.Get(), -1, L"id"), L"pixshader-effect-a");
    EXPECT_EQ(StandinDocumentValue(render.Get(), -1, L"data\\value"), list.m_entries[L"a"].m_pixelShader);

    render->Script(BStr(L"hr:CreateObject"), BStr(L"0x80004005"));
    EXPECT_EQ(RegisterShaderObjects(list, engine.Get()), S_OK);
    EXPECT_FALSE(list.m_entries[L"a"].m_shaderObject);
}

// ---- Keys and private messages through the pump ----

TEST_F(MainDlgStart, PageKeysStepThroughTheUserScenes)
{
    Make();
    dlg->m_settings.m_placements = L"<configuration><placement name=\"A\"/><placement name=\"B\"/>"
                                   L"<placement name=\"C\"/></configuration>";
    Start();
    const struct {
        int32_t from;
        WPARAM key;
        int32_t to;
    } cases[] = {{0, VK_PRIOR, 2}, {0, VK_NEXT, 1}, {2, VK_NEXT, 0}};
    for (const auto& c : cases) {
        dlg->FirstViewScene() = SceneKey(c.from, CString());
        dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, c.key, 0);
        Pump();
        EXPECT_EQ(dlg->FirstViewScene().index, c.to) << c.from << " " << c.key;
    }
    // A key up does not step.
    dlg->FirstViewScene() = SceneKey(0, CString());
    dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, VK_NEXT, LPARAM(int32_t(0x80000000)));
    Pump();
    EXPECT_EQ(dlg->FirstViewScene().index, 0);
    // Nor does a key while an item's page is open over the first view.
    const CVideoDlg& video = dlg->m_views[0]->m_video;
    const HWND page = video.m_html.m_hWnd ? video.m_html.m_hWnd : video.m_control.m_hWnd;
    ASSERT_TRUE(page);
    ::ShowWindow(page, SW_SHOWNA);
    dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, VK_NEXT, 0);
    Pump();
    ::ShowWindow(page, SW_HIDE);
    EXPECT_EQ(dlg->FirstViewScene().index, 0);
}

TEST_F(MainDlgStart, TheBKeyAsksForAStreamingCommandByTheModifiersHeld)
{
    Start();
    const struct {
        std::vector<WPARAM> held;
        const wchar_t* caption;
        const wchar_t* textStart;
    } cases[] = {
        {{}, L"Change streaming", L"<configuration name=\"CustomRTMP\">"},
        {{VK_CONTROL}, L"Start streaming", L"<channel name=\"CustomRTMP\""},
        {{VK_CONTROL, VK_MENU}, L"Stop streaming", L"CustomRTMP"},
    };
    const auto post = [&](WPARAM key, bool up) {
        dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, key, up ? LPARAM(int32_t(0x80000000)) : 0);
    };
    for (const auto& c : cases) {
        CString caption, text;
        ModalWindowDriver driver(&IsWindowOf<CInputDlg>, [&](HWND window) {
            caption = CWnd::FromHandlePermanent(window)->GetWindowText();
            wchar_t shown[256] = {};
            ::GetDlgItemTextW(window, CInputDlg::kTextEdit, shown, int(std::size(shown)));
            text = shown;
            ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        for (const WPARAM key : c.held) post(key, false);
        post('B', false);
        Pump();
        for (const WPARAM key : c.held) post(key, true);
        Pump();
        EXPECT_TRUE(driver.Acted()) << ToUtf8(c.caption);
        EXPECT_EQ(caption, CString(c.caption));
        EXPECT_EQ(text.Left(int(wcslen(c.textStart))), CString(c.textStart)) << ToUtf8(c.caption);
    }
}

// Keys typed into the panel's scene name are text: they open no prompt and step
// no scene. Elsewhere the same keys act; Ctrl+P, which types nothing, acts anyway.
TEST_F(MainDlgStart, KeysTypedIntoTheSceneNameStayInTheBox)
{
    Start();
    ASSERT_GE(dlg->m_scenes.m_scenes.size(), 2u);
    const HWND box = dlg->m_views[0]->m_props.m_sceneName;
    ASSERT_TRUE(box);
    ::SetFocus(box);
    ASSERT_EQ(::GetFocus(), box);
    dlg->FirstViewScene() = SceneKey(0, CString());
    {
        ModalWindowDriver driver(&IsWindowOf<CInputDlg>,
                                 [](HWND window) { ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0); });
        for (const WPARAM key : {WPARAM('B'), WPARAM(VK_NEXT), WPARAM(VK_PRIOR)}) {
            dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, key, 0);
            Pump();
        }
        EXPECT_FALSE(driver.Acted());
        EXPECT_EQ(dlg->FirstViewScene().index, 0);
    }
    // Ctrl+P types nothing: it still shows and hides the second view's window.
    const HWND second = dlg->m_views[1]->m_previewDlg.m_hWnd;
    ASSERT_TRUE(second);
    const bool shown = ::IsWindowVisible(second);
    for (const WPARAM key : {WPARAM(VK_CONTROL), WPARAM('P')})
        dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, key, 0);
    dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, VK_CONTROL, LPARAM(int32_t(0x80000000)));
    Pump();
    EXPECT_NE(bool(::IsWindowVisible(second)), shown);
    ::SetFocus(dlg->m_hWnd);
    dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, VK_NEXT, 0);
    Pump();
    EXPECT_EQ(dlg->FirstViewScene().index, 1);
}

TEST_F(MainDlgStart, PageKeysWithoutUserScenesDoNothing)
{
    Start();
    dlg->m_scenes.RemoveAllScenes();
    dlg->FirstViewScene() = SceneKey(0, CString());
    dlg->PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, VK_NEXT, 0);
    Pump();
    EXPECT_EQ(dlg->FirstViewScene().index, 0);
}

TEST_F(MainDlgStart, SourceObjectEventsReachOnlySourcesInScenes)
{
    Start();
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> shown, gone;
    CreateVideoItem(item);
    CreateVideoSource(shown);
    CreateVideoSource(gone);
    shown->m_owner = dlg.get();
    gone->m_owner = dlg.get();
    CVideoPlaceConfig* scene = dlg->m_scenes.m_scenes.front().Get();
    scene->m_items.push_back(item);
    item->BindOwnerFromSource(scene);
    item->AttachSource(shown.Get());
    shown->m_objectState = gone->m_objectState = 2;

    dlg->PostMessage(WM_USER + 25, WPARAM(gone.Get()), 1);
    dlg->PostMessage(WM_USER + 25, WPARAM(shown.Get()), 1);
    Pump();
    EXPECT_EQ(gone->m_objectState, 2);
    EXPECT_EQ(shown->m_objectState, 1);
    EXPECT_TRUE(dlg->IsSourceInScenes(shown.Get()));
    EXPECT_FALSE(dlg->IsSourceInScenes(gone.Get()));
    scene->m_items.clear();
}

TEST(SceneKeyText, ReadsIndicesAndKeyedIds)
{
    const struct {
        const wchar_t* text;
        bool ok;
        int32_t index;
        const wchar_t* id;
    } cases[] = {
        {nullptr, false, 0, L""},      {L"-2", false, 0, L""},  {L"-1", true, -1, L""},
        {L"3", true, 3, L""},          {L"i{4F1C}", true, SceneKey::kKeyed, L"{4F1C}"},
        {L"", true, 0, L""},
    };
    for (const auto& c : cases) {
        SceneKey key(7, L"x");
        EXPECT_EQ(SceneKey::FromText(c.text, key), c.ok) << (c.text ? c.text : L"null");
        if (!c.ok) continue;
        EXPECT_EQ(key.index, c.index);
        EXPECT_EQ(key.id, c.id);
    }
}

// ---- Timers ----

TEST(MediaMarkers, ThePassedMarkerDecides)
{
    // The cue points as a media source reads them from its "CuePoints" text.
    CVideoSourcePlace media;
    const auto cues = [&media](const wchar_t* text) {
        media.m_cuePoints = text;
        media.ParseCuePoints();
    };
    cues(L"50000000");
    const MarkerDecision pause = DecideMarkerPosition(media, 49 * kSecond / 10, 52 * kSecond / 10, 0);
    EXPECT_TRUE(pause.decided && pause.pause);
    EXPECT_EQ(pause.position, 5 * kSecond);
    EXPECT_FALSE(DecideMarkerPosition(media, 5 * kSecond, 6 * kSecond, 0).decided);  // already passed

    // A skip marker leads on to the jump marker after it, which lies ahead.
    cues(L"80000000r,20000000s");
    const MarkerDecision jump = DecideMarkerPosition(media, kSecond, 3 * kSecond, 0);
    EXPECT_TRUE(jump.decided && !jump.pause);
    EXPECT_EQ(jump.position, 8 * kSecond);

    // Skipping past the last marker goes to the range end, else to the latest time.
    cues(L"20000000s,30000000c");
    EXPECT_EQ(DecideMarkerPosition(media, kSecond, 25 * kSecond / 10, 9 * kSecond).position, 9 * kSecond);
    media.m_outPoint = 7 * kSecond;
    EXPECT_EQ(DecideMarkerPosition(media, kSecond, 25 * kSecond / 10, 9 * kSecond).position, 7 * kSecond);
}

TEST_F(MainDlgStart, TheRangeEndFollowsTheEndAction)
{
    Make();
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    CreateVideoItem(item);
    CreateVideoSource(source);
    source->m_owner = dlg.get();
    ASSERT_EQ(source->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CVideoPlaceConfig* scene = dlg->m_scenes.m_scenes.empty() ? nullptr : dlg->m_scenes.m_scenes.front().Get();
    if (!scene) {
        dlg->m_scenes.EnsureSceneCount(1);
        scene = dlg->m_scenes.m_scenes.front().Get();
    }
    scene->m_items.push_back(item);
    item->BindOwnerFromSource(scene);
    item->AttachSource(source.Get());
    source->m_syncGroup.Get()->AddSource(source.Get());  // its own group, as its graph set-up lists it
    source->m_inPoint = 0;
    source->m_outPoint = 10 * kSecond;

    source->m_opWhenFinished = 2;  // loops
    int64_t position = 10 * kSecond;
    EXPECT_EQ(dlg->OnMediaRangeEnd(*source, position), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(ReadGraphText(source->m_sourceGraph.Get(), L"state\\state"), L"running");

    source->m_opWhenFinished = 3;  // hides the source's items, paused with its group
    position = 10 * kSecond;
    dlg->OnMediaRangeEnd(*source, position);
    EXPECT_EQ(ReadGraphText(source->m_sourceGraph.Get(), L"state\\state"), L"paused");
    CString visible;
    ASSERT_EQ(item->PropertyCall(L"prop:visible", visible, 1, CCorvixMavrenDlg::kFullAccess), S_OK);
    EXPECT_EQ(visible, L"0");
    scene->m_items.clear();
}

// The position timer on a playing playlist: the end of the first file's range
// plays the second file from its own in point; the end of the last one goes back
// to the first file and, by end action 1, waits there paused.
TEST_F(MainDlgStart, TheEndOfARangePlaysTheNextFileThenRewindsByTheEndAction)
{
    Start();
    ComPtr<CVideoItem> item;
    ComPtr<CVideoSource> source;
    CreateVideoItem(item);
    CreateVideoSource(source);
    source->m_owner = dlg.get();
    source->m_type = kSourceMediaFile;
    source->m_positionTracking = true;  // a local file
    source->m_opWhenFinished = 1;
    source->m_filePlaylist = L"C:\\a.mp4**1*100*100*0*0*100000000**A|C:\\b.mp4**1*100*100*0*20000000*80000000**B";
    source->RebuildFileList();
    ASSERT_EQ(source->PlayFirstFileEntry(), 1);
    ASSERT_EQ(source->m_outPoint, 10 * kSecond);
    CVideoPlaceConfig* scene = dlg->m_views[0]->m_currentScene.Get();
    ASSERT_TRUE(scene);
    scene->m_items.push_back(item);
    item->BindOwnerFromSource(scene);
    item->AttachSource(source.Get());
    ASSERT_EQ(source->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    CVideoSync& group = *source->m_syncGroup.Get();
    group.AddSource(source.Get());
    IGraphBuilderEngine* graph = source->m_sourceGraph.Get();
    const auto playTo = [&](int64_t time) {
        SetGraphText(graph, L"state\\state", L"running");
        group.SetGraphTime(time);
        dlg->OnTimer(101);
    };

    playTo(9 * kSecond);
    EXPECT_EQ(source->m_item, L"C:\\a.mp4*");
    playTo(10 * kSecond);
    EXPECT_EQ(source->m_item, L"C:\\b.mp4*");
    EXPECT_EQ(source->m_inPoint, 2 * kSecond);
    EXPECT_EQ(source->m_timerState.lastPosition, 2 * kSecond);
    EXPECT_EQ(ReadGraphText(graph, L"state\\state"), L"running");

    playTo(8 * kSecond);
    EXPECT_EQ(source->m_item, L"C:\\a.mp4*");
    EXPECT_EQ(source->m_timerState.lastPosition, 0);
    EXPECT_EQ(ReadGraphText(graph, L"state\\state"), L"paused");
    group.RemoveSource(source.Get());
    scene->m_items.pop_back();
}

TEST_F(MainDlgStart, AReplayOutputIsScheduledOnTheFirstTickAfterItsDuration)
{
    Make();
    COutputChannel& output = dlg->m_outputs.streams[L"replay1"];
    output.name = L"replay1";
    output.type = L"replay";
    ASSERT_EQ(output.graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    output.startTick = 1000;
    output.scheduledDuration = 30 * kSecond;
    dlg->m_timers.clock.Set(1000 + 29999);
    dlg->OnTimer(107);
    EXPECT_EQ(output.streamSchedule, 0);
    dlg->m_timers.clock.Set(1000 + 30000);
    dlg->OnTimer(107);
    EXPECT_EQ(output.streamSchedule, 1);
}

TEST_F(MainDlgStart, AFailedGameListMakesTheEnumeratorAgainOnTheNextTick)
{
    Make();
    ASSERT_EQ(dlg->SetProperty(L"gsuniqueid", L"{0b1a2c3d-0000-4000-8000-00000000a11d}", 255), S_OK);
    ScriptNext(L"gameenum", L"list",
               L"<configuration><src name=\"game.exe\"/></configuration>");
    dlg->OnTimer(103);
    EXPECT_EQ(JournalOf(FindStandin(L"gameenum", 0).Get()),
              (std::vector<CString>{L"SetSettings({0b1a2c3d-0000-4000-8000-00000000a11d})", L"GetList()"}));

    FindStandin(L"gameenum", 0)->Script(BStr(L"hr:GetList"), BStr(L"0x80004005"));
    dlg->OnTimer(103);
    EXPECT_FALSE(dlg->m_timers.enumerator);
    dlg->OnTimer(103);
    EXPECT_TRUE(FindStandin(L"gameenum", 1));
    EXPECT_TRUE(dlg->m_timers.enumerator);
}

} // namespace
