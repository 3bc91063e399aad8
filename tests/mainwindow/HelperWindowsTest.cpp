// The game control's helper windows: overlays that follow another window and
// share one system hook, the drawn cursor across monitor DPIs, and the window
// under which no cursor is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "common/StandinAccess.h"
#include "interfaces/HudOverlay.h"
#include "platform/Handles.h"
#include "scenes/CorvixMavrenEventHandlers.h"
#include "views/FakeCursor.h"
#include "views/HideCursor.h"
#include "views/OverlayDlg.h"

namespace {

// Page subscriptions that record the scripts run in them.
class RecordingHandlers : public CCorvixMavrenEventHandlers {
public:
    ~RecordingHandlers() { ClearEventHandlers(); }
    bool HasEventHandlers(const wchar_t* name) override { return CString(name).IsEmpty(); }
    void FireEvent(const wchar_t* script, const wchar_t*) override { scripts.push_back(script); }
    std::vector<CString> scripts;
};

HWND NewTopLevel(int x, int y, int width, int height)
{
    return ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                             nullptr, nullptr);
}

RECT ScreenRect(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

void Report(DWORD event, HWND window, LONG objectId = OBJID_WINDOW)
{
    COverlayDlg::DispatchEvent(event, window, objectId, CHILDID_SELF);
}

class OverlayWindows : public StandinTest {
protected:
    void SetUp() override
    {
        target = NewTopLevel(100, 100, 400, 300);
        other = NewTopLevel(600, 100, 100, 100);
        ASSERT_TRUE(target && other);
    }
    void TearDown() override
    {
        if (::IsWindow(target)) ::DestroyWindow(target);
        ::DestroyWindow(other);
        StandinTest::TearDown();
    }
    HWND target = nullptr, other = nullptr;
    RecordingHandlers pages;
};

TEST_F(OverlayWindows, AnOverlayCoversItsTargetAndShowsWhileTheTargetIsInFront)
{
    COverlayDlg overlay(&pages);
    overlay.m_flags = 1;
    EXPECT_EQ(overlay.SetTarget(target), S_FALSE);  // no window yet: only stored
    EXPECT_FALSE(COverlayDlg::IsAttached(&overlay));
    ASSERT_TRUE(overlay.Create(COverlayDlg::kTemplateId));
    EXPECT_TRUE(COverlayDlg::IsAttached(&overlay));
    const RECT covered = ScreenRect(overlay);
    EXPECT_EQ(covered.left, 100);
    EXPECT_EQ(covered.top, 100);
    EXPECT_EQ(covered.right, 500);
    EXPECT_EQ(covered.bottom, 400);
    EXPECT_TRUE(::GetWindowLongPtrW(overlay, GWL_EXSTYLE) & WS_EX_TOPMOST);
    pages.scripts.clear();

    const struct {
        DWORD event;
        HWND window;
        LONG objectId;
        bool shown;
        const wchar_t* script;  // null: none
    } steps[] = {
        {EVENT_SYSTEM_FOREGROUND, target, OBJID_WINDOW, true, L"OnOverlayShow(1, 1);"},
        {EVENT_SYSTEM_FOREGROUND, other, OBJID_WINDOW, false, L"OnOverlayShow(0, 1);"},
        {EVENT_SYSTEM_SWITCHEND, target, OBJID_WINDOW, true, L"OnOverlayShow(1, 1);"},
        {EVENT_OBJECT_HIDE, other, OBJID_WINDOW, true, nullptr},           // another window: nothing
        {EVENT_OBJECT_HIDE, target, OBJID_CARET, true, nullptr},           // the target's caret: nothing
        {EVENT_SYSTEM_MINIMIZESTART, target, OBJID_WINDOW, false, L"OnOverlayShow(0, 1);"},
        {EVENT_SYSTEM_FOREGROUND, target, OBJID_WINDOW, true, L"OnOverlayShow(1, 1);"},
        {EVENT_SYSTEM_SWITCHSTART, other, OBJID_WINDOW, false, L"OnOverlayShow(0, 1);"},
    };
    for (const auto& step : steps) {
        pages.scripts.clear();
        Report(step.event, step.window, step.objectId);
        EXPECT_EQ(overlay.IsWindowVisible() != FALSE, step.shown) << std::hex << step.event;
        const std::vector<CString> expected = step.script ? std::vector<CString>{step.script} : std::vector<CString>{};
        EXPECT_EQ(pages.scripts, expected) << std::hex << step.event;
    }

    pages.scripts.clear();
    EXPECT_EQ(overlay.SetTarget(nullptr), S_OK);
    EXPECT_FALSE(COverlayDlg::IsAttached(&overlay));
    EXPECT_FALSE(overlay.IsWindowVisible());
    EXPECT_EQ(pages.scripts, std::vector<CString>{L"OnOverlayShow(0, 1);"});
}

TEST_F(OverlayWindows, OnlyTheTargetsMovesPlaceTheOverlayAndReachTheListener)
{
    COverlayDlg overlay(&pages);
    ASSERT_TRUE(overlay.Create(COverlayDlg::kTemplateId));
    ASSERT_EQ(overlay.SetTarget(target), S_OK);
    ASSERT_EQ(overlay.m_listener.CreateInstance(CLSID_HudOverlay, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    const ComPtr<IStandinControl> listener = ControlOf(overlay.m_listener.Get());
    overlay.m_flags = 2;

    const size_t before = JournalOf(listener.Get()).size();
    ::SetWindowPos(target, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Report(EVENT_OBJECT_LOCATIONCHANGE, other);
    EXPECT_EQ(ScreenRect(overlay).left, 100);
    EXPECT_EQ(JournalOf(listener.Get()).size(), before);

    Report(EVENT_OBJECT_LOCATIONCHANGE, target);
    const RECT moved = ScreenRect(overlay);
    EXPECT_EQ(moved.left, 200);
    EXPECT_EQ(moved.top, 150);
    CString told;
    told.Format(L"Connect(null, 0, %I64u, 10, 400, 300, 0, null)", uint64_t(reinterpret_cast<UINT_PTR>(overlay.m_hWnd)));
    const std::vector<CString> journal = JournalOf(listener.Get());
    ASSERT_EQ(journal.size(), before + 1);
    EXPECT_EQ(journal.back(), told);

    // A destroyed target: hidden and forgotten, the overlay still attached.
    Report(EVENT_SYSTEM_FOREGROUND, target);
    ::DestroyWindow(target);
    Report(EVENT_OBJECT_DESTROY, target);
    EXPECT_FALSE(overlay.IsWindowVisible());
    EXPECT_EQ(overlay.m_target, nullptr);
    EXPECT_TRUE(COverlayDlg::IsAttached(&overlay));

    overlay.DestroyWindow();
    EXPECT_FALSE(COverlayDlg::IsAttached(&overlay));
    EXPECT_FALSE(overlay.m_listener);
}

TEST_F(OverlayWindows, AnOverlayLeavingLeavesTheOthersFollowingAndTheLastCanComeBack)
{
    COverlayDlg first(&pages), second(&pages);
    ASSERT_TRUE(first.Create(COverlayDlg::kTemplateId) && second.Create(COverlayDlg::kTemplateId));
    ASSERT_EQ(first.SetTarget(target), S_OK);
    ASSERT_EQ(second.SetTarget(other), S_OK);
    first.SetTarget(nullptr);
    EXPECT_FALSE(COverlayDlg::IsAttached(&first));
    EXPECT_TRUE(COverlayDlg::IsAttached(&second));
    Report(EVENT_SYSTEM_FOREGROUND, other);
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_FALSE(first.IsWindowVisible());
    // The last one leaving takes the shared hook along; attaching again makes a new one.
    second.SetTarget(nullptr);
    EXPECT_FALSE(COverlayDlg::IsAttached(&second));
    ASSERT_EQ(second.SetTarget(other), S_OK);
    Report(EVENT_SYSTEM_FOREGROUND, other);
    EXPECT_TRUE(second.IsWindowVisible());
    second.SetTarget(nullptr);
}

TEST(FakeCursor, MovingToA144DpiMonitorKeepsTheHotspotAndGrowsTheShape)
{
    CFakeCursor cursor;
    EXPECT_EQ(cursor.LoadResourceModule(L"Z:" CORVIX_TEST_MODULE_DIR L"/CursorShapes.dll"), S_OK);
    EXPECT_EQ(cursor.LoadCursorShape(200, FALSE), 0);
    ASSERT_NE(cursor.m_cursor, nullptr);
    EXPECT_EQ(cursor.m_hotspot.x, 16);
    EXPECT_EQ(cursor.m_hotspot.y, 16);
    ASSERT_TRUE(cursor.Create(CFakeCursor::kTemplateId));
    EXPECT_EQ(cursor.m_currentDpi, cursor.m_baseDpi);
    cursor.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const UINT base = cursor.m_baseDpi;
    const RECT before = ScreenRect(cursor);

    const UINT dpi = base * 3 / 2;
    cursor.SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    const RECT after = ScreenRect(cursor);
    const LONG shift = LONG(16 - dpi * 16 / base);  // -8 from 96 to 144
    EXPECT_EQ(after.left, before.left + shift);
    EXPECT_EQ(after.top, before.top + shift);
    EXPECT_EQ(after.right - after.left, ::GetSystemMetrics(SM_CXCURSOR) * 3 / 2);
    EXPECT_EQ(after.bottom - after.top, ::GetSystemMetrics(SM_CYCURSOR) * 3 / 2);
    EXPECT_EQ(cursor.m_currentDpi, dpi);

    // The same DPI again moves nothing.
    cursor.SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
    EXPECT_EQ(ScreenRect(cursor).left, after.left);
}

TEST(FakeCursor, ResourceModulesLoadAndAnEmptyPathLeavesNone)
{
    CFakeCursor cursor;
    EXPECT_EQ(cursor.LoadResourceModule(L"Z:" CORVIX_TEST_MODULE_DIR L"/CursorShapes.dll"), S_OK);
    EXPECT_TRUE(cursor.m_resourceModule);
    EXPECT_EQ(cursor.LoadResourceModule(L""), S_OK);
    EXPECT_FALSE(cursor.m_resourceModule);
    const HRESULT missing = cursor.LoadResourceModule(L"Z:" CORVIX_TEST_MODULE_DIR L"/NoSuchFile.dll");
    EXPECT_TRUE(FAILED(missing) && HRESULT_FACILITY(missing) == FACILITY_WIN32) << std::hex << missing;
    EXPECT_FALSE(cursor.m_resourceModule);
    // A shape the module does not have: none.
    cursor.LoadCursorShape(999, FALSE);
    EXPECT_EQ(cursor.m_cursor, nullptr);
    cursor.LoadCursorShape(32512, TRUE);
    EXPECT_NE(cursor.m_cursor, nullptr);
}

TEST(FakeCursor, AModuleShapeFollowsTheModuleAndASystemShapeStays)
{
    const wchar_t* shapes = L"Z:" CORVIX_TEST_MODULE_DIR L"/CursorShapes.dll";
    CFakeCursor cursor;
    // Asked for before its module is there, as the control's set-up does.
    cursor.LoadCursorShape(200, FALSE);
    EXPECT_EQ(cursor.m_cursor, nullptr);
    EXPECT_EQ(cursor.LoadResourceModule(shapes), S_OK);
    ASSERT_NE(cursor.m_cursor, nullptr);
    EXPECT_EQ(cursor.m_hotspot.x, 16);
    EXPECT_EQ(cursor.LoadResourceModule(L""), S_OK);
    EXPECT_EQ(cursor.m_cursor, nullptr) << "no shape of a module let go";

    cursor.LoadCursorShape(32512, TRUE);
    const HCURSOR arrow = cursor.m_cursor;
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(cursor.LoadResourceModule(shapes), S_OK);
    EXPECT_EQ(cursor.m_cursor, arrow);
}

TEST(HideCursor, AOnePixelAlmostClearWindowThatSetsNoCursor)
{
    CHideCursor window;
    ASSERT_TRUE(window.Create(CHideCursor::kTemplateId));
    const RECT rect = ScreenRect(window);
    EXPECT_EQ(rect.right - rect.left, 1);
    EXPECT_EQ(rect.bottom - rect.top, 1);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 1);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(window.SendMessage(WM_SETCURSOR, WPARAM(window.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace
