#include "plugins/filemanager/DirectoryChangeWatcher.h"

#include <new>

namespace {

constexpr DWORD kBufferBytes = 4096;
constexpr DWORD kStartWaitMs = 10000;
constexpr DWORD kStopWaitMs = 5000;
constexpr int kStopWaits = 3;
constexpr DWORD kThreadCannotStart = 1631;

// States of a watch.
constexpr DWORD kCreated = 0;
constexpr DWORD kStartRequested = 1;
constexpr DWORD kStopRequested = 2;
constexpr DWORD kStopped = 3;
constexpr DWORD kWatching = 5;

} // namespace

struct DirectoryChangeWatcher::DirectoryWatch {
    std::shared_ptr<DirectoryChangeHandler> handler;
    UniqueHandle folderHandle;
    CString folder;
    DWORD filter = 0;
    alignas(DWORD) BYTE buffer[kBufferBytes];
    DWORD bytesReturned = 0;
    OVERLAPPED overlapped{};  // of the pending read only
    OVERLAPPED control{};     // of the posted start and stop packets
    DWORD lastError = 0;
    CriticalSection lock;
    UniqueHandle signal{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CString pendingOldPath;  // an old name that ended the last completion
    DWORD state = kCreated;
    bool readPending = false;
    bool unwatched = false;
};

DirectoryChangeWatcher::DirectoryChangeWatcher() : CAMThread2(FALSE), m_dispatcher(new ChangeNotificationsDispatcher) {}

DirectoryChangeWatcher::~DirectoryChangeWatcher()
{
    StopAll();
    m_dispatcher.reset();
}

DWORD DirectoryChangeWatcher::Watch(const CString& folder, DWORD filter,
                                    std::shared_ptr<DirectoryChangeHandler> handler)
{
    if (!handler) return ERROR_INVALID_PARAMETER;
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    UniqueHandle folderHandle(CreateFileW(folder, FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folderHandle) return GetLastError();
    std::shared_ptr<DirectoryWatch> entry;
    try {
        entry = std::make_shared<DirectoryWatch>();
        entry->folder = folder;
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
    if (!entry->signal) return ERROR_OUTOFMEMORY;
    entry->handler = std::move(handler);
    entry->filter = filter;
    entry->folderHandle = std::move(folderHandle);
    {
        ScopedLock lock(m_entriesLock);
        const HANDLE port = CreateIoCompletionPort(entry->folderHandle.Get(), m_port.Get(),
                                                   reinterpret_cast<ULONG_PTR>(entry.get()), 0);
        if (!port) return GetLastError();
        if (!m_port) m_port.Reset(port);
        if (!ThreadExists() && !Create()) return kThreadCannotStart;
    }
    entry->handler->SetWatcher(this);
    if (!PostControl(*entry, kStartRequested)) return GetLastError();
    while (WaitForSingleObject(entry->signal.Get(), kStartWaitMs) == WAIT_TIMEOUT) {
    }
    ResetEvent(entry->signal.Get());
    DWORD error;
    {
        ScopedLock lock(entry->lock);
        error = entry->lastError;
    }
    if (error) return error;  // no read was started: the entry goes with its handle
    ScopedLock lock(m_entriesLock);
    m_entries.push_back(std::move(entry));
    return 0;
}

bool DirectoryChangeWatcher::PostControl(DirectoryWatch& entry, DWORD state)
{
    ScopedLock lock(entry.lock);
    entry.state = state;
    return PostQueuedCompletionStatus(m_port.Get(), 8, reinterpret_cast<ULONG_PTR>(&entry), &entry.control) != FALSE;
}

int DirectoryChangeWatcher::Unwatch(DirectoryChangeHandler* handler)
{
    if (!handler) return 0;
    StopMatching([&](const DirectoryWatch& entry) { return entry.handler.get() == handler; }, false);
    return 1;
}

void DirectoryChangeWatcher::UnwatchVolume(const CString& drive)
{
    if (drive.IsEmpty()) return;
    StopMatching([&](const DirectoryWatch& entry) { return _wcsnicmp(entry.folder, drive, drive.GetLength()) == 0; },
                 true);
}

bool DirectoryChangeWatcher::IsWatching(DirectoryChangeHandler* handler)
{
    ScopedLock lock(m_entriesLock);
    for (const auto& entry : m_entries)
        if (entry->handler.get() == handler && !entry->unwatched) return true;
    return false;
}

void DirectoryChangeWatcher::StopMatching(const std::function<bool(const DirectoryWatch&)>& matches, bool all)
{
    std::list<std::shared_ptr<DirectoryWatch>> stopping;
    {
        ScopedLock lock(m_entriesLock);
        for (const auto& candidate : m_entries) {
            if (candidate->unwatched || !matches(*candidate)) continue;
            candidate->unwatched = true;
            stopping.push_back(candidate);
            if (!all) break;
        }
    }
    // Stopped outside the entries lock: the thread takes it to free entries.
    for (const auto& entry : stopping) StopEntry(entry);
}

void DirectoryChangeWatcher::StopEntry(const std::shared_ptr<DirectoryWatch>& entry)
{
    if (PostControl(*entry, kStopRequested)) {
        for (int wait = 0; wait < kStopWaits; ++wait)
            if (WaitForSingleObject(entry->signal.Get(), kStopWaitMs) == WAIT_OBJECT_0) break;
    }
    ResetEvent(entry->signal.Get());
    m_dispatcher->Purge(entry->handler.get());
}

void DirectoryChangeWatcher::StopAll()
{
    std::list<std::shared_ptr<DirectoryWatch>> active;
    {
        ScopedLock lock(m_entriesLock);
        for (const auto& entry : m_entries) {
            if (entry->unwatched) continue;
            entry->unwatched = true;
            active.push_back(entry);
        }
    }
    for (const auto& entry : active) {
        StopEntry(entry);
        // A handler that outlives the watcher must not reach it.
        entry->handler->ForgetWatcher(this);
    }
    active.clear();
    if (ThreadExists()) {
        PostQueuedCompletionStatus(m_port.Get(), 0, 0, nullptr);
        Close(0);
    }
    ScopedLock lock(m_entriesLock);
    for (const auto& entry : m_entries) {
        // A read the system never ended could still write into its entry: kept.
        if (entry->readPending) static_cast<void>(new std::shared_ptr<DirectoryWatch>(entry));
    }
    m_entries.clear();
    m_port.Reset();
}

bool DirectoryChangeWatcher::IssueRead(DirectoryWatch& entry)
{
    entry.overlapped = OVERLAPPED{};
    const BOOL issued = ReadDirectoryChangesW(entry.folderHandle.Get(), entry.buffer, kBufferBytes, FALSE, entry.filter,
                                              &entry.bytesReturned, &entry.overlapped, nullptr);
    entry.readPending = issued != FALSE;
    return entry.readPending;
}

bool DirectoryChangeWatcher::HandlePacket(DirectoryWatch& entry, bool readCompleted, bool failed, DWORD bytes)
{
    enum class Tell { kNothing, kStarted, kStopped } tell = Tell::kNothing;
    bool walk = false, signal = false;
    DWORD startError = 0;
    {
        ScopedLock lock(entry.lock);
        if (readCompleted) entry.readPending = false;
        if (failed) entry.state = kStopRequested;  // the read ended in an error: folder gone or handle closed
        switch (entry.state) {
        case kStartRequested:
            if (readCompleted) break;
            startError = IssueRead(entry) ? 0 : GetLastError();
            entry.lastError = startError;
            if (!startError) entry.state = kWatching;
            tell = Tell::kStarted;
            signal = true;
            break;
        case kStopRequested:
            if (entry.folderHandle) {
                entry.folderHandle.Reset();
                tell = Tell::kStopped;
            }
            entry.state = kStopped;
            signal = true;
            break;
        case kStopped:
            signal = !readCompleted;
            break;
        case kWatching:
            walk = readCompleted;
            break;
        default: break;
        }
    }
    if (walk) {
        WalkChangeRecords(entry.buffer, bytes, entry.folder, entry.pendingOldPath,
                          [&](ChangeKind kind, const CString& path, const CString& newPath) {
                              m_dispatcher->Enqueue(path, kind, entry.handler.get(), newPath);
                          });
        ScopedLock lock(entry.lock);
        // A stop that came in meanwhile closes the handle with the next packet.
        if (entry.state == kWatching && IssueRead(entry)) entry.lastError = 0;
    }
    if (tell == Tell::kStarted) entry.handler->OnWatchStarted(startError, entry.folder);
    if (tell == Tell::kStopped) entry.handler->OnWatchStopped(entry.folder);
    return signal;
}

std::shared_ptr<DirectoryChangeWatcher::DirectoryWatch> DirectoryChangeWatcher::TakeIfDone(DirectoryWatch* entry)
{
    {
        ScopedLock lock(entry->lock);
        if (!entry->unwatched || entry->state != kStopped || entry->readPending) return nullptr;
    }
    ScopedLock lock(m_entriesLock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->get() == entry) {
            std::shared_ptr<DirectoryWatch> taken = std::move(*it);
            m_entries.erase(it);
            return taken;
        }
    }
    return nullptr;
}

bool DirectoryChangeWatcher::AnyReadPending()
{
    ScopedLock lock(m_entriesLock);
    for (const auto& entry : m_entries) {
        ScopedLock entryLock(entry->lock);
        if (entry->readPending) return true;
    }
    return false;
}

DWORD DirectoryChangeWatcher::ThreadProc()
{
    m_exiting = false;
    for (;;) {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = nullptr;
        // Once asked to end, the reads that closing ended are still awaited, for a while.
        const BOOL ok = GetQueuedCompletionStatus(m_port.Get(), &bytes, &key, &overlapped,
                                                  m_exiting ? kStopWaitMs * kStopWaits : INFINITE);
        if (!ok && !overlapped) return 0;  // no packet: the port failed or the wait ended
        if (key == 0) {
            m_exiting = true;
        } else {
            auto* entry = reinterpret_cast<DirectoryWatch*>(key);
            const bool readCompleted = overlapped == &entry->overlapped;
            const bool signal = HandlePacket(*entry, readCompleted, !ok && readCompleted, bytes);
            // The signal is the last touch: a waiter may free an entry that is not listed.
            const std::shared_ptr<DirectoryWatch> forgotten = TakeIfDone(entry);
            if (signal) SetEvent(entry->signal.Get());
        }
        if (m_exiting && !AnyReadPending()) return 0;
    }
}
