#include "core/ThreadReleases.h"

#include <utility>

namespace {

constexpr wchar_t kWindowClass[] = L"CorvixThreadReleases";
constexpr UINT kDrainMessage = WM_APP + 1;

LRESULT CALLBACK InboxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDrainMessage) {
        // The window belongs to the inbox's thread, and goes before its inbox.
        if (auto* inbox = reinterpret_cast<ThreadReleases*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) inbox->Drain();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeInboxWindow(ThreadReleases* inbox)
{
    static const ATOM registered = [] {
        WNDCLASSW type{};
        type.lpfnWndProc = &InboxWindowProc;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = kWindowClass;
        return ::RegisterClassW(&type);
    }();
    if (!registered) return nullptr;
    const HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (window) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(inbox));
    return window;
}

// The inbox of this thread, once made; it goes when the thread ends.
thread_local std::shared_ptr<ThreadReleases> t_inbox;

} // namespace

std::shared_ptr<ThreadReleases> ThreadReleases::OfThisThread()
{
    if (!t_inbox) t_inbox = std::make_shared<ThreadReleases>();
    return t_inbox;
}

void ThreadReleases::DrainThisThread()
{
    if (t_inbox) t_inbox->Drain();
}

HANDLE ThreadReleases::PendingOfThisThread() { return t_inbox ? t_inbox->Pending() : nullptr; }

ThreadReleases::ThreadReleases() : m_window(MakeInboxWindow(this)) {}

ThreadReleases::~ThreadReleases()
{
    if (m_window && IsOwnerThread()) ::DestroyWindow(m_window);
    // The thread ends: what is left goes with it, on it.
    if (IsOwnerThread()) Drain();
}

void ThreadReleases::Hand(IUnknown* object)
{
    if (!object) return;
    if (IsOwnerThread()) {
        object->Release();
        return;
    }
    {
        ScopedLock lock(m_lock);
        m_handed.push_back(object);
        ::SetEvent(m_pending.Get());
    }
    // A post that fails (the thread ended) leaves the release queued: it never
    // runs on this thread instead.
    if (m_window) ::PostMessageW(m_window, kDrainMessage, 0, 0);
}

void ThreadReleases::Drain()
{
    for (;;) {
        std::vector<IUnknown*> handed;
        {
            ScopedLock lock(m_lock);
            handed.swap(m_handed);
            if (handed.empty()) {
                ::ResetEvent(m_pending.Get());
                return;
            }
        }
        // Outside the lock: an object's end may hand over more.
        for (IUnknown* object : handed) object->Release();
    }
}
