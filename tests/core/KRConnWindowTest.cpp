#include "common/Test.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/KRConnWindow.h"

namespace {

class RecordingWindow : public CKRConnWindow {
public:
    std::vector<UINT> messages;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        if (message == WM_APP) return LRESULT(wParam + lParam);
        return CKRConnWindow::WindowProc(window, message, wParam, lParam);
    }
    bool Got(UINT message) const { return std::find(messages.begin(), messages.end(), message) != messages.end(); }
};

bool ClassExists()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    return GetClassInfoExW(GetModuleHandleW(nullptr), CKRConnWindow::kClassName, &windowClass) != 0;
}

TEST(KRConnWindow, MessagesReachTheObjectFoundThroughTheWindowProperty)
{
    RecordingWindow object;
    ASSERT_TRUE(object.Create());
    const HWND window = object.GetSafeHwnd();
    EXPECT_EQ(GetPropW(window, CKRConnWindow::kObjectProperty), static_cast<CKRConnWindow*>(&object));
    EXPECT_TRUE(object.Got(WM_NCCREATE));
    EXPECT_EQ(SendMessageW(window, WM_APP, 2, 40), 42);
    EXPECT_FALSE(object.Create());  // one window per object

    // A window of the class without an object gets the default procedure.
    const HWND orphan = CreateWindowExW(0, CKRConnWindow::kClassName, L"plain", 0, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(SendMessageW(orphan, WM_APP, 2, 40), 0);
    wchar_t title[16] = {};
    GetWindowTextW(orphan, title, 16);
    EXPECT_STREQ(title, L"plain");
    DestroyWindow(orphan);

    // Destroyed from outside, the window lets go of its object.
    DestroyWindow(window);
    EXPECT_TRUE(object.Got(WM_NCDESTROY));
    EXPECT_EQ(object.GetSafeHwnd(), nullptr);
}

TEST(KRConnWindow, DestroyingTheObjectDestroysItsWindowAndUnregistersTheClass)
{
    auto object = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(object->Create());
    const HWND window = object->GetSafeHwnd();
    ASSERT_TRUE(ClassExists());
    object.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(ClassExists());

    // An object that never made a window leaves a class in use alone.
    RecordingWindow user;
    ASSERT_TRUE(user.Create());
    std::make_unique<RecordingWindow>().reset();
    EXPECT_TRUE(ClassExists());
}

} // namespace
