#include "plugins/filemanager/DirectoryChangeHandler.h"

#include "plugins/filemanager/DirectoryChangeWatcher.h"

DirectoryChangeHandler::~DirectoryChangeHandler() { StopWatching(); }

int DirectoryChangeHandler::StopWatching()
{
    DirectoryChangeWatcher* watcher = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_watcher) return 1;
        watcher = m_watcher;
        ++m_stopsInProgress;  // keeps the watcher from going (ForgetWatcher waits)
    }
    const int result = watcher->Unwatch(this);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        --m_stopsInProgress;
    }
    m_stopsEnded.notify_all();
    return result;
}

void DirectoryChangeHandler::SetWatcher(DirectoryChangeWatcher* watcher)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_watcher = watcher;
}

void DirectoryChangeHandler::ForgetWatcher(DirectoryChangeWatcher* watcher)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_stopsEnded.wait(lock, [&] { return m_stopsInProgress == 0; });
    if (m_watcher == watcher) m_watcher = nullptr;
}
