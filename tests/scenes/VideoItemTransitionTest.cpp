#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/RenderEngine.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr int64_t kMillisecond = 10000;  // reference-clock units

// A one-second transition beginning at 5 s.
void StartTransition(CVideoItem& item, const char* easing, uint32_t mode = kTransitionEase)
{
    item.m_transitionStart = 5000 * kMillisecond;
    item.m_transitionDuration = 1000 * kMillisecond;
    item.m_transitionMode = mode;
    item.m_transitionEasing = easing;
    item.m_transitionFlags = kTransitionPresetValues | kTransitionVisible;
}

TEST(VideoItemTransition, ProgressFollowsTheClockThroughTheNamedCurve)
{
    ComPtr<CVideoItem> item;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(item));
    struct Case {
        const char* easing;
        uint32_t mode;
        int64_t now;
        float progress;
    } cases[] = {
        {"", kTransitionEase, 5500 * kMillisecond, 0.5f},
        {"", kTransitionEase, 4000 * kMillisecond, 0.0f},  // before the start
        {"", kTransitionEase, 9000 * kMillisecond, 1.0f},  // past the end
        {"easeInQuad", kTransitionEase, 5500 * kMillisecond, 0.25f},
        {"EaseInQuad", kTransitionEase, 5500 * kMillisecond, 0.5f},  // names match case-sensitively
        {"easeInQuad", kTransitionStep, 5500 * kMillisecond, 0.5f},  // no curve in step mode
        {"easeOutBack", kTransitionEase, 5500 * kMillisecond, 1.0876975f},  // overshoots
    };
    for (const Case& c : cases) {
        StartTransition(*item, c.easing, c.mode);
        item->AdvanceTransition(c.now);
        EXPECT_EQ(item->m_transitionNow, c.now);
        EXPECT_NEAR(item->m_transitionProgress, c.progress, 1e-6f) << c.easing << " at " << c.now;
    }

    // A duration of 0 counts as one unit.
    StartTransition(*item, "");
    item->m_transitionDuration = 0;
    item->AdvanceTransition(item->m_transitionStart + 1);
    EXPECT_EQ(item->m_transitionProgress, 1.0f);
}

TEST(VideoItemTransition, ReadersBlendFromStateIntoTheValuesInForce)
{
    ComPtr<CVideoItem> item;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(item));
    item->m_fromState.m_visible = 0;
    item->m_fromState.m_ccHue = 0;
    item->m_fromState.m_rotateX = 100;
    item->m_fromState.m_ccContrast = 50;
    const float from[4] = {0, 0, 0.5f, 0.5f};
    std::copy(from, from + 4, item->m_fromState.m_position);
    item->m_fromState.m_crop[0] = 0.2f;
    item->m_visible = 1;
    item->m_ccHue = 10;
    item->m_rotateX = -100;
    item->m_ccContrast = 0;
    item->m_ccContrastAn = 0;  // not kept per preset: never animates
    StartTransition(*item, "");

    item->AdvanceTransition(5990 * kMillisecond);
    EXPECT_EQ(item->GetAnimatedVisible(), 0);  // shown only at the very end
    EXPECT_EQ(item->GetAnimatedHue(), 9);      // 9.9 truncated
    EXPECT_EQ(item->GetAnimatedContrast(), 0);
    item->AdvanceTransition(5250 * kMillisecond);
    EXPECT_EQ(item->GetAnimatedRotateX(), 50);
    float rect[4], crop[4];
    item->GetAnimatedRect(rect);
    EXPECT_FLOAT_EQ(rect[2], 0.625f);
    EXPECT_FLOAT_EQ(rect[3], 0.625f);
    item->GetAnimatedCrop(crop);
    EXPECT_FLOAT_EQ(crop[0], 0.15f);
    item->AdvanceTransition(6000 * kMillisecond);
    EXPECT_EQ(item->GetAnimatedVisible(), 1);

    // Step mode holds the whole from state until the start.
    StartTransition(*item, "", kTransitionStep);
    item->AdvanceTransition(4999 * kMillisecond);
    EXPECT_EQ(item->GetAnimatedRotateX(), 100);
    item->GetAnimatedRect(rect);
    EXPECT_EQ(rect[2], 0.5f);
    item->AdvanceTransition(5000 * kMillisecond);
    EXPECT_EQ(item->GetAnimatedRotateX(), -100);
    item->GetAnimatedRect(rect);
    EXPECT_EQ(rect[2], 1.0f);

    // Only the visibility animating: the other values are the ones in force.
    item->m_transitionFlags = kTransitionVisible;
    item->m_transitionMode = kTransitionEase;
    item->AdvanceTransition(5500 * kMillisecond);
    EXPECT_EQ(item->GetAnimatedHue(), 10);
    EXPECT_EQ(item->GetAnimatedVisible(), 0);
}

TEST(VideoItemTransition, PointerMovesPassAtMostAtTheFrameRate)
{
    ComPtr<CVideoSource> source;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoSource(source));
    EXPECT_TRUE(source->AllowFrame(1));  // the first always
    EXPECT_FALSE(source->AllowFrame(1)); // within the same second
    EXPECT_TRUE(source->AllowFrame(0.5f));  // below 1 fps nothing is held back
    EXPECT_TRUE(source->AllowFrame(0.5f));
}

} // namespace

namespace {

class VideoItemTransitionOnTheEngineClock : public StandinTest {};

// The composition thread advances a running transition once per frame with the
// render engine's clock; here the test moves the stand-in's virtual clock itself.
TEST_F(VideoItemTransitionOnTheEngineClock, FrameByFrame)
{
    ComPtr<IRenderEngine> engine;
    ASSERT_EQ(engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(engine.As(clock), S_OK);
    const ComPtr<IStandinControl> control = ControlOf(engine.Get());

    ComPtr<CVideoItem> item;
    ASSERT_HRESULT_SUCCEEDED(CreateVideoItem(item));
    StartTransition(*item, "easeInOutQuad");  // 5 s to 6 s

    struct Frame { int64_t clockMs; float progress; };
    const Frame frames[] = {{4960, 0.0f}, {5000, 0.0f}, {5250, 0.125f}, {5500, 0.5f}, {5750, 0.875f}, {6040, 1.0f}};
    for (const Frame& frame : frames) {
        ASSERT_EQ(ScriptStandin(control.Get(), L"clock", FormatString(L"%I64d", frame.clockMs * kMillisecond)), S_OK);
        REFERENCE_TIME now = 0;
        ASSERT_EQ(clock->GetTime(&now), S_OK);
        item->AdvanceTransition(now);
        EXPECT_NEAR(item->m_transitionProgress, frame.progress, 1e-6f) << frame.clockMs << " ms";
    }
}

} // namespace
