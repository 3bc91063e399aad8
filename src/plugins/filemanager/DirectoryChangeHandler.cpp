#include "plugins/filemanager/DirectoryChangeHandler.h"

#include "plugins/filemanager/DirectoryChangeWatcher.h"

DirectoryChangeHandler::~DirectoryChangeHandler() { StopWatching(); }

int DirectoryChangeHandler::StopWatching()
{
    ScopedLock lock(m_lock);
    return m_watcher ? m_watcher->Unwatch(this) : 1;
}

void DirectoryChangeHandler::SetWatcher(DirectoryChangeWatcher* watcher)
{
    ScopedLock lock(m_lock);
    m_watcher = watcher;
}

void DirectoryChangeHandler::ForgetWatcher(DirectoryChangeWatcher* watcher)
{
    ScopedLock lock(m_lock);
    if (m_watcher == watcher) m_watcher = nullptr;
}
