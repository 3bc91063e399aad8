#include "common/Test.h"

#include "core/MessageWait.h"
#include "platform/Handles.h"

namespace {

// A message-only window that counts the messages it receives.
class CountingWindow {
public:
    static constexpr UINT kMessage = WM_APP + 7;

    CountingWindow()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CorvixCountingWindow";
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(L"CorvixCountingWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        s_count = 0;
    }
    ~CountingWindow() { DestroyWindow(m_window); }
    HWND Handle() const { return m_window; }
    static int Count() { return s_count; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kMessage) ++s_count;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static inline int s_count = 0;
    HWND m_window;
};

void DrainQueue()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(MessageWait, SignalledHandleReturnsWithoutDispatching)
{
    CountingWindow window;
    UniqueHandle event(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    PostMessageW(window.Handle(), CountingWindow::kMessage, 0, 0);
    EXPECT_EQ(WaitWithMessageLoopSingle(event.Get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(CountingWindow::Count(), 0);
    DrainQueue();
}

TEST(MessageWait, ZeroTimeOutDispatchesPendingMessagesThenTimesOut)
{
    CountingWindow window;
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (int i = 0; i < 3; ++i) PostMessageW(window.Handle(), CountingWindow::kMessage, 0, 0);
    EXPECT_EQ(WaitWithMessageLoopSingle(event.Get(), 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(CountingWindow::Count(), 3);
}

TEST(MessageWait, HandleSignalledByAMessageEndsTheWait)
{
    CountingWindow window;
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // A timer that fires while waiting: its dispatch sets the event.
    static HANDLE s_event;
    s_event = event.Get();
    SetTimer(window.Handle(), 1, 10, [](HWND, UINT, UINT_PTR, DWORD) { SetEvent(s_event); });
    EXPECT_EQ(WaitWithMessageLoopSingle(event.Get(), 5000), WAIT_OBJECT_0);
    KillTimer(window.Handle(), 1);
}

TEST(MessageWait, QuitMessageIsPostedAgain)
{
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    PostQuitMessage(17);
    EXPECT_EQ(WaitWithMessageLoopSingle(event.Get(), 50), DWORD(WAIT_TIMEOUT));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 17u);
}

} // namespace
