// The composition thread's frames on the stand-in engine: the pacing decision
// alone, the running loop on the virtual clock, and single frames composed
// directly: device loss, presented frames, the eye tracker, the noise values and
// the animated items.
#include "views/VideoThread.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "common/LogCapture.h"
#include "common/SceneChangeCounter.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/WaitUntil.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CreatedMainDlg.h"
#include "scenes/VideoItem.h"
#include "views/FramePacing.h"

namespace {

constexpr int64_t kSecond = 10000000;
constexpr int64_t kStart = 1000 * kSecond;  // the virtual clock when a test begins

TEST(FramePacing, WaitsWhenFarAheadElseGoesOnWithTheNextGridPoint)
{
    struct Case {
        int64_t due, clock, frameTime;
        int32_t delayMs;
        DWORD waitMs;
        int64_t newDue;
    };
    const Case cases[] = {
        {100, 100, 10, 0, 0, 120},                      // on time: one grid point after now, plus one frame
        {100, 135, 10, 0, 0, 150},                      // late
        {2050000, 1000000, 10, 0, 5, 2050000},          // 105 ms ahead: waits until 100 ms before
        {1000005, 0, 10, 0, 1, 1000005},                // just over 100 ms ahead: the shortest wait
        {1000000, 0, 10, 0, 0, 1000000},                // within 100 ms: goes on early
        {2000000, 1950000, 400000, 100, 5, 2000000},    // the delay reads the clock 100 ms earlier
        {100, 100, 0, 0, 0, 200100},                    // no frame time: 10 ms steps
        {100, 100, -5, 0, 0, 200100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.due << " " << c.clock << " " << c.frameTime << " " << c.delayMs);
        const FramePacing pacing = DecideFramePacing(c.due, c.clock, c.frameTime, c.delayMs);
        EXPECT_EQ(pacing.waitMs, c.waitMs);
        EXPECT_EQ(pacing.due, c.newDue);
    }
}

// "Frame(due, clock)" lines of the engine's journal.
std::vector<std::pair<int64_t, int64_t>> FramesOf(IStandinControl* engine)
{
    std::vector<std::pair<int64_t, int64_t>> frames;
    for (const CString& line : JournalOf(engine)) {
        long long due = 0, clock = 0;
        if (swscanf(line, L"Frame(%lld, %lld)", &due, &clock) == 2) frames.emplace_back(due, clock);
    }
    return frames;
}

size_t CountLines(IStandinControl* control, const wchar_t* prefix)
{
    size_t count = 0;
    for (const CString& line : JournalOf(control))
        if (StringStartsWith(line, prefix)) ++count;
    return count;
}

// A main window that is never shown, its engine the stand-in; the thread runs
// only when a test starts it.
class CompositionThread : public StandinTest {
protected:
    void SetUp() override
    {
        thread().m_mainDlg = &dlg;
        ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        engine = ControlOf(dlg.m_renderEngine.Get());
        ASSERT_EQ(ScriptStandin(engine.Get(), L"clock", FormatString(L"%I64d", kStart)), S_OK);
    }
    void TearDown() override
    {
        thread().Stop();
        StandinTest::TearDown();
    }
    CVideoThread& thread() { return dlg.m_videoThread; }
    void SetFrameTime(int64_t frameTime)
    {
        ScopedLock lock(dlg.m_options.frameTimingLock);
        dlg.m_frameTime = frameTime;
    }
    bool WaitForFrames(size_t count)
    {
        return WaitUntil([&] { return FramesOf(engine.Get()).size() >= count; });
    }
    ComPtr<IRenderEngineObject> CreateObject(const wchar_t* xml)
    {
        ComPtr<IRenderEngineObject> object;
        EXPECT_EQ(dlg.m_renderEngine->CreateObject(BStr(xml), nullptr, object.Put()), S_OK);
        return object;
    }

