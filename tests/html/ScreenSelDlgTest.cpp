// The screen-region picker: the monitor record's uncovered parts, the choice
// while hovering and dragging, the windows it never offers, and a modal run
// answered with the mouse and the keys.
#include "HtmlDialogTesting.h"
#include "../common/ModalWindowDriver.h"
#include "views/ScreenSelDlg.h"

namespace {

HWND FakeWindow(int value) { return reinterpret_cast<HWND>(intptr_t(value)); }
HMONITOR FakeMonitor(int value) { return reinterpret_cast<HMONITOR>(intptr_t(value)); }

bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(MonitorList, TheBoundingBoxKeepsThePartsNoMonitorCovers)
{
    const RECT screen{-1280, -200, 1920, 1080};
    const struct {
        const char* name;
        std::vector<RECT> monitors;
        RECT bounds;
        std::vector<RECT> uncovered;
    } cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}, {}},
        {"different heights side by side",
         {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {0, 0, 3200, 1080},
         {{1920, 1024, 3200, 1080}}},
        {"left monitor set higher",
         {{0, 0, 1920, 1080}, {-1280, -200, 0, 824}},
         {-1280, -200, 1920, 1080},
         {{0, -200, 1920, 0}, {-1280, 824, 0, 1080}}},
        {"none", {}, screen, {screen}},
    };
    for (const auto& c : cases) {
        std::vector<MonitorEntry> monitors;
        for (const RECT& rect : c.monitors) monitors.push_back({rect, nullptr});
        CMonitorList list;
        ASSERT_EQ(list.Build(monitors, screen), S_OK) << c.name;
        EXPECT_TRUE(Same(list.m_bounds, c.bounds)) << c.name << ": " << Text(list.m_bounds);
        ASSERT_EQ(list.m_uncovered.size(), c.uncovered.size()) << c.name;
        for (size_t i = 0; i < c.uncovered.size(); ++i)
            EXPECT_TRUE(Same(list.m_uncovered[i], c.uncovered[i])) << c.name << ": " << Text(list.m_uncovered[i]);
    }
}

TEST(MonitorList, RefreshReadsTheSystemsMonitors)
{
    CMonitorList list;
    ASSERT_EQ(list.Refresh(), S_OK);
    ASSERT_FALSE(list.m_monitors.empty());
    EXPECT_EQ(list.m_virtualScreen.right - list.m_virtualScreen.left, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_NE(list.m_monitors[0].monitor, nullptr);
}

TEST(ScreenSelDlg, TheGreyPictureHoldsEachPixelsLuma)
{
    // Blue, green, red, white and black, as blue-green-red bytes.
    const BYTE colour[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0};
    const BYTE luma[] = {16 + 24, 16 + 128, 16 + 65, 16 + 24 + 128 + 65, 16};
    BYTE grey[std::size(colour)] = {};
    CScreenSelDlg::GreyRow(colour, grey, LONG(std::size(luma)));
    for (size_t pixel = 0; pixel < std::size(luma); ++pixel)
        for (int byte = 0; byte < 3; ++byte) EXPECT_EQ(grey[pixel * 3 + byte], luma[pixel]) << pixel << "," << byte;
}

TEST(ScreenSelDlg, TheInformationBoxTurnsBackAtTheEdgesOfTheCursorsMonitor)
{
    CMonitorList monitors;
    ASSERT_EQ(monitors.Build({{{0, 0, 1920, 1080}, nullptr}, {{1920, 0, 3200, 1024}, nullptr}}, {0, 0, 3200, 1080}),
              S_OK);
    const SIZE text{50, 14};  // the box is 60 x 24
    const struct {
        POINT cursor;
        RECT box;
    } cases[] = {
        {{100, 100}, {110, 110, 170, 134}},
        {{1900, 100}, {1830, 110, 1890, 134}},     // past the right edge: to the left
        {{100, 1070}, {110, 1036, 170, 1060}},     // past the bottom: above
        {{1910, 1075}, {1840, 1041, 1900, 1065}},  // the corner: both
        {{3000, 1010}, {3010, 976, 3070, 1000}},   // the shorter monitor's own bottom
        {{3000, 1050}, {3010, 1060, 3070, 1084}},  // no monitor: where it falls
    };
    for (const auto& c : cases) {
        const RECT box = CScreenSelDlg::PlaceInformationBox(c.cursor, text, monitors);
        EXPECT_TRUE(Same(box, c.box)) << c.cursor.x << "," << c.cursor.y << ": " << Text(box);
    }
}

// One window whose client area lies inside its window rectangle, on one monitor
// whose information cannot be read.
class ScreenChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(picker.m_monitors.Build({{{0, 0, 1000, 800}, FakeMonitor(7)}}, kScreen), S_OK);
    }
    static constexpr RECT kScreen{0, 0, 1200, 800};
    static constexpr RECT kClient{100, 120, 500, 400};
    static constexpr RECT kWhole{90, 90, 510, 410};
    const std::vector<ScreenCandidate> candidates{{FakeWindow(1), kClient, 1}, {FakeWindow(1), kWhole, 0}};
    CScreenSelDlg picker;
};

