// The handlers an instance watches its folders with: the current directory's
// own changes, and the parents of the root and of the current directory for
// those folders' renames and removals. Each holds its target; the reactions
// to the changes come with the change handling itself.
#pragma once

#include "platform/Handles.h"
#include "plugins/filemanager/DirectoryChangeHandler.h"

// Changes reach no one yet: the handlers only hold their targets.
class TargetOnlyChangeHandler : public DirectoryChangeHandler {
public:
    using DirectoryChangeHandler::DirectoryChangeHandler;
    void OnAdded(const CString&) override {}
    void OnRemoved(const CString&) override {}
    void OnRenamed(const CString&, const CString&) override {}
    void OnModified(const CString&) override {}
    void OnWatchStarted(DWORD, const CString&) override {}
    void OnWatchStopped(const CString&) override {}
};

class CurrentChangeHandler : public TargetOnlyChangeHandler {
public:
    using TargetOnlyChangeHandler::TargetOnlyChangeHandler;
};

class ParentRootChangeHandler : public TargetOnlyChangeHandler {
public:
    using TargetOnlyChangeHandler::TargetOnlyChangeHandler;
};

class ParentCurrentChangeHandler : public TargetOnlyChangeHandler {
public:
    using TargetOnlyChangeHandler::TargetOnlyChangeHandler;
};

// Follows the root's removable volume.
class DeviceNotificationHandler {
public:
    explicit DeviceNotificationHandler(FileManager* owner) : m_owner(owner) {}
    DeviceNotificationHandler(const DeviceNotificationHandler&) = delete;
    DeviceNotificationHandler& operator=(const DeviceNotificationHandler&) = delete;

    // Takes the volume's handle; the one held before is closed.
    void WatchVolume(HANDLE volume) { m_volume.Reset(volume); }
    HANDLE Volume() const { return m_volume.Get(); }
    FileManager* Owner() const { return m_owner; }

private:
    FileManager* m_owner;
    UniqueHandle m_volume;
};