    CCorvixMavrenDlg dlg;
    ComPtr<IStandinControl> engine;
};

TEST_F(CompositionThread, WithNoViewCreatedFramesFollowTheVirtualClockTwoFramesAhead)
{
    ScriptStandin(engine.Get(), L"clock:frames", L"1");
    const int64_t frame = 400000;
    SetFrameTime(frame);
    ASSERT_TRUE(thread().Create());
    ASSERT_TRUE(WaitForFrames(4));
    thread().Stop();
    const auto frames = FramesOf(engine.Get());
    EXPECT_EQ(frames[0], std::make_pair(kStart + 2 * frame, kStart));
    for (size_t index = 1; index < 4; ++index)
        EXPECT_EQ(frames[index], std::make_pair(kStart + int64_t(index + 2) * frame, kStart + int64_t(index + 1) * frame));
    ScopedLock lock(thread().m_sceneLock);
    EXPECT_EQ(thread().m_framesRendered, int64_t(frames.size()));
}

TEST_F(CompositionThread, AnExitWhileWaitingForAFramePresentsNoMore)
{
    // The clock stands still: after the first frame the next is three seconds off.
    SetFrameTime(kSecond);
    ASSERT_TRUE(thread().Create());
    ASSERT_TRUE(WaitForFrames(1));
    EXPECT_EQ(thread().Stop(), S_OK);
    EXPECT_EQ(FramesOf(engine.Get()).size(), 1u);
}

TEST_F(CompositionThread, FrameTimeBelowOneStepsByTenMillisecondsAndStillStops)
{
    ScriptStandin(engine.Get(), L"clock:frames", L"1");
    SetFrameTime(400000);
    ASSERT_TRUE(thread().Create());
    ASSERT_TRUE(WaitForFrames(2));
    SetFrameTime(0);
    const size_t before = FramesOf(engine.Get()).size();
    ASSERT_TRUE(WaitForFrames(before + 6));
    EXPECT_EQ(thread().Stop(), S_OK);
    const auto frames = FramesOf(engine.Get());
    // The frame in flight may still use the old time; the last ones use the new.
    for (size_t index = frames.size() - 3; index < frames.size(); ++index)
        EXPECT_EQ(frames[index].first - frames[index - 1].first, 100000) << index;
}

TEST_F(CompositionThread, LostDevicesAreResetWithTheStartUpWindowAndNotCounted)
{
    struct Case {
        const wchar_t* result;
        bool reset;
    };
    const Case cases[] = {{L"0x88760869", true}, {L"0x887A0005", true}, {L"0x887A0006", true},
                          {L"0x887A0007", true}, {L"0x80004005", false}, {L"0", false}};
    thread().m_startupWindow = reinterpret_cast<HWND>(0x10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ScriptStandin(engine.Get(), L"hr:Frame", c.result);
        engine->ClearJournal();
        const int64_t rendered = thread().m_framesRendered;
        LogCapture log;
        thread().ComposeFrame(kStart, kStart + 800000);
        EXPECT_EQ(FramesOf(engine.Get()), (std::vector<std::pair<int64_t, int64_t>>{{kStart + 800000, kStart}}));
        EXPECT_EQ(CountLines(engine.Get(), L"ResetDevice(window)"), c.reset ? 1u : 0u);
        const std::wstring logged = log.Text();
        const size_t line = logged.find(L"] QMT - D3D RESET\n");
        EXPECT_EQ(line != std::wstring::npos, c.reset) << logged;
        EXPECT_EQ(logged.find(L"QMT", line == std::wstring::npos ? 0 : line + 3), std::wstring::npos) << logged;
        EXPECT_EQ(thread().m_framesRendered, rendered + (c.reset ? 0 : 1));
    }
}

TEST_F(CompositionThread, FramesPresentedFollowTheFirstViewsScaledWorkspaceElseItsWorkspace)
{
    const wchar_t* const kPresenting =
        L"<object id=\"workspace-0\" type=\"scene\"><render left=\"0\" top=\"0\" right=\"8\" bottom=\"8\" hwnd=\"1\" "
        L"mode=\"0\" /></object>";
    const wchar_t* const kOffScreen = L"<object id=\"workspacescaled-0\" type=\"scene\" />";
    struct Case {
        const wchar_t* workspace;
        const wchar_t* scaled;
        int64_t presented;
    };
    const Case cases[] = {
        {kPresenting, nullptr, 1},
        {kPresenting, kOffScreen, 0},  // the scaled one is on screen, and it presents nothing
        {nullptr, nullptr, 0},
    };
    dlg.m_views[0]->m_created = 1;
    CVideoDlg::EngineObjects& objects = dlg.m_views[0]->m_video.m_objects;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.workspace != nullptr) << (c.scaled != nullptr));
        objects.workspace = c.workspace ? CreateObject(c.workspace) : nullptr;
        objects.scaledWorkspace = c.scaled ? CreateObject(c.scaled) : nullptr;
        const int64_t presented = thread().m_framesPresented, rendered = thread().m_framesRendered;
        thread().ComposeFrame(kStart, kStart);
        EXPECT_EQ(thread().m_framesPresented, presented + c.presented);
        EXPECT_EQ(thread().m_framesRendered, rendered + 1);
    }
    objects = {};
}

