// Editing items of a view's workspace with the mouse: moving with its limits
// and snapping, resizing, cropping, rotating, the selection a click leaves,
// Ctrl+wheel through stacked items, and a window shrunk to nothing.
#include <algorithm>

#include "WorkspaceMouseTesting.h"
#include "core/StringHelpers.h"

namespace {

CString GuidText(const GUID& id)
{
    CString text;
    FormatGuid(text, id);
    return text;
}

constexpr Rect4 kA{0.25f, 0.125f, 0.5f, 0.375f}, kB{0.625f, 0.625f, 0.875f, 0.875f};
constexpr int kAx = 240, kAy = 90, kBx = 480, kBy = 270;  // inside A and B, away from their borders

// ---- Moving ----

TEST_F(WorkspaceMouse, CtrlMoveSnapsToANeighbourWithinTenPixelsAndToTheBorderFromOutside)
{
    const ComPtr<CVideoItem> a = AddItem(kA), b = AddItem(kB);
    Press(kAx, kAy, MK_CONTROL);
    const CVideoDlg::SnapGuide& x = Video().m_snapGuides[0];

    DragBy(68, 0, MK_CONTROL);  // right edge 12 px from B
    EXPECT_NEAR(Pos(*a).l, 0.35625f, 1e-6f);
    EXPECT_EQ(x.flags, 0);

    DragBy(70, 0, MK_CONTROL);  // 10 px: pulled on; the centre line is as near and loses
    EXPECT_RECT(Pos(*a), 0.375f, 0.125f, 0.625f, 0.375f);
    EXPECT_EQ(x.flags, 1);
    EXPECT_FLOAT_EQ(x.line, 0.625f);
    EXPECT_FLOAT_EQ(x.rect[0], kB.l);
    EXPECT_FLOAT_EQ(x.rect[2], kB.r);

    DragBy(-175, 0, MK_CONTROL);  // 15 px outside the frame: put against its border
    EXPECT_FLOAT_EQ(Pos(*a).l, 0.0f);
    EXPECT_EQ(x.flags, 1);
    EXPECT_FLOAT_EQ(x.line, -1.0f);
    EXPECT_FLOAT_EQ(x.rect[0], -1.0f);

    DragBy(-185, 0, MK_CONTROL);  // 25 px outside: left alone
    EXPECT_FLOAT_EQ(Pos(*a).l, -0.039063f) << "-0.0390625 kept to six decimals, half away from zero";
    EXPECT_EQ(x.flags, 0);
    Release(-185, 0);
    EXPECT_EQ(Video().m_mouse.dragging, 0);
}

TEST_F(WorkspaceMouse, MoveLeavesTheFrameByHalfTheItemAtMostOrStaysInsideItsBounds)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    Press(kAx, kAy);
    DragBy(-640, -360);
    EXPECT_RECT(Pos(*a), -0.125f, -0.125f, 0.125f, 0.125f);
    Release(-640, -360);

    const ComPtr<CVideoItem> bounded = AddItem(kB);
    const float bounds[4] = {0, 0, 1, 1};
    std::copy(bounds, bounds + 4, bounded->m_posBounds);
    Press(kBx, kBy);
    DragBy(-640, 200);
    EXPECT_RECT(Pos(*bounded), 0.0f, 0.75f, 0.25f, 1.0f);
    Release(-640, 200);
}

TEST_F(WorkspaceMouse, AWindowShrunkToNothingWritesNothingUntilTheRelease)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    Press(kAx, kAy);
    DragBy(10, 0);
    const Rect4 before = Pos(*a);
    ::SetWindowPos(Window(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DragBy(50, 20);
    const Rect4 after = Pos(*a);
    EXPECT_TRUE(std::isfinite(after.l) && std::isfinite(after.t) && std::isfinite(after.r) && std::isfinite(after.b));
    EXPECT_RECT(after, before.l, before.t, before.r, before.b);
    Release(50, 20);
    EXPECT_EQ(Video().m_mouse.dragging, 0);
}

// ---- Resizing, cropping, rotating ----

TEST_F(WorkspaceMouse, ResizeFromTheCornerKeepsTwentyPixelsTheFrameAndTheSizeBounds)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    Hover(318, 133);
    ASSERT_EQ(Video().m_mouse.onHandle, 1);
    EXPECT_EQ(Video().m_mouse.handle, 6);
    Send(WM_SETCURSOR, 0, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZENWSE));

    Press(318, 133);
    DragBy(64, 36);
    EXPECT_RECT(Pos(*a), 0.25f, 0.125f, 0.6f, 0.475f);
    DragBy(-400, -300);
    EXPECT_RECT(Pos(*a), 0.25f, 0.125f, 0.28125f, 0.180556f);
    DragBy(600, 400);
    EXPECT_RECT(Pos(*a), 0.25f, 0.125f, 1.0f, 1.0f);
    a->m_sizeBounds[0] = a->m_sizeBounds[1] = 0.5f;
    DragBy(600, 400);
    EXPECT_RECT(Pos(*a), 0.25f, 0.125f, 0.75f, 0.625f);
    Release(600, 400);
}

