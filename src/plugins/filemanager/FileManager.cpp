#include "plugins/filemanager/FileManager.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <winioctl.h>

#include "core/StringHelpers.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "plugins/filemanager/FileManagerPlugin.h"
#include "plugins/filemanager/PathFunctions.h"

namespace {

constexpr DWORD kParentFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES;
constexpr DWORD kCurrentFilter = kParentFilter | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

void SetText(BSTR* out, const wchar_t* text)
{
    if (out) *out = BStr(text).Detach();
}

bool IsExistingFolder(const CString& path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "png,jpg": extensions without their dots.
std::vector<CString> SplitExtensions(const wchar_t* text)
{
    std::vector<CString> extensions;
    SplitToVector(extensions, text, L',');
    return extensions;
}

UniqueHandle OpenVolume(const CString& root)
{
    return UniqueHandle(CreateFileW(CString(L"\\\\.\\") + root.Left(2), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
}

} // namespace

FileManager::FileManager(ICorvixScriptDllContext* context, const wchar_t* extensions)
    : CAMThread2(TRUE, COINIT_APARTMENTTHREADED),
      m_allowedExtensions(SplitExtensions(extensions)),
      m_watcher(new DirectoryChangeWatcher),
      m_collector(new MetadataCollector(this)),
      m_deviceHandler(new DeviceNotificationHandler(this)),
      m_rootParentHandler(std::make_shared<ParentRootChangeHandler>(this)),
      m_currentHandler(std::make_shared<CurrentChangeHandler>(this)),
      m_currentParentHandler(std::make_shared<ParentCurrentChangeHandler>(this)),
      m_client(CreateFileManagerClient(context)),
      m_requestEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_stopEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_doneEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_reactionEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    Create();
}

FileManager::~FileManager()
{
    {
        // Reactions asked for now are dropped; one in progress ends first (it holds the manager lock).
        ScopedLock reactions(m_reactionLock);
        m_reactions.clear();
        m_closing = true;
    }
    { ScopedLock lock(m_managerLock); }
    m_deviceHandler.reset();
    // The watches hold the handlers too: each is stopped before it is let go. Once
    // they and the modification timer are stopped, no change reaches the collector.
    m_currentParentHandler->StopWatching();
    m_rootParentHandler->StopWatching();
    m_currentHandler->StopWatching();
    m_currentHandler->StopTimer();
    m_collector.reset();
    m_currentParentHandler.reset();
    m_rootParentHandler.reset();
    m_currentHandler.reset();
    m_watcher.reset();
    m_client.reset();
    SetEvent(m_stopEvent.Get());
    Close(0);
    m_programHandlers.clear();
}

CString FileManager::Root()
{
    ScopedLock lock(m_managerLock);
    return m_root;
}

bool FileManager::IsAllowedExtension(const CString& name) const
{
    if (m_allowedExtensions.empty() || name.Find(L'.') < 0) return false;
    const CString extension = ExtensionOf(name);
    for (const CString& allowed : m_allowedExtensions)
        if (_wcsicmp(extension, allowed) == 0) return true;
    return false;
}

HRESULT FileManager::SetRoot(BSTR path, BSTR* error)
{
    if (!error) return E_POINTER;
    CString root(path);
    if (root.GetLength() > 3 && root[root.GetLength() - 1] == L'\\') root = root.Left(root.GetLength() - 1);
    PathError code = kPathNoException;
    if (!ValidatePath(root, &code)) {
        if (code != kPathNotExists) {
            SetText(error, PathErrorName(code));
            return E_INVALIDARG;
        }
        if (SHCreateDirectoryExW(nullptr, root, nullptr) != ERROR_SUCCESS) {
            SetText(error, PathErrorName(kPathNotExists));
            return E_FAIL;
        }
    }
    ScopedLock lock(m_managerLock);
    m_root = root;
    DetectRemovableRoot();
    if (m_rootIsRemovable) {
        UniqueHandle volume = OpenVolume(m_root);
        m_volume = volume ? volume.Get() : INVALID_HANDLE_VALUE;
        if (volume) m_deviceHandler->WatchVolume(volume.Release(), m_root.Left(2));
    }
    return ApplyRoot();
}

void FileManager::DetectRemovableRoot()
{
    switch (GetDriveTypeW(m_root.Left(3))) {
    case DRIVE_REMOVABLE: m_rootIsRemovable = 1; break;
    case DRIVE_FIXED: {
        UniqueHandle volume = OpenVolume(m_root);
        if (!volume) break;
        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageDeviceProperty;
        query.QueryType = PropertyStandardQuery;
        STORAGE_DEVICE_DESCRIPTOR descriptor{};
        DWORD bytes = 0;
        const BOOL queried = DeviceIoControl(volume.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                                             &descriptor, sizeof(descriptor), &bytes, nullptr);
        m_rootIsRemovable = queried && descriptor.BusType == BusTypeUsb ? 1 : 0;
        break;
    }
    default: break;  // other drive types keep the flag
    }
}

HRESULT FileManager::WatchParent(const CString& parent, CString& watched,
                                 const std::shared_ptr<DirectoryChangeHandler>& handler)
{
    // A watch closed for a volume's removal is made again.
    if (parent == watched && m_watcher->IsWatching(handler.get())) return S_OK;
    handler->StopWatching();
    watched = parent;
    return m_watcher->Watch(parent, kParentFilter, handler) == 0 ? S_OK : E_FAIL;
}

HRESULT FileManager::ApplyRoot()
{
    ScopedLock lock(m_managerLock);
    const CString inside = JoinPath(m_root, CString());
    if (m_currentDirectory.IsEmpty() || !m_watcher->IsWatching(m_currentHandler.get()) ||
        (m_currentDirectory != m_root && m_currentDirectory.Left(inside.GetLength()) != inside)) {
        m_currentDirectory = m_root;
        RETURN_IF_FAILED(LoadCurrentDirectory());
    }
    CString parent;
    RETURN_IF_FAILED(ParentDirectory(m_root, parent));
    RETURN_IF_FAILED(WatchParent(parent, m_watchedRootParent, m_rootParentHandler));
    m_rootParentHandler->SetTarget(m_root);
    return S_OK;
}

HRESULT FileManager::LoadCurrentDirectory()
{
    ScopedLock lock(m_managerLock);
    // Whatever made it current, only a folder inside the root is listed.
    if (m_currentDirectory != m_root && !IsInsideRoot(m_root, m_currentDirectory)) return E_ACCESSDENIED;
    RaiseListLoading();
    m_currentHandler->StopWatching();
    RaiseListReset();
    CString parent;
    RETURN_IF_FAILED(ParentDirectory(m_currentDirectory, parent));
    RETURN_IF_FAILED(WatchParent(parent, m_watchedCurrentParent, m_currentParentHandler));
    m_currentParentHandler->SetTarget(m_currentDirectory);
    if (m_watcher->Watch(m_currentDirectory, kCurrentFilter, m_currentHandler) != 0) return E_FAIL;
    EnumerateDirectory(m_currentDirectory, [&](const wchar_t* name) {
        RaiseFileAdded(JoinPath(m_currentDirectory, name));
        return true;
    });
    RaiseListUpdated();
    m_collector->SetDirectory(m_currentDirectory);
    FileManagerPlugin& settings = FileManagerPlugin::Instance();
    CString rootSetting;
    RETURN_IF_FAILED(settings.GetSetting(kSettingRootKey, rootSetting, false));
    return settings.SetSetting(rootSetting, m_currentDirectory);
}

HRESULT FileManager::GetRoot(BSTR* root)
{
    if (!root) return E_POINTER;
    ScopedLock lock(m_managerLock);
    if (m_root.IsEmpty()) return E_FAIL;
    *root = BStr(m_root).Detach();
    return S_OK;
}

HRESULT FileManager::ChangeDirectory(BSTR name, BSTR* error)
{
    if (!name) return E_INVALIDARG;
    ScopedLock lock(m_managerLock);
    const CString text(name);
    if (text == L"..") {
        CString parent;
        RETURN_IF_FAILED(ParentDirectory(m_currentDirectory, parent));
        // ".." never leaves the root. A drive root such as C:\ is its own parent:
        // its folders have the watched root parent as theirs, and go up to it.
        if (parent != m_watchedRootParent || m_currentDirectory != m_root) m_currentDirectory = parent;
        SetText(error, PathErrorName(kPathNoException));
        LoadCurrentDirectory();
        return S_OK;
    }
    if (text == L"\\") {
        m_currentDirectory = m_root;
        SetText(error, PathErrorName(kPathNoException));
        LoadCurrentDirectory();
        return S_OK;
    }
    CString full = JoinPath(m_currentDirectory, text);
    PathError code = kPathNoException;
    const bool passed = ValidatePath(full, &code);
    const bool folder = IsExistingFolder(full);
    if (passed && folder && !IsInsideRoot(m_root, full)) code = kPathAccessUnauthorized;
    SetText(error, PathErrorName(folder ? code : kPathInvalid));
    if (!passed || !folder || code != kPathNoException) return E_INVALIDARG;
    while (full.GetLength() > 3 && full[full.GetLength() - 1] == L'\\') full = full.Left(full.GetLength() - 1);
    m_currentDirectory = full;
    LoadCurrentDirectory();
    return S_OK;
}

void FileManager::OnRootMoved(const CString& newRoot)
{
    ScopedLock lock(m_managerLock);
    m_root = newRoot;
    ApplyRoot();
    RaiseRootDirectoryChanged();
}

void FileManager::OnCurrentDirectoryMoved(const CString& newPath)
{
    ScopedLock lock(m_managerLock);
    m_currentDirectory = newPath;
    LoadCurrentDirectory();
    RaiseCurrentDirectoryChanged();
}

void FileManager::OnCurrentDirectoryRemoved()
{
    ScopedLock lock(m_managerLock);
    const CString removedParent = m_watchedCurrentParent;
    CString level = removedParent;
    m_currentDirectory.Empty();
    for (;;) {
        const HRESULT listed = EnumerateDirectory(level, [&](const wchar_t* name) {
            const CString candidate = JoinPath(removedParent, name);
            if (!IsExistingFolder(candidate)) return true;
            m_currentDirectory = candidate;
            return false;
        });
        if (FAILED(listed)) return;
        if (level == m_watchedRootParent) {
            m_currentDirectory = m_root;
            break;
        }
        if (!m_currentDirectory.IsEmpty()) break;
        CString higher;
        // A drive root is its own parent: the climb ends there, loading nothing.
        if (FAILED(ParentDirectory(level, higher)) || higher == level) return;
        level = higher;
    }
    LoadCurrentDirectory();
    RaiseCurrentDirectoryChanged();
}

void FileManager::RequestMetadata(const CString& fullPath)
{
    if (SUCCEEDED(m_collector->CollectFor(fullPath))) RaiseListUpdated();
}

void FileManager::CloseWatchesOnVolume(const CString& drive) { m_watcher->UnwatchVolume(drive); }

void FileManager::MoveRootOffVolume(const CString& drive, const CString& newRoot, HANDLE dropped)
{
    // The lock's holder may be setting a new root and waiting for the caller's thread to end.
    while (!m_managerLock.TryLock())
        if (WaitForSingleObject(dropped, 5) == WAIT_OBJECT_0) return;
    const bool stillOnVolume = _wcsnicmp(m_root, drive, drive.GetLength()) == 0;
    if (stillOnVolume && !Closing() && WaitForSingleObject(dropped, 0) != WAIT_OBJECT_0) OnRootMoved(newRoot);
    m_managerLock.Unlock();
}

bool FileManager::Closing()
{
    ScopedLock lock(m_reactionLock);
    return m_closing;
}

void FileManager::QueueReaction(Reaction reaction, const CString& target, const CString& newPath)
{
    {
        ScopedLock lock(m_reactionLock);
        if (m_closing) return;
        m_reactions.push_back({reaction, target, newPath});
    }
    SetEvent(m_reactionEvent.Get());
}

bool FileManager::RunReactions()
{
    for (;;) {
        QueuedReaction next;
        {
            ScopedLock lock(m_reactionLock);
            if (m_reactions.empty() || m_closing) return true;
            next = m_reactions.front();
            m_reactions.pop_front();
        }
        // An open-with request may wait for this thread while holding the manager lock: served meanwhile.
        const HANDLE events[] = {m_stopEvent.Get(), m_requestEvent.Get()};
        while (!m_managerLock.TryLock()) {
            const DWORD woken = WaitForMultipleObjects(ARRAYSIZE(events), events, FALSE, 5);
            if (woken == WAIT_OBJECT_0) return false;
            if (woken == WAIT_OBJECT_0 + 1) ServeRequest();
        }
        if (Closing()) {
            m_managerLock.Unlock();
            return true;
        }
        switch (next.reaction) {
        case Reaction::kRootMoved:
            if (m_root == next.target) OnRootMoved(next.newPath);
            break;
        case Reaction::kCurrentDirectoryMoved:
            // A listed root that moves is followed by the root's own reaction, in whichever order they come.
            if (m_currentDirectory == next.target && next.target != m_root) OnCurrentDirectoryMoved(next.newPath);
            break;
        case Reaction::kCurrentDirectoryRemoved:
            if (m_currentDirectory == next.target) OnCurrentDirectoryRemoved();
            break;
        }
        m_managerLock.Unlock();
    }
}

void FileManager::ServeRequest()
{
    ComPtr<IDataObject> data;
    PIDLIST_ABSOLUTE list = nullptr;
    if (SUCCEEDED(SHParseDisplayName(m_requestPath, nullptr, &list, 0, nullptr))) {
        ComPtr<IShellFolder> parent;
        PCUITEMID_CHILD child = nullptr;
        if (SUCCEEDED(SHBindToParent(list, IID_IShellFolder, reinterpret_cast<void**>(parent.Put()), &child)))
            parent->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr, reinterpret_cast<void**>(data.Put()));
        CoTaskMemFree(list);
    }
    if (data && m_requestIndex < m_programHandlers.size()) m_programHandlers[m_requestIndex]->Invoke(data.Get());
    data.Reset();
    SetEvent(m_doneEvent.Get());
}

DWORD FileManager::ThreadProc()
{
    const HANDLE events[] = {m_stopEvent.Get(), m_requestEvent.Get(), m_reactionEvent.Get()};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(ARRAYSIZE(events), events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) ServeRequest();
        else if (woken != WAIT_OBJECT_0 + 2 || !RunReactions()) return 0;
    }
}
