#include "plugins/filemanager/ChangeNotificationsDispatcher.h"

#include <algorithm>

#include "plugins/filemanager/DirectoryChangeHandler.h"

namespace {

constexpr DWORD kFirstBackOffMs = 10;
constexpr DWORD kLongestBackOffMs = 5120;

} // namespace

ChangeNotificationsDispatcher::ChangeNotificationsDispatcher()
    : CAMThread2(TRUE, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE),
      m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_newItemEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_cancelEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    Create();
}

ChangeNotificationsDispatcher::~ChangeNotificationsDispatcher()
{
    SetEvent(m_stopEvent.Get());
    Close(0);
}

DWORD ChangeNotificationsDispatcher::NextBackOff(DWORD previous)
{
    if (previous == 0) return kFirstBackOffMs;
    return previous < kLongestBackOffMs ? previous * 2 : kLongestBackOffMs;
}

void ChangeNotificationsDispatcher::Enqueue(const CString& path, ChangeKind kind, DirectoryChangeHandler* handler,
                                            const CString& newPath)
{
    Item item{path, newPath, kind, handler};
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // The last change that touched either path: a rename onto a path since
        // then makes the same change a new one (a file renamed back and forth).
        const auto touches = [&](const CString& name) {
            return !name.IsEmpty() && (name == path || name == newPath);
        };
        const auto last = std::find_if(m_queue.rbegin(), m_queue.rend(),
                                       [&](const Item& queued) { return touches(queued.path) || touches(queued.newPath); });
        if (last != m_queue.rend() && *last == item) return;
        m_queue.push_back(std::move(item));
    }
    SetEvent(m_newItemEvent.Get());
}

void ChangeNotificationsDispatcher::Purge(DirectoryChangeHandler* handler)
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    std::erase_if(m_queue, [&](const Item& item) { return item.handler == handler; });
    if (m_current != handler) return;
    if (!m_delivering) {
        m_cancelled = true;
        SetEvent(m_cancelEvent.Get());
    }
    // The dispatcher thread purging from inside a handler cannot wait for itself.
    if (GetCurrentThreadId() == ThreadId()) return;
    m_deliveryEnded.wait(lock, [&] { return m_current != handler; });
}

bool ChangeNotificationsDispatcher::WaitUntilReadable(const CString& path)
{
    const HANDLE ends[] = {m_stopEvent.Get(), m_cancelEvent.Get()};
    for (DWORD sleep = 0;;) {
        UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // Opened, gone or refused otherwise: delivered now.
        if (file || GetLastError() != ERROR_SHARING_VIOLATION) return true;
        sleep = NextBackOff(sleep);
        const DWORD woken = WaitForMultipleObjects(2, ends, FALSE, sleep);
        if (woken != WAIT_TIMEOUT) return false;
    }
}

void ChangeNotificationsDispatcher::Deliver(const Item& item)
{
    switch (item.kind) {
    case ChangeKind::kAdded: item.handler->OnAdded(item.path); break;
    case ChangeKind::kRemoved: item.handler->OnRemoved(item.path); break;
    case ChangeKind::kModified: item.handler->OnModified(item.path); break;
    case ChangeKind::kRenamed: item.handler->OnRenamed(item.path, item.newPath); break;
    }
}

DWORD ChangeNotificationsDispatcher::ThreadProc()
{
    const HANDLE events[] = {m_stopEvent.Get(), m_newItemEvent.Get()};
    for (;;) {
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
        for (;;) {
            Item item;
            {
                std::lock_guard<std::mutex> lock(m_queueLock);
                if (m_queue.empty()) break;
                item = std::move(m_queue.front());
                m_queue.pop_front();
                m_current = item.handler;
                m_cancelled = false;
                ResetEvent(m_cancelEvent.Get());
            }
            const bool readable = item.kind != ChangeKind::kAdded || WaitUntilReadable(item.path);
            bool deliver;
            {
                std::lock_guard<std::mutex> lock(m_queueLock);
                deliver = readable && !m_cancelled;
                m_delivering = deliver;
            }
            if (deliver) Deliver(item);
            {
                std::lock_guard<std::mutex> lock(m_queueLock);
                m_current = nullptr;
                m_delivering = false;
            }
            m_deliveryEnded.notify_all();
            if (WaitForSingleObject(m_stopEvent.Get(), 0) == WAIT_OBJECT_0) return 0;
        }
    }
}