TEST_F(WorkspaceMouse, KeepAspectHoldsTheShapeAndShiftFreesIt)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    a->GetSource()->m_nativeSize = {1280, 720};
    a->m_keepAr = 1;
    Press(318, 133);
    DragBy(64, 0);
    EXPECT_RECT(Pos(*a), 0.25f, 0.125f, 0.6f, 0.475f);
    DragBy(64, 0, MK_SHIFT);
    EXPECT_RECT(Pos(*a), 0.25f, 0.125f, 0.6f, 0.375f);
    Release(64, 0);
}

TEST_F(WorkspaceMouse, AltOnAHandleCropsTheEdgeOverTheContent)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    SetKeys({VK_MENU});
    Hover(318, kAy);
    ASSERT_EQ(Video().m_mouse.handle, 7);
    EXPECT_EQ(Video().m_mouse.handleCursor, Video().m_cursors.crop[7]);
    Press(318, kAy);
    DragBy(-40, 0);
    EXPECT_FLOAT_EQ(Pos(*a).r, 0.4375f);
    EXPECT_FLOAT_EQ(a->GetCropRef()[2], 0.25f);
    DragBy(100, 0);  // the content's own border stops the edge
    EXPECT_FLOAT_EQ(Pos(*a).r, 0.5f);
    EXPECT_FLOAT_EQ(a->GetCropRef()[2], 0.0f);
    Release(100, 0);
}

TEST_F(WorkspaceMouse, ShiftDragRotatesAndCtrlShiftFollowsTheLargerOffset)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    Press(kAx, kAy, MK_SHIFT);
    DragBy(30, -20, MK_SHIFT);
    EXPECT_EQ(a->GetRotateXRef(), -20);
    EXPECT_EQ(a->GetRotateYRef(), -30);
    Release(30, -20, MK_SHIFT);
    EXPECT_RECT(Pos(*a), kA.l, kA.t, kA.r, kA.b);

    a->GetRotateXRef() = a->GetRotateYRef() = 0;
    Press(kAx, kAy, MK_SHIFT | MK_CONTROL);
    const struct {
        int dx, dy, x, y;
    } kSteps[] = {{30, -20, 0, -30}, {5, -40, -40, 0}, {45, -10, 0, -45}};
    for (const auto& step : kSteps) {
        DragBy(step.dx, step.dy, MK_SHIFT | MK_CONTROL);
        EXPECT_EQ(a->GetRotateXRef(), step.x) << step.dx << "," << step.dy;
        EXPECT_EQ(a->GetRotateYRef(), step.y) << step.dx << "," << step.dy;
    }
    Release(45, -10);

    a->m_rotateZ = 15;
    Send(WM_LBUTTONDBLCLK, MK_SHIFT, kAx, kAy);
    EXPECT_EQ(a->GetRotateXRef(), 0);
    EXPECT_EQ(a->GetRotateYRef(), 0);
    EXPECT_EQ(a->m_rotateZ, 0);
}

// ---- Selection by clicks ----

