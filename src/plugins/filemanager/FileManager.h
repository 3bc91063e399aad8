// One file-manager instance that a page opens: a root folder and a current
// directory inside it, the path rules, the listing and the page events, the
// folder watches, and a worker thread in a single-threaded apartment.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <vector>

#include "core/AMThread2.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"
#include "plugins/filemanager/ChangeHandlers.h"
#include "plugins/filemanager/DeviceNotificationHandler.h"
#include "plugins/filemanager/DirectoryChangeWatcher.h"
#include "plugins/filemanager/FileManagerClient.h"
#include "plugins/filemanager/MetadataCollector.h"

struct IAssocHandler;

// The path rule that refused a path.
enum PathError : int {
    kPathNoException = 0,
    kPathInvalid = 1,
    kPathNotRooted = 2,
    kPathInvalidChar = 3,
    kPathWithReservedName = 4,
    kPathUnsupported = 5,
    kPathAccessUnauthorized = 6,
    kPathNotExists = 7,
    kFileWithReservedName = 8,
};

// "PathNoException", "PathInvalidException" ... "PathImpossible" for an unknown code.
const wchar_t* PathErrorName(PathError code);

class FileManager : public CAMThread2 {
public:
    FileManager(ICorvixScriptDllContext* context, const wchar_t* extensions);
    ~FileManager() override;

    HRESULT SetRoot(BSTR path, BSTR* error);
    HRESULT GetRoot(BSTR* root);
    static HRESULT GetSupportedPath(BSTR path, BSTR* name);
    HRESULT ChangeDirectory(BSTR name, BSTR* error);
    static bool ValidatePath(const CString& path, PathError* code);
    bool IsAllowedExtension(const CString& name) const;

    // File operations.
    HRESULT DeleteFile(BSTR file, BOOL toRecycleBin, BSTR* error);
    HRESULT RenameFile(BSTR oldName, BSTR newName, BSTR* error);
    HRESULT OpenFileLocation(BSTR file);
    HRESULT GetAssociatedPrograms(BSTR file, BSTR* xml);
    HRESULT OpenFileWith(BSTR file, BSTR program);
    HRESULT WriteMetadata(BSTR file, BSTR comment);
    static HRESULT SavePresentation(BSTR path, const void* data, UINT bytes, const wchar_t* extension, BSTR* error);
    static HRESULT SaveScreenshotToFile(BSTR path, BSTR base64, const wchar_t* extensions, BSTR* error);
    // Writes a file whole, or leaves the one there as it was; 'extension' (without
    // its dot) is added to a path that does not end with it.
    static HRESULT WriteFileData(const CString& path, const void* data, UINT bytes, const wchar_t* extension,
                                 BSTR* error);

    // Reactions of the change handlers.
    void OnRootMoved(const CString& newRoot);
    void OnCurrentDirectoryMoved(const CString& newPath);
    void OnCurrentDirectoryRemoved();
    // A reaction asked for on a thread that must not wait for the manager lock
    // (the change dispatcher's: a page call holding the lock may be waiting for
    // it to end a delivery). The worker thread runs it under the lock when the
    // target it was asked for is still the instance's.
    enum class Reaction { kRootMoved, kCurrentDirectoryMoved, kCurrentDirectoryRemoved };
    void QueueReaction(Reaction reaction, const CString& target, const CString& newPath = CString());
    // The volume of 'drive' is about to go: its folder watches close at once,
    // without the manager lock.
    void CloseWatchesOnVolume(const CString& drive);
    // Moves a root that still lies on 'drive' to 'newRoot', once the manager lock
    // is free; given up when 'dropped' is set meanwhile (a new root is being set).
    void MoveRootOffVolume(const CString& drive, const CString& newRoot, HANDLE dropped);
    // Collects the metadata of a file of the listed folder and raises ListUpdated after it.
    void RequestMetadata(const CString& fullPath);

    void RaiseRootDirectoryInvalid();
    void RaiseRootDirectoryChanged();
    void RaiseCurrentDirectoryChanged();
    void RaiseListLoading();
    void RaiseListReset();
    void RaiseListUpdated();
    void RaiseFileAdded(const CString& path);
    void RaiseFileUpdated(const FileMetadataRecord& record);
    void RaiseFileRemoved(const CString& path);
    void RaiseFileRenamed(const CString& oldPath, const CString& newPath);
    void RaiseFileModified(const CString& path);

    // For the handlers and the tests.
    CString Root();
    bool RootIsRemovable() const { return m_rootIsRemovable != 0; }
    MetadataCollector& Collector() { return *m_collector; }
    DeviceNotificationHandler& DeviceHandler() { return *m_deviceHandler; }
    IFileManagerClient* Client() { return m_client.get(); }

private:
    struct QueuedReaction {
        Reaction reaction;
        CString target;
        CString newPath;
    };

    DWORD ThreadProc() override;
    // The full path of a bare name of the current directory, when it stays inside
    // the root; 0x80070010 for any other name.
    HRESULT FileInCurrentDirectory(const CString& name, CString& full);
    // The full path a name makes, as the system reads it, when it names something
    // inside the current directory (a subfolder's file too); 0x80070010 for a
    // path that leaves it, the directory itself or a stream.
    HRESULT PathInCurrentDirectory(const CString& name, CString& full);
    HRESULT ApplyRoot();
    HRESULT LoadCurrentDirectory();
    void DetectRemovableRoot();
    // Watches 'parent' for a folder's own rename or removal when it is not the one watched.
    HRESULT WatchParent(const CString& parent, CString& watched, const std::shared_ptr<DirectoryChangeHandler>& handler);
    void Raise(uint32_t event, const FileManagerEventData& data);
    bool Closing();
    // The queued reactions; false when the stop came meanwhile.
    bool RunReactions();
    // Opens the requested file with the requested program handler.
    void ServeRequest();

    const std::vector<CString> m_allowedExtensions;  // given at construction
    CString m_root;
    CString m_currentDirectory;
    CString m_watchedRootParent;
    CString m_watchedCurrentParent;
    CriticalSection m_managerLock;
    LONG m_rootIsRemovable = 0;
    HANDLE m_volume = INVALID_HANDLE_VALUE;  // owned by the device handler once handed over
    std::unique_ptr<DirectoryChangeWatcher> m_watcher;
    std::unique_ptr<MetadataCollector> m_collector;
    std::unique_ptr<DeviceNotificationHandler> m_deviceHandler;
    std::shared_ptr<ParentRootChangeHandler> m_rootParentHandler;
    std::shared_ptr<CurrentChangeHandler> m_currentHandler;
    std::shared_ptr<ParentCurrentChangeHandler> m_currentParentHandler;
    std::unique_ptr<IFileManagerClient> m_client;
    std::vector<ComPtr<IAssocHandler>> m_programHandlers;
    CString m_programHandlersType;  // the file type they were listed for (".mp4")
    UniqueHandle m_requestEvent, m_stopEvent, m_doneEvent;
    CriticalSection m_requestLock;
    CString m_requestPath;
    UINT m_requestIndex = 0;
    UniqueHandle m_reactionEvent;
    CriticalSection m_reactionLock;
    std::deque<QueuedReaction> m_reactions;
    bool m_closing = false;
};
