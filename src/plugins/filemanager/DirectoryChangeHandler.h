// What a watched folder's changes are handed to. The change operations run on
// the dispatcher thread only; the watch operations on the watcher thread.
// Handlers are shared: their owner holds one reference and every watch that
// serves one holds another.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "platform/String.h"

class DirectoryChangeWatcher;
class FileManager;

class DirectoryChangeHandler {
public:
    explicit DirectoryChangeHandler(FileManager* owner = nullptr) : m_owner(owner) {}
    // Stops the watch that serves it first.
    virtual ~DirectoryChangeHandler();
    DirectoryChangeHandler(const DirectoryChangeHandler&) = delete;
    DirectoryChangeHandler& operator=(const DirectoryChangeHandler&) = delete;

    virtual void OnAdded(const CString& path) = 0;
    virtual void OnRemoved(const CString& path) = 0;
    virtual void OnRenamed(const CString& oldPath, const CString& newPath) = 0;
    virtual void OnModified(const CString& path) = 0;
    // The read of a watch started (0) or could not start (the Win32 error).
    virtual void OnWatchStarted(DWORD error, const CString& folder) = 0;
    // The folder handle of a watch was closed.
    virtual void OnWatchStopped(const CString& folder) = 0;

    // Unwatches itself from the watcher that serves it; 1 without one. The wait
    // for the stop is made outside the handler's lock: a delivery to this
    // handler that it waits for may stop the handler's watch too.
    int StopWatching();

    FileManager* Owner() const { return m_owner; }
    // Set by the owner's thread, read by the dispatcher's.
    CString Target() const
    {
        std::lock_guard<std::mutex> lock(m_targetLock);
        return m_target;
    }
    void SetTarget(const CString& target)
    {
        std::lock_guard<std::mutex> lock(m_targetLock);
        m_target = target;
    }

private:
    friend class DirectoryChangeWatcher;
    void SetWatcher(DirectoryChangeWatcher* watcher);
    // Forgets a watcher that is going away, when it is the one held; waits until
    // the stops that use it have returned.
    void ForgetWatcher(DirectoryChangeWatcher* watcher);

    FileManager* m_owner;
    CString m_target;
    mutable std::mutex m_targetLock;  // not the watcher's lock: a delivery reads the target while a stop waits for it
    DirectoryChangeWatcher* m_watcher = nullptr;
    int m_stopsInProgress = 0;  // StopWatching calls between reading m_watcher and the end of their stop
    std::mutex m_lock;
    std::condition_variable m_stopsEnded;
};