TEST_F(WorkspaceMouse, ClicksSelectAndDraggingAnotherItemLeavesTheSelection)
{
    const ComPtr<CVideoItem> a = AddItem(kA), b = AddItem(kB);
    Click(kAx, kAy);
    EXPECT_EQ(Selection(), std::vector<CVideoItem*>{a.Get()});

    // B dragged while A is selected: B alone moves, A stays selected.
    Press(kBx, kBy);
    DragBy(-32, 0);
    Release(-32, 0);
    EXPECT_FLOAT_EQ(Pos(*b).l, 0.575f);
    EXPECT_RECT(Pos(*a), kA.l, kA.t, kA.r, kA.b);
    EXPECT_EQ(Selection(), std::vector<CVideoItem*>{a.Get()});

    Click(kBx - 32, kBy);
    EXPECT_EQ(Selection(), std::vector<CVideoItem*>{b.Get()});
    Click(kAx, kAy, MK_CONTROL);
    std::vector<CVideoItem*> both = Selection();
    std::sort(both.begin(), both.end());
    std::vector<CVideoItem*> expected{a.Get(), b.Get()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(both, expected);
    Click(kAx, kAy, MK_CONTROL);
    EXPECT_EQ(Selection(), std::vector<CVideoItem*>{b.Get()});

    Click(600, 20);  // empty workspace
    EXPECT_TRUE(Selection().empty());
}

TEST_F(WorkspaceMouse, ALockedItemInTheSelectionKeepsItFromMoving)
{
    const ComPtr<CVideoItem> a = AddItem(kA), b = AddItem(kB);
    dlg->m_options.viewportSelectLocked = 1;
    b->m_lockMove = 1;
    Click(kAx, kAy);
    Click(kBx, kBy, MK_CONTROL);
    ASSERT_EQ(Selection().size(), 2u);
    Press(kAx, kAy);
    DragBy(64, 0);
    Release(64, 0);
    EXPECT_RECT(Pos(*a), kA.l, kA.t, kA.r, kA.b);

    // Without "vpselsrclocked" a locked item is not even highlighted.
    dlg->m_options.viewportSelectLocked = 0;
    Hover(kBx, kBy);
    EXPECT_NE(View(0).m_highlightedItem.Get(), b.Get());
}

TEST_F(WorkspaceMouse, ASelectedMemberDragsItsGroupAndKeepsItsPlaceInIt)
{
    const ComPtr<CVideoItem> group = AddItem(kA, nullptr, true);
    const ComPtr<CVideoItem> member = AddItem({0, 0, 0.5f, 0.5f}, NestedSceneOf(*group));
    group->UpdateTransform();  // the group is drawn around its member
    View(0).m_selection = {group, member};
    Press(200, 67);  // the member's centre
    DragBy(64, 0);
    Release(64, 0);
    EXPECT_RECT(Pos(*group), 0.35f, 0.125f, 0.6f, 0.375f);
    EXPECT_RECT(Pos(*member), 0.0f, 0.0f, 0.5f, 0.5f);
}

TEST_F(WorkspaceMouse, LostCaptureEndsTheDrag)
{
    const ComPtr<CVideoItem> a = AddItem(kA);
    Press(kAx, kAy);
    DragBy(32, 0);
    ASSERT_EQ(Video().m_mouse.dragging, 1);
    ::ReleaseCapture();
    EXPECT_EQ(Video().m_mouse.dragging, 0);
    EXPECT_TRUE(Video().m_mouse.moved.empty());
}

// The source list or a page moving the highlight during a drag ends the drag.
TEST_F(WorkspaceMouse, AHighlightFromElsewhereEndsTheDrag)
{
    const ComPtr<CVideoItem> a = AddItem(kA), b = AddItem(kB);
    const Rect4 start = Pos(*a);
    Press(kAx, kAy);
    DragBy(32, 0);
    ASSERT_EQ(Video().m_mouse.dragging, 1);
    const Rect4 dragged = Pos(*a);
    ASSERT_NE(dragged.l, start.l);

    EXPECT_EQ(Video().SetHighlightedItem(b.Get()), S_OK);
    EXPECT_EQ(Video().m_mouse.dragging, 0);
    DragBy(64, 0);
    EXPECT_RECT(Pos(*a), dragged.l, dragged.t, dragged.r, dragged.b);
    Release(64, 0);
}

// An item removed under the mouse is let go: the next press or button goes to no removed item.
TEST_F(WorkspaceMouse, ARemovedItemIsNeitherThePressTargetNorTheContentsHolder)
{
    const ComPtr<CVideoItem> a = AddItem(kA), b = AddItem(kA);
    Click(kAx, kAy);  // b, on top, is selected: a press there acts on it
    Hover(kAx, kAy);
    ASSERT_EQ(Video().m_mouse.pressTarget.Get(), b.Get());
    Video().m_mouse.contentItem = b;  // its content holds the left button
    Video().m_mouse.contentCapture = 1;
    ASSERT_EQ(dlg->Call(L"removesrc", GuidText(a->m_id), 255), S_OK);  // another item: nothing let go
    EXPECT_EQ(Video().m_mouse.pressTarget.Get(), b.Get());
    EXPECT_EQ(Video().m_mouse.contentItem.Get(), b.Get());

    ASSERT_EQ(dlg->Call(L"removesrc", GuidText(b->m_id), 255), S_OK);
    EXPECT_FALSE(Video().m_mouse.pressTarget);
    EXPECT_FALSE(Video().m_mouse.contentItem);
    EXPECT_EQ(Video().m_mouse.contentCapture, 0u);
    EXPECT_FALSE(View(0).m_highlightedItem);
}

TEST_F(WorkspaceMouse, CtrlWheelWalksThroughStackedItems)
{
    const ComPtr<CVideoItem> a = AddItem(kA), b = AddItem(kA), c = AddItem(kA);
    POINT screen{kAx, kAy};
    ::ClientToScreen(Window(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    Hover(kAx, kAy);
    ASSERT_EQ(View(0).m_highlightedItem.Get(), c.Get());
    SetKeys({VK_CONTROL});
    const struct {
        short delta;
        CVideoItem* expected;
    } kTurns[] = {{-120, b.Get()}, {-240, a.Get()}, {120, b.Get()}};
    for (const auto& turn : kTurns) {
        ::SendMessageW(Window(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(turn.delta)), MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(View(0).m_highlightedItem.Get(), turn.expected) << turn.delta;
    }
    // The chosen item stays picked while the cursor stays on it.
    for (int i = 0; i < 2; ++i) {
        Hover(kAx, kAy);
        EXPECT_EQ(View(0).m_highlightedItem.Get(), b.Get()) << i;
    }
}

} // namespace
