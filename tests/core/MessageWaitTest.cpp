#include "common/Test.h"

#include <objbase.h>

#include <atomic>
#include <thread>

#include "core/MessageWait.h"
#include "platform/ComPtr.h"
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

// An object of the test's apartment that notes the thread its call runs on.
class ApartmentObject : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IID_IUnknown || iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        calledOn = GetCurrentThreadId();
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    std::atomic<ULONG> references{1};
    std::atomic<DWORD> calledOn{0};
};

// A wait for another thread's work lets through what that work waits on this
// thread for: a message it sends, and its COM call into an object of this
// apartment (which COM posts to the apartment). Other posted messages wait.
TEST(MessageWait, AWaitLetsThroughSentMessagesAndCallsIntoTheApartmentOnly)
{
    CountingWindow window;
    ApartmentObject object;
    ComPtr<IGlobalInterfaceTable> table;
    ASSERT_EQ(table.CreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(table->RegisterInterfaceInGlobal(&object, IID_IDispatch, &cookie), S_OK);
    PostMessageW(window.Handle(), CountingWindow::kMessage, 0, 0);
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread other([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        SendMessageW(window.Handle(), CountingWindow::kMessage, 0, 0);
        {
            ComPtr<IDispatch> proxy;
            if (SUCCEEDED(table->GetInterfaceFromGlobal(cookie, IID_IDispatch, proxy.PutVoid()))) {
                UINT count = 0;
                proxy->GetTypeInfoCount(&count);
            }
        }
        CoUninitialize();
        SetEvent(done.Get());
    });
    const HANDLE handles[] = {done.Get()};
    EXPECT_EQ(WaitLettingCallsThrough(1, handles, 30000), WAIT_OBJECT_0);
    other.join();
    EXPECT_EQ(object.calledOn.load(), GetCurrentThreadId());
    EXPECT_EQ(CountingWindow::Count(), 1) << "only the sent message";
    table->RevokeInterfaceFromGlobal(cookie);
    DrainQueue();
    EXPECT_EQ(CountingWindow::Count(), 2);
}

} // namespace