TEST_F(ScreenChoice, HoveringSnapsToTheClientAreaTheWindowOrTheMonitor)
{
    const struct {
        const char* name;
        POINT cursor;
        HWND target;
        int32_t client;
        RECT targetRect;
        RECT selection;
    } cases[] = {
        {"client area", {200, 200}, FakeWindow(1), 1, kClient, {}},
        {"title bar", {200, 100}, FakeWindow(1), 0, kWhole, {}},
        // The monitor's information is not there: its rectangle is the selection.
        {"desktop", {700, 600}, nullptr, 0, {0, 0, 1000, 800}, {0, 0, 1000, 800}},
        {"outside every monitor", {1100, 100}, nullptr, 0, {}, kScreen},
        {"back over the window", {200, 200}, FakeWindow(1), 1, kClient, {}},
    };
    for (const auto& c : cases) {
        picker.Hover(c.cursor, candidates);
        EXPECT_EQ(picker.m_target, c.target) << c.name;
        EXPECT_EQ(picker.m_client, c.client) << c.name;
        EXPECT_TRUE(Same(picker.m_targetRect, c.targetRect)) << c.name << ": " << Text(picker.m_targetRect);
        EXPECT_TRUE(Same(picker.m_selection, c.selection)) << c.name << ": " << Text(picker.m_selection);
        EXPECT_TRUE(picker.m_monitorName.IsEmpty()) << c.name;
    }
}

TEST_F(ScreenChoice, HoveringAMonitorNamesIt)
{
    CScreenSelDlg system;  // the system's own monitors
    const RECT first = system.m_monitors.m_monitors.at(0).rect;
    system.Hover({first.left + 5, first.top + 5}, {});
    EXPECT_EQ(system.m_target, nullptr);
    EXPECT_TRUE(Same(system.m_targetRect, first));
    EXPECT_TRUE(::IsRectEmpty(&system.m_selection));
    EXPECT_FALSE(system.m_monitorName.IsEmpty());
}

TEST_F(ScreenChoice, DraggingSelectsARectangleRelativeToTheWindowThatHoldsIt)
{
    const struct {
        const char* name;
        POINT press, current;
        int32_t dragging;
        HWND target;
        int32_t client;
        RECT selection;
    } cases[] = {
        {"within 2 pixels: a click", {110, 130}, {112, 128}, 0, nullptr, 0, {}},
        {"inside the client area", {110, 130}, {160, 170}, 1, FakeWindow(1), 1, {10, 10, 61, 51}},
        {"backwards", {160, 170}, {110, 130}, 1, FakeWindow(1), 1, {10, 10, 61, 51}},
        {"into the title bar", {110, 130}, {300, 105}, 1, FakeWindow(1), 0, {20, 15, 211, 41}},
        {"out of the window", {110, 130}, {600, 500}, 1, nullptr, 0, {110, 130, 601, 501}},
    };
    for (const auto& c : cases) {
        CScreenSelDlg dragged;
        dragged.m_monitors = picker.m_monitors;
        dragged.Drag(c.press, c.current, candidates);
        EXPECT_EQ(dragged.m_dragging, c.dragging) << c.name;
        EXPECT_EQ(dragged.m_target, c.target) << c.name;
        EXPECT_EQ(dragged.m_client, c.client) << c.name;
        EXPECT_TRUE(Same(dragged.m_selection, c.selection)) << c.name << ": " << Text(dragged.m_selection);
    }
}

TEST(ScreenSelDlg, WindowsOfTheProgramItselfAreNeverOffered)
{
    const HWND own = ::CreateWindowExW(0, L"STATIC", L"titled", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    for (const ScreenCandidate& candidate : CScreenSelDlg::ListCandidates()) EXPECT_NE(candidate.window, own);
    std::vector<ScreenCandidate> listed;
    EXPECT_TRUE(CScreenSelDlg::WindowsEnumProc(own, LPARAM(&listed)));
    EXPECT_TRUE(listed.empty());
    ::DestroyWindow(own);
}

LPARAM At(POINT client) { return MAKELPARAM(client.x, client.y); }

TEST(ScreenSelDlg, TheModalRunCoversTheScreenAndEndsByButtonOrKey)
{
    const struct {
        const char* name;
        std::vector<std::pair<UINT, WPARAM>> messages;
        INT_PTR result;
    } cases[] = {
        {"left click", {{WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, IDOK},
        {"right button", {{WM_MOUSEMOVE, 0}, {WM_RBUTTONUP, 0}}, IDCANCEL},
        {"Escape", {{WM_KEYDOWN, VK_ESCAPE}}, IDCANCEL},
        {"Enter", {{WM_KEYDOWN, VK_RETURN}}, IDOK},
    };
    for (const auto& c : cases) {
        CScreenSelDlg picker;
        RECT covered{};
        ModalWindowDriver driver(&IsWindowOf<CScreenSelDlg>, [&](HWND window) {
            ::GetWindowRect(window, &covered);
            ::UpdateWindow(window);  // the snapshot and the crosshair are drawn
            for (const auto& [message, wParam] : c.messages)
                ::SendMessageW(window, message, wParam, At({30, 40}));
        });
        EXPECT_EQ(picker.DoModal(), c.result) << c.name;
        EXPECT_TRUE(driver.Acted()) << c.name;
        EXPECT_TRUE(Same(covered, picker.m_monitors.m_virtualScreen)) << c.name << ": " << Text(covered);
    }
}

} // namespace