TEST_F(CompositionThread, EyeTrackerPositionGoesOnceAndActiveOnlyWhileTracking)
{
    struct Case {
        int32_t newPoint;
        const wchar_t* state;
        int32_t stateReceived;
        bool position;
        const wchar_t* active;
    };
    const Case cases[] = {
        {1, L"tracking", 1, true, L"1"},
        {0, L"tracking", 1, false, L"1"},
        {0, L"calibrating", 1, false, L"0"},
        {1, L"tracking", 0, true, L"0"},
    };
    CTobiiCB& tracker = *dlg.m_plugins.tobii.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        {
            ScopedLock lock(tracker.m_lock);
            tracker.m_gazeUpdated = c.newPoint;
            tracker.m_gazeX = 640;
            tracker.m_gazeY = -12;
            tracker.m_deviceState = c.state;
            tracker.m_deviceStateUpdated = c.stateReceived;
        }
        engine->ClearJournal();
        thread().ComposeFrame(kStart, kStart);
        EXPECT_EQ(CountLines(engine.Get(), L"SetIntPairParameter(objtype\\tobii\\pos, 640, -12)"), c.position ? 1u : 0u);
        EXPECT_EQ(CountLines(engine.Get(), L"SetIntParameter(objtype\\tobii\\active, " + CString(c.active) + L")"), 1u);
        EXPECT_EQ(tracker.m_gazeUpdated, 0);
    }
}

TEST_F(CompositionThread, NoiseTargetsGetANewSecondValueEveryFrame)
{
    dlg.m_noiseSeeds[0] = 0.25f;
    const ComPtr<IRenderEngineObject> target = CreateObject(L"<object id=\"noise\" type=\"scene\" />");
    dlg.m_outputs.noiseRegistry[L"out"] = target;
    std::vector<float> seconds;
    for (int frame = 0; frame < 3; ++frame) {
        thread().ComposeFrame(kStart, kStart);
        seconds.push_back(dlg.m_noiseSeeds[1]);
    }
    dlg.m_outputs.noiseRegistry.clear();
    EXPECT_EQ(dlg.m_noiseSeeds[0], 0.25f);
    EXPECT_NE(seconds[0], seconds[1]);
    EXPECT_NE(seconds[1], seconds[2]);
    const ComPtr<IStandinControl> control = ControlOf(target.Get());
    EXPECT_EQ(CountLines(control.Get(), L"SetParameter(objects, <object>\t<object id=\"obj-randomnoise-out\""), 3u);
}

// Animated items of one scene of the main window.
class AnimatedItems : public CompositionThread {
protected:
    void SetUp() override
    {
        CompositionThread::SetUp();
        ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
        scene = dlg.m_scenes.m_scenes.front();
        scene->AddListener(&counter);
    }
    void TearDown() override
    {
        scene->RemoveListener(&counter);
        dlg.m_animatingItems.clear();
        scene->m_items.clear();
        scene.Reset();
        CompositionThread::TearDown();
    }
    ComPtr<CVideoItem> AddItem()
    {
        ComPtr<CVideoItem> item;
        EXPECT_EQ(CreateVideoItem(item), S_OK);
        item->BindOwnerFromSource(scene.Get());
        scene->m_items.push_back(item);
        dlg.m_animatingItems.push_back(item);
        return item;
    }
    // A linear move of one second from kStart.
    static void StartMove(CVideoItem& item)
    {
        item.m_transitionStart = kStart;
        item.m_transitionDuration = kSecond;
        item.m_transitionMode = kTransitionEase;
        item.m_transitionFlags = kTransitionPresetValues;
    }
    bool Listed(const CVideoItem* item) const
    {
        for (const ComPtr<CVideoItem>& entry : dlg.m_animatingItems)
            if (entry.Get() == item) return true;
        return false;
    }

    SceneChangeCounter counter;
    ComPtr<CVideoPlaceConfig> scene;
};

