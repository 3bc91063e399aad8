// The handlers an instance watches its folders with: the current directory's
// own changes become page events, and the parents of the root and of the
// current directory report those folders' own renames and removals.
#pragma once

#include <list>
#include <map>

#include "core/AMThread2.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "plugins/filemanager/DirectoryChangeHandler.h"

// Files that come, go, change name or content in the listed folder. A file's
// modifications are reported once it has been quiet for 2 seconds, by a timer
// thread (single-threaded apartment); the first modification after an
// addition is the addition's own and is swallowed.
class CurrentChangeHandler : public DirectoryChangeHandler, public CAMThread2 {
public:
    explicit CurrentChangeHandler(FileManager* owner);
    // Ends the timer thread, then the watch.
    ~CurrentChangeHandler() override;

    void OnAdded(const CString& path) override;
    void OnRemoved(const CString& path) override;
    void OnRenamed(const CString& oldPath, const CString& newPath) override;
    void OnModified(const CString& path) override;
    void OnWatchStarted(DWORD, const CString&) override {}
    void OnWatchStopped(const CString&) override {}

    // Ends the timer thread: no modification is reported after it returns.
    void StopTimer();

private:
    DWORD ThreadProc() override;

    UniqueHandle m_stopEvent;
    UniqueHandle m_timer;
    CriticalSection m_modifiedLock;
    std::map<CString, ULONGLONG> m_pendingModifications;  // the tick of each file's latest change
    CriticalSection m_addedLock;
    std::list<CString> m_recentlyAdded;
};

// A watched folder's parent: only the folder's own rename or removal counts.
class ParentChangeHandler : public DirectoryChangeHandler {
public:
    using DirectoryChangeHandler::DirectoryChangeHandler;
    void OnAdded(const CString&) override {}
    void OnModified(const CString&) override {}
    void OnWatchStarted(DWORD, const CString&) override {}
    void OnWatchStopped(const CString&) override {}
};

// The listed folder renamed: listed again at its new path; removed: another
// folder is chosen. Both run on the instance's worker, not on the dispatcher.
class ParentCurrentChangeHandler : public ParentChangeHandler {
public:
    using ParentChangeHandler::ParentChangeHandler;
    void OnRemoved(const CString& path) override;
    void OnRenamed(const CString& oldPath, const CString& newPath) override;
};

// The root renamed: the new name becomes the root; removed: the page hears the
// root is gone.
class ParentRootChangeHandler : public ParentChangeHandler {
public:
    using ParentChangeHandler::ParentChangeHandler;
    void OnRemoved(const CString& path) override;
    void OnRenamed(const CString& oldPath, const CString& newPath) override;
};
