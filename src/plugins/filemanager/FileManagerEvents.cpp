// The page events an instance raises, through its client.
#include "plugins/filemanager/FileManager.h"

void FileManager::Raise(uint32_t event, const FileManagerEventData& data)
{
    if (m_client) m_client->Notify(event, &data);
}

void FileManager::RaiseRootDirectoryInvalid() { Raise(kEventRootDirectoryInvalid, {}); }
void FileManager::RaiseRootDirectoryChanged() { Raise(kEventRootDirectoryChanged, {}); }
void FileManager::RaiseCurrentDirectoryChanged() { Raise(kEventReserved, {}); }
void FileManager::RaiseListLoading() { Raise(kEventListLoading, {}); }
void FileManager::RaiseListReset() { Raise(kEventListReset, {}); }
void FileManager::RaiseListUpdated() { Raise(kEventListUpdated, {}); }
void FileManager::RaiseFileAdded(const CString& path) { Raise(kEventFileAdded, {{path}, {}}); }
void FileManager::RaiseFileRemoved(const CString& path) { Raise(kEventFileRemoved, {{path}, {}}); }

void FileManager::RaiseFileUpdated(const FileMetadataRecord& record) { Raise(kEventFileUpdated, {{}, record}); }

void FileManager::RaiseFileRenamed(const CString& oldPath, const CString& newPath)
{
    Raise(kEventFileRenamed, {{oldPath, newPath}, {}});
}

void FileManager::RaiseFileModified(const CString& path)
{
    Raise(kEventFileModified, {{path}, {}});
    RequestMetadata(path);
}
