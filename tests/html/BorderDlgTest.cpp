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
