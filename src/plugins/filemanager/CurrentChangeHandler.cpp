#include <algorithm>

#include "plugins/filemanager/ChangeHandlers.h"
#include "plugins/filemanager/FileManager.h"

namespace {

constexpr LONGLONG kFirstTickIn100ns = -10000000;  // 1 s from now
constexpr LONG kTickPeriodMs = 2000;
constexpr ULONGLONG kQuietMs = 2000;

} // namespace

CurrentChangeHandler::CurrentChangeHandler(FileManager* owner)
    : DirectoryChangeHandler(owner),
      CAMThread2(TRUE, COINIT_APARTMENTTHREADED),
      m_stopEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_timer(CreateWaitableTimerW(nullptr, FALSE, nullptr))
{
    Create();
    LARGE_INTEGER due;
    due.QuadPart = kFirstTickIn100ns;
    SetWaitableTimer(m_timer.Get(), &due, kTickPeriodMs, nullptr, nullptr, FALSE);
}

CurrentChangeHandler::~CurrentChangeHandler()
{
    StopTimer();
    {
        ScopedLock lock(m_addedLock);
        m_recentlyAdded.clear();
    }
    {
        ScopedLock lock(m_modifiedLock);
        m_pendingModifications.clear();
    }
    StopWatching();
}

void CurrentChangeHandler::StopTimer()
{
    CancelWaitableTimer(m_timer.Get());
    SetEvent(m_stopEvent.Get());
    Close(0);
}

void CurrentChangeHandler::OnAdded(const CString& path)
{
    ScopedLock lock(m_addedLock);
    Owner()->RaiseFileAdded(path);
    Owner()->RequestMetadata(path);
    m_recentlyAdded.push_back(path);
}

void CurrentChangeHandler::OnRemoved(const CString& path)
{
    Owner()->RaiseFileRemoved(path);
    // A file of the same name made later is a new addition.
    ScopedLock lock(m_addedLock);
    m_recentlyAdded.remove(path);
}

void CurrentChangeHandler::OnRenamed(const CString& oldPath, const CString& newPath)
{
    Owner()->RaiseFileRenamed(oldPath, newPath);
    ScopedLock lock(m_addedLock);
    m_recentlyAdded.remove(oldPath);
}

void CurrentChangeHandler::OnModified(const CString& path)
{
    ScopedLock modified(m_modifiedLock);
    {
        ScopedLock added(m_addedLock);
        const auto recent = std::find(m_recentlyAdded.begin(), m_recentlyAdded.end(), path);
        if (recent != m_recentlyAdded.end()) {
            // The writes that made the file: its addition reported it already.
            m_recentlyAdded.erase(recent);
            return;
        }
    }
    m_pendingModifications[path] = GetTickCount64();
}

DWORD CurrentChangeHandler::ThreadProc()
{
    const HANDLE events[] = {m_stopEvent.Get(), m_timer.Get()};
    for (;;) {
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
        ScopedLock lock(m_modifiedLock);
        const ULONGLONG now = GetTickCount64();
        for (auto it = m_pendingModifications.begin(); it != m_pendingModifications.end();) {
            if (now - it->second <= kQuietMs) {
                ++it;
                continue;
            }
            Owner()->RaiseFileModified(it->first);
            it = m_pendingModifications.erase(it);
        }
    }
}
