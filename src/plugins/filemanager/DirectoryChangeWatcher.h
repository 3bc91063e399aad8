// Watches folders for changes: one overlapped directory read per folder on a
// single I/O completion port served by one thread; the changes read go through
// the dispatcher to the folders' handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <list>
#include <memory>

#include "core/AMThread2.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "plugins/filemanager/ChangeNotificationsDispatcher.h"
#include "plugins/filemanager/DirectoryChangeHandler.h"

class DirectoryChangeWatcher : public CAMThread2 {
public:
    DirectoryChangeWatcher();
    ~DirectoryChangeWatcher() override;

    // Starts watching a folder (not its subfolders) for the FILE_NOTIFY_CHANGE_
    // filter; the Win32 error of the open, the port or the first read, 14 out
    // of memory, 1631 when the thread cannot start, else 0.
    DWORD Watch(const CString& folder, DWORD filter, std::shared_ptr<DirectoryChangeHandler> handler);
    // Stops the first watch serving the handler: once it returns, the handler
    // is not called again for it. 0 for a null handler, else 1.
    int Unwatch(DirectoryChangeHandler* handler);
    // Stops every watch of a folder on the drive ("E:"), whatever its handler, so
    // that the volume holds no handle of the watcher.
    void UnwatchVolume(const CString& drive);
    // True while a watch serves the handler and has not been asked to stop.
    bool IsWatching(DirectoryChangeHandler* handler);
    // Stops every watch and the thread, and closes the port.
    void StopAll();

    ChangeNotificationsDispatcher& Dispatcher() { return *m_dispatcher; }

private:
    struct DirectoryWatch;

    DWORD ThreadProc() override;
    // The thread's handling of one packet of an entry; true when its waiter is to be signalled.
    bool HandlePacket(DirectoryWatch& entry, bool readCompleted, bool failed, DWORD bytes);
    bool IssueRead(DirectoryWatch& entry);
    // Takes an unwatched entry whose handle is closed and whose read has ended out of the list.
    std::shared_ptr<DirectoryWatch> TakeIfDone(DirectoryWatch* entry);
    bool AnyReadPending();
    // Marks the entries that match as unwatched (at most one unless 'all') and stops them.
    void StopMatching(const std::function<bool(const DirectoryWatch&)>& matches, bool all);
    // Posts the stop, waits for it at most 15 s, then drops what is queued for the handler.
    void StopEntry(const std::shared_ptr<DirectoryWatch>& entry);
    bool PostControl(DirectoryWatch& entry, DWORD state);

    std::unique_ptr<ChangeNotificationsDispatcher> m_dispatcher;
    UniqueHandle m_port;
    // Entries live here until the thread has had their last completion.
    std::list<std::shared_ptr<DirectoryWatch>> m_entries;
    CriticalSection m_entriesLock;
    bool m_exiting = false;  // the thread's own
};
