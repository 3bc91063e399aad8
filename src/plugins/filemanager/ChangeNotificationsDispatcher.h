// The queue between the folder reads and the handlers: changes are queued by
// the watcher thread and handed to their handlers, in order, on a thread of
// their own, so a file still held by its writer never stalls the reading.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/AMThread2.h"
#include "platform/Handles.h"
#include "plugins/filemanager/ChangeRecordWalk.h"

class DirectoryChangeHandler;

class ChangeNotificationsDispatcher : public CAMThread2 {
public:
    // Starts the thread, in the multithreaded apartment: handlers build XML documents.
    ChangeNotificationsDispatcher();
    // Ends the thread (also a wait for a held file) and drops what is queued.
    ~ChangeNotificationsDispatcher() override;

    // Queues a change; one equal to the last queued change that touched its paths
    // is not queued again.
    void Enqueue(const CString& path, ChangeKind kind, DirectoryChangeHandler* handler,
                 const CString& newPath = CString());
    // Drops every queued change of the handler and ends a wait for a file of it
    // (nothing delivered). Off the dispatcher thread it then waits until a
    // delivery to that handler in progress has returned, so the handler is not
    // called after Purge.
    void Purge(DirectoryChangeHandler* handler);

    // The sleeps while a new file is held: 10 ms, doubling up to 5120 ms.
    static DWORD NextBackOff(DWORD previous);

private:
    struct Item {
        CString path;
        CString newPath;
        ChangeKind kind = ChangeKind::kAdded;
        DirectoryChangeHandler* handler = nullptr;
        bool operator==(const Item&) const = default;
    };

    DWORD ThreadProc() override;
    // Waits until the added file can be read; false when the wait was ended (purge or stop).
    bool WaitUntilReadable(const CString& path);
    void Deliver(const Item& item);

    std::mutex m_queueLock;
    std::condition_variable m_deliveryEnded;
    std::deque<Item> m_queue;
    DirectoryChangeHandler* m_current = nullptr;  // the handler of the item taken out
    bool m_delivering = false;                    // its handler is being called
    bool m_cancelled = false;                     // its wait was purged
    UniqueHandle m_stopEvent;  // manual reset: every wait of the thread sees it
    UniqueHandle m_newItemEvent;
    UniqueHandle m_cancelEvent;
};
