// The views' layout in a main window made as start-up makes it: the main
// window's resize fits the first view into it, and a secondary view's sizes
// size its own window, never the main one.
#include <string>

#include "CreatedMainDlg.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/MainDlgTesting.h"

namespace {

class ViewLayouts : public CreatedMainDlg {
protected:
    CString Read(const wchar_t* name)
    {
        BStr value;
        EXPECT_EQ(dlg->GetProperty(name, value.Put(), 255), S_OK) << name;
        return value.ToString();
    }
    HRESULT Set(const wchar_t* name, const wchar_t* value) { return dlg->SetProperty(name, value, 255); }
    static SIZE ClientSize(HWND window)
    {
        RECT client{};
        ::GetClientRect(window, &client);
        return {client.right, client.bottom};
    }
    // Where a child window sits in its parent's client area.
    static std::string PlaceOf(HWND window)
    {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
        return RectText(rect);
    }
    // The first view at that output size, with a 400 x 100 panel under its video.
    CCorvixMavrenView& FirstViewWithPanel(const wchar_t* resolution)
    {
        EXPECT_EQ(Set(L"resolution", resolution), S_OK);
        CCorvixMavrenView& view = View(0);
        view.m_layout.panelSize = {400, 100};
        return view;
    }
    // Resizes the main window as a user does, to that client size.
    void ResizeMainWindow(SIZE client)
    {
        RECT window{};
        ::GetWindowRect(dlg->m_hWnd, &window);
        const SIZE now = ClientSize(dlg->m_hWnd);
        ::SetWindowPos(dlg->m_hWnd, nullptr, 0, 0, client.cx + (window.right - window.left) - now.cx,
                       client.cy + (window.bottom - window.top) - now.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

// The main window's resize sets the first view's client size: its video fits
// at the studio's aspect above the panel, which keeps to the bottom.
TEST_F(ViewLayouts, ResizingTheMainWindowFitsTheFirstViewIntoIt)
{
    CCorvixMavrenView& view = FirstViewWithPanel(L"1280,720");
    const struct {
        SIZE client;
        const char* video;
        const wchar_t* viewport;
        const char* panel;
    } cases[] = {
        {{800, 550}, "0, 0, 800, 450", L"800,450", "0, 450, 800, 550"},
        {{900, 550}, "50, 0, 850, 450", L"800,450", "0, 450, 900, 550"},   // centred across
        {{800, 600}, "0, 25, 800, 475", L"800,450", "0, 500, 800, 600"},   // centred down
        {{800, 100}, "-1, -1, 0, 0", L"1,1", "0, 0, 800, 100"},            // no room above the panel
    };
    for (const auto& c : cases) {
        ResizeMainWindow(c.client);
        const SIZE client = ClientSize(dlg->m_hWnd);
        ASSERT_EQ(client.cx, c.client.cx);
        ASSERT_EQ(client.cy, c.client.cy);
        EXPECT_EQ(Read(L"client"), FormatString(L"%d,%d", int(client.cx), int(client.cy)));
        EXPECT_EQ(PlaceOf(view.m_window), c.video) << c.video;
        EXPECT_EQ(Read(L"viewport"), c.viewport) << c.video;
        EXPECT_EQ(PlaceOf(view.m_panelWindow), c.panel) << c.video;
    }

    // A viewport of its own sizes the window to it and its panel again.
    ASSERT_EQ(Set(L"viewport", L"640,360"), S_OK);
    const SIZE client = ClientSize(dlg->m_hWnd);
    EXPECT_EQ(client.cx, 640);
    EXPECT_EQ(client.cy, 460);
    EXPECT_EQ(PlaceOf(view.m_window), "0, 0, 640, 360");
    EXPECT_EQ(Read(L"client"), L"640,460");
}

// The main window is never made smaller than its panel, whoever sizes it: a
// user's drag, a client's "client". Once the window no longer lays its panel
// out under the video ("freectrlmode" 1), it may be.
TEST_F(ViewLayouts, TheMainWindowKeepsRoomForItsWholePanel)
{
    CCorvixMavrenView& view = FirstViewWithPanel(L"1280,720");
    const struct {
        const char* how;
        SIZE asked;
        SIZE held;
    } cases[] = {
        {"narrower and lower", {300, 80}, {400, 100}},
        {"lower only", {900, 40}, {900, 100}},
        {"narrower only", {120, 500}, {400, 500}},
    };
    for (const auto& c : cases) {
        ResizeMainWindow(c.asked);
        SIZE client = ClientSize(dlg->m_hWnd);
        EXPECT_EQ(client.cx, c.held.cx) << c.how;
        EXPECT_EQ(client.cy, c.held.cy) << c.how;
        EXPECT_EQ(PlaceOf(view.m_panelWindow), RectText({0, c.held.cy - 100, c.held.cx, c.held.cy})) << c.how;

        ASSERT_EQ(Set(L"client", FormatString(L"%d,%d", int(c.asked.cx), int(c.asked.cy))), S_OK);
        EXPECT_EQ(Read(L"client"), FormatString(L"%d,%d", int(c.held.cx), int(c.held.cy))) << c.how;
    }

    ASSERT_EQ(Set(L"freectrlmode", L"1"), S_OK);
    ResizeMainWindow({300, 80});
    const SIZE client = ClientSize(dlg->m_hWnd);
    EXPECT_EQ(client.cx, 300);
    EXPECT_EQ(client.cy, 80);
}

// A client's "viewport" on the first view and the main window's own resize
// meet: the window is asked for the viewport and its panel, and the size it
// takes is set as "client" again, into which the video fits at the studio's
// aspect. The viewport then reads the size the video has. Where the layout
// does not size the main window ("freectrlmode" 1), the viewport stays as set.
TEST_F(ViewLayouts, AViewportSetOnTheFirstViewIsFittedByTheWindowsOwnResize)
{
    CCorvixMavrenView& view = FirstViewWithPanel(L"640,480");
    const struct {
        const wchar_t* viewport;
        SIZE client;
        const char* video;
        const wchar_t* reads;
    } cases[] = {
        {L"640,360", {640, 460}, "80, 0, 560, 360", L"480,360"},  // 16:9 asked of a 4:3 studio
        {L"320,240", {400, 340}, "40, 0, 360, 240", L"320,240"},  // the studio's aspect: kept
        {L"0,0", {640, 580}, "0, 0, 640, 480", L"640,480"},       // the output's own size
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Set(L"viewport", c.viewport), S_OK);
        const SIZE client = ClientSize(dlg->m_hWnd);
        EXPECT_EQ(client.cx, c.client.cx) << ToUtf8(c.viewport);
        EXPECT_EQ(client.cy, c.client.cy) << ToUtf8(c.viewport);
        EXPECT_EQ(Read(L"client"), FormatString(L"%d,%d", int(c.client.cx), int(c.client.cy)));
        EXPECT_EQ(PlaceOf(view.m_window), c.video) << ToUtf8(c.viewport);
        EXPECT_EQ(Read(L"viewport"), c.reads);
    }

    ASSERT_EQ(Set(L"freectrlmode", L"1"), S_OK);
    ASSERT_EQ(Set(L"viewport", L"640,360"), S_OK);
    EXPECT_EQ(Read(L"viewport"), L"640,360");
}

// View 1's sizes size view 1's own window; the main window keeps its size.
TEST_F(ViewLayouts, ASecondViewsSizesSizeItsOwnWindow)
{
    ASSERT_EQ(Set(L"resolution", L"1280,720"), S_OK);
    CCorvixMavrenView& view = View(1);
    const HWND own = view.m_previewDlg.m_hWnd;
    ASSERT_EQ(view.m_layout.container, own);
    view.m_layout.panelSize = {400, 100};
    RECT before{};
    ::GetWindowRect(dlg->m_hWnd, &before);
    const CString mainClient = Read(L"client");

    ASSERT_EQ(Set(L"viewport:1", L"320,180"), S_OK);
    SIZE client = ClientSize(own);
    EXPECT_EQ(client.cx, 400);
    EXPECT_EQ(client.cy, 280);
    EXPECT_EQ(Read(L"client:1"), L"400,280");
    EXPECT_EQ(PlaceOf(view.m_window), "40, 0, 360, 180");
    EXPECT_EQ(PlaceOf(view.m_panelWindow), "0, 180, 400, 280");

    ASSERT_EQ(Set(L"client:1", L"640,460"), S_OK);
    client = ClientSize(own);
    EXPECT_EQ(client.cx, 640);
    EXPECT_EQ(client.cy, 460);
    EXPECT_EQ(PlaceOf(view.m_window), "0, 0, 640, 360");
    EXPECT_EQ(Read(L"viewport:1"), L"640,360");

    RECT after{};
    ::GetWindowRect(dlg->m_hWnd, &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_EQ(Read(L"client"), mainClient);
}

} // namespace
