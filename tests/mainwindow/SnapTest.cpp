// The snap search on its own: what attracts a dragged edge and what the guide
// of its axis then holds.
#include "WorkspaceMouseTesting.h"

namespace {

using Guide = CVideoDlg::SnapGuide;

TEST_F(WorkspaceMouse, AloneOnlyTheCentreLineAttractsAnEdge)
{
    const ComPtr<CVideoItem> dragged = AddItem({0.49f, 0.1f, 0.8f, 0.3f});
    Guide guide;
    float low = 0.49f;
    ASSERT_EQ(Video().SnapLowEdge(low, 0.8f, 640, 0, guide, dragged.Get()), 3);
    EXPECT_FLOAT_EQ(low, 0.5f);
    EXPECT_FLOAT_EQ(guide.line, 0.5f);
    EXPECT_FLOAT_EQ(guide.rect[0] + guide.rect[1] + guide.rect[2] + guide.rect[3], 0.0f);

    // A moved item's border is pulled onto the frame only from outside.
    float left = 0.01f, right = 0.2f;
    EXPECT_EQ(Video().SnapMovingRect(left, right, -0.1f, 1.1f, 640, 0, guide, {dragged.Get()}), 0);
    EXPECT_FLOAT_EQ(left, 0.01f);
}

TEST_F(WorkspaceMouse, TheHigherOfTwoEquallyNearItemsWinsAndEdgesOffTheFrameNeverAttract)
{
    const ComPtr<CVideoItem> lower = AddItem({0.0625f, 0.1f, 0.25f, 0.2f}), upper = AddItem({0.28125f, 0.5f, 0.5f, 0.6f});
    const ComPtr<CVideoItem> hanging = AddItem({-0.1f, 0.7f, 0.05f, 0.8f});
    Guide guide;
    float value = 0.265625f;  // 10 px from both
    ASSERT_EQ(Video().SnapValueInRange(value, 0, 1, 640, 0, guide, nullptr), 1);
    EXPECT_FLOAT_EQ(guide.rect[0], 0.28125f) << "the topmost of the two";
    EXPECT_FLOAT_EQ(value, 0.28125f);

    value = -0.095f;  // near the hanging item's left edge, which lies outside the frame
    EXPECT_EQ(Video().SnapValueInRange(value, -1, 1, 640, 0, guide, nullptr), 0);
    EXPECT_FLOAT_EQ(value, -0.095f);
}

} // namespace