TEST_F(AnimatedItems, AnEasedMoveIsHalfWayAtHalfTimeAndLeavesTheListWithItsLastFrame)
{
    const ComPtr<CVideoItem> item = AddItem();
    StartMove(*item);
    thread().ComposeFrame(kStart + kSecond / 2, 0);
    EXPECT_FLOAT_EQ(item->m_transitionProgress, 0.5f);
    EXPECT_TRUE(Listed(item.Get()));
    thread().ComposeFrame(kStart + kSecond, 0);
    EXPECT_FLOAT_EQ(item->m_transitionProgress, 1.0f);
    EXPECT_EQ(item->m_transitionFlags, 0u);
    EXPECT_FALSE(Listed(item.Get()));
    EXPECT_EQ(counter.calls, 2);
    thread().ComposeFrame(kStart + 2 * kSecond, 0);
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(AnimatedItems, LookAndPlacementRefreshOnlyWhenThePresetAnimatesThem)
{
    struct Case {
        int32_t look, placement;
    };
    for (const Case& c : {Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.look << c.placement);
        const ComPtr<CVideoItem> item = AddItem();
        item->m_ccBrightnessAn = item->m_ccContrastAn = item->m_ccHueAn = item->m_ccSaturationAn = item->m_alphaAn = c.look;
        item->m_posAn = item->m_cropAn = item->m_rotateXAn = item->m_rotateYAn = c.placement;
        StartMove(*item);
        // Stale results that only a refresh replaces.
        item->m_colorMatrix = Matrix4{};
        std::fill(std::begin(item->m_displayedRect), std::end(item->m_displayedRect), -7.0f);
        thread().ComposeFrame(kStart + kSecond / 4, 0);
        EXPECT_EQ(item->m_colorMatrix.m[0] != 0.0f, c.look == 1);
        EXPECT_EQ(item->m_displayedRect[0] != -7.0f, c.placement == 1);
    }
}

TEST_F(AnimatedItems, ThreeMovingItemsOfASceneTellItOncePerFrame)
{
    for (int count = 0; count < 3; ++count) StartMove(*AddItem());
    thread().ComposeFrame(kStart + kSecond / 4, 0);
    EXPECT_EQ(counter.calls, 1);
    thread().ComposeFrame(kStart + kSecond / 2, 0);
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(AnimatedItems, AShowEffectRunsItsTimeThenEndsAndLeavesTheList)
{
    const ComPtr<CVideoItem> item = AddItem();
    item->m_transitionTime = 500;
    item->m_itemTransitionRunning = 1;
    item->m_itemTransitionRegisters[0][0] = 0.0f;
    item->m_itemTransitionRegisters[0][2] = 1.0f;
    item->m_effectStartTime = kStart;
    thread().ComposeFrame(kStart + kSecond / 4, 0);
    EXPECT_FLOAT_EQ(item->m_itemTransitionRegisters[0][1], 0.5f);
    EXPECT_FLOAT_EQ(item->m_itemTransitionRegisters[0][3], 0.5f);
    EXPECT_TRUE(Listed(item.Get()));
    EXPECT_EQ(counter.calls, 0);
    thread().ComposeFrame(kStart + kSecond / 2, 0);
    EXPECT_FLOAT_EQ(item->m_itemTransitionRegisters[0][1], 1.0f);
    EXPECT_EQ(item->m_itemTransitionRunning, 0);
    EXPECT_FALSE(Listed(item.Get()));
    EXPECT_EQ(counter.calls, 1);
}

// The views list changes while the thread walks it in every frame.
class CompositionThreadViews : public CreatedMainDlg {
protected:
    void BeforeCreate() override
    {
        ASSERT_EQ(StandinRegistry()->ScriptNext(BStr(L"render"), BStr(L"clock:realtime"), BStr(L"1")), S_OK);
    }
    int64_t FramesRendered()
    {
        ScopedLock lock(dlg->m_videoThread.m_sceneLock);
        return dlg->m_videoThread.m_framesRendered;
    }
};

TEST_F(CompositionThreadViews, FramesGoOnWhileTheViewCountChanges)
{
    ASSERT_EQ(dlg->SetProperty(L"frametime", L"166666", 255), S_OK);
    // Each change makes or ends two views' windows, thousands of calls into the
    // system between them: twenty changes meet the frames often enough.
    for (int change = 0; change < 20; ++change) {
        SCOPED_TRACE(change);
        ASSERT_EQ(dlg->SetProperty(L"viewscount", change % 2 ? L"1" : L"3", 255), S_OK);
        const int64_t before = FramesRendered();
        ASSERT_TRUE(WaitUntil([&] { return FramesRendered() > before; }));
    }
    EXPECT_EQ(dlg->m_views.size(), 1u);
}

} // namespace
