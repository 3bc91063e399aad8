// The resize frame of HTML dialogs: which sides a press grabs, how a drag moves
// them within the minimum size, and the frame following the dialog's size.
#include "HtmlDialogTesting.h"
#include "views/BorderDlg.h"

namespace {

TEST(BorderDlg, APressGrabsTheSidesWithinTheGrabZone)
{
    const SIZE client{400, 300};
    const struct {
        POINT point;
        int hit;
    } cases[] = {
        {{20, 150}, CBorderDlg::kLeft},
        {{390, 150}, CBorderDlg::kRight},
        {{200, 10}, CBorderDlg::kTop},
        {{200, 290}, CBorderDlg::kBottom},
        {{10, 30}, CBorderDlg::kLeft | CBorderDlg::kTop},  // on the left band, near the top: the corner
        {{390, 290}, CBorderDlg::kRight | CBorderDlg::kBottom},
        {{200, 150}, 0},
        {{40, 260}, 0},  // the zone's own edges grab nothing
    };
    for (const auto& test : cases)
        EXPECT_EQ(CBorderDlg::HitTest(test.point, client, 40), test.hit) << test.point.x << "," << test.point.y;
}

TEST(BorderDlg, ADragMovesTheGrabbedSidesDownToTheMinimumSize)
{
    const RECT start{100, 100, 500, 400};
    const SIZE minimum{320, 240};
    const struct {
        int hit;
        POINT delta;
        RECT result;
    } cases[] = {
        {CBorderDlg::kLeft, {200, 0}, {180, 100, 500, 400}},  // stops at the minimum width; the right stays
        {CBorderDlg::kRight, {-200, 0}, {100, 100, 420, 400}},
        {CBorderDlg::kLeft | CBorderDlg::kTop, {-10, -20}, {90, 80, 500, 400}},
        {CBorderDlg::kBottom, {30, 50}, {100, 100, 500, 450}},
        {CBorderDlg::kTop, {0, 500}, {100, 160, 500, 400}},
        {0, {50, 50}, start},
    };
    for (const auto& test : cases) {
        const RECT rect = CBorderDlg::DragRect(start, test.hit, test.delta, minimum);
        EXPECT_TRUE(::EqualRect(&rect, &test.result))
            << test.hit << ": " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
}

class BorderFrame : public StandinTest {};

TEST_F(BorderFrame, TheFrameCoversTheDialogAndFollowsItsSize)
{
    CTestHtmlDlg dialog;
    ASSERT_TRUE(dialog.Create(CControlHtmlDlg::kTemplateId));
    ASSERT_TRUE(dialog.m_border.ShowAround(dialog.m_hWnd, 8));
    const HWND frame = dialog.m_border.m_hWnd;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(::GetParent(frame), dialog.m_hWnd);
    EXPECT_EQ(::GetWindow(dialog.m_hWnd, GW_CHILD), frame);  // on top of the dialog's children
    EXPECT_TRUE(::GetWindowLongPtrW(frame, GWL_STYLE) & WS_VISIBLE);

    dialog.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{}, covered{};
    dialog.GetClientRect(&client);
    ::GetClientRect(frame, &covered);
    EXPECT_EQ(covered.right, client.right);
    EXPECT_EQ(covered.bottom, client.bottom);
    // Only the band along the edges is the frame's.
    const HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(frame, region), COMPLEXREGION);
    EXPECT_TRUE(::PtInRegion(region, 3, 3));
    EXPECT_FALSE(::PtInRegion(region, 50, 50));
    ::DeleteObject(region);

    // Shown again it refits; closed it is gone.
    EXPECT_TRUE(dialog.m_border.ShowAround(dialog.m_hWnd, 8));
    EXPECT_EQ(dialog.m_border.m_hWnd, frame);
    dialog.m_border.Close();
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(dialog.m_border.m_hWnd, nullptr);
}

} // namespace

namespace {

// A frame around a child window: a press on the left band near the top grabs the
// corner, and the drag moves the child in its parent's client coordinates, never
// narrower than the minimum.
TEST(BorderDlgDrag, AChildTargetMovesInItsParentsClientArea)
{
    const HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 900, 700, nullptr,
                                          nullptr, nullptr, nullptr);
    const HWND target = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 50, 50, 400, 300, parent,
                                          nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && target);
    CBorderDlg frame;
    ASSERT_TRUE(frame.ShowAround(target, 20));
    RECT client{};
    ::GetClientRect(target, &client);
    const POINT targetOrigin = [&] {
        POINT origin{0, 0};
        ::ClientToScreen(target, &origin);
        return origin;
    }();

    const auto press = [&](POINT at) {
        ::SetCursorPos(targetOrigin.x + at.x, targetOrigin.y + at.y);
        frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    };
    const auto dragTo = [&](POINT at) {
        ::SetCursorPos(targetOrigin.x + at.x, targetOrigin.y + at.y);
        frame.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    };
    const auto placed = [&] {
        RECT rect{};
        ::GetWindowRect(target, &rect);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };

    press({10, 30});
    EXPECT_EQ(frame.m_hit, CBorderDlg::kLeft | CBorderDlg::kTop);
    dragTo({0, 10});
    RECT rect = placed();
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 450);
    EXPECT_EQ(rect.bottom, 350);
    frame.SendMessage(WM_LBUTTONUP, 0, 0);

    // The left edge dragged far to the right stops at the minimum width; the right stays.
    press({10, 150});
    EXPECT_EQ(frame.m_hit, CBorderDlg::kLeft);
    dragTo({300, 150});
    rect = placed();
    EXPECT_EQ(rect.right, 450);
    EXPECT_EQ(rect.right - rect.left, 320);
    frame.SendMessage(WM_LBUTTONUP, 0, 0);

    frame.Close();
    ::DestroyWindow(parent);
}

} // namespace
