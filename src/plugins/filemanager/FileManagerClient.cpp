#include "plugins/filemanager/FileManagerClient.h"

#include "platform/HResult.h"
#include "plugins/filemanager/FileDataDocument.h"

void IFileManagerClient::DisableAllEvents()
{
    std::lock_guard<std::mutex> lock(m_maskLock);
    m_mask = 0;
}

void IFileManagerClient::EnableAllEvents()
{
    std::lock_guard<std::mutex> lock(m_maskLock);
    m_mask = 0xFFFFFFFFu;
}

void IFileManagerClient::DisableEvents(uint32_t bits)
{
    std::lock_guard<std::mutex> lock(m_maskLock);
    m_mask = m_mask & ~bits;
}

void IFileManagerClient::EnableEvents(uint32_t bits)
{
    std::lock_guard<std::mutex> lock(m_maskLock);
    m_mask = m_mask | bits;
}

FileManagerClientJS::FileManagerClientJS(ICorvixScriptDllContext* context)
    : m_context(context),
      m_rootDirectoryInvalid(L"RootDirectoryInvalid"),
      m_rootDirectoryChanged(L"RootDirectoryChanged"),
      m_listLoading(L"ListLoading"),
      m_listLoaded(L"ListLoaded"),
      m_listReset(L"ListReset"),
      m_listUpdated(L"ListUpdated"),
      m_fileAdded(L"FileAdded"),
      m_fileUpdated(L"FileUpdated"),
      m_fileRemoved(L"FileRemoved"),
      m_fileRenamed(L"FileRenamed"),
      m_fileModified(L"FileModified")
{
}

void FileManagerClientJS::Notify(uint32_t event, const FileManagerEventData* data)
{
    if ((Mask() & event) == 0) return;
    static const FileManagerEventData kNoData;
    const FileManagerEventData& record = data ? *data : kNoData;
    const CString none;
    const CString& first = record.paths.empty() ? none : record.paths[0];
    const CString& second = record.paths.size() < 2 ? none : record.paths[1];
    switch (event) {
    case kEventRootDirectoryInvalid: OnRootDirectoryInvalid(); break;
    case kEventRootDirectoryChanged: OnRootDirectoryChanged(); break;
    case kEventReserved: OnReservedEvent(); break;
    case kEventListLoading: OnListLoading(); break;
    case kEventListLoaded: OnListLoaded(); break;
    case kEventListReset: OnListReset(); break;
    case kEventListUpdated: OnListUpdated(); break;
    case kEventFileAdded: OnFileAdded(first); break;
    case kEventFileUpdated: OnFileUpdated(record.metadata); break;
    case kEventFileRemoved: OnFileRemoved(first); break;
    case kEventFileRenamed: OnFileRenamed(first, second); break;
    case kEventFileModified: OnFileModified(first); break;
    default: break;  // no bit, several bits, or one no event has
    }
}

void FileManagerClientJS::Call(const BStr& name) const
{
    if (m_context) m_context->Callback(name, nullptr, 0);
}

void FileManagerClientJS::Call(const BStr& name, const CString& argument) const
{
    if (!m_context) return;
    BStr text(argument);
    BSTR arguments[] = {text.Get()};
    m_context->Callback(name, arguments, 1);
}

void FileManagerClientJS::OnRootDirectoryInvalid() { Call(m_rootDirectoryInvalid); }
void FileManagerClientJS::OnRootDirectoryChanged() { Call(m_rootDirectoryChanged); }
void FileManagerClientJS::OnReservedEvent() {}
void FileManagerClientJS::OnListLoading() { Call(m_listLoading); }
void FileManagerClientJS::OnListLoaded() { Call(m_listLoaded); }
void FileManagerClientJS::OnListReset() { Call(m_listReset); }
void FileManagerClientJS::OnListUpdated() { Call(m_listUpdated); }

void FileManagerClientJS::OnFileAdded(const CString& path)
{
    const FileFacts file = ReadFileFacts(path);
    if (m_context) Call(m_fileAdded, FileAddedDocument(file));
}

void FileManagerClientJS::OnFileUpdated(const FileMetadataRecord& metadata)
{
    if (m_context) Call(m_fileUpdated, FileUpdatedDocument(metadata));
}

void FileManagerClientJS::OnFileRemoved(const CString& path)
{
    if (m_context) Call(m_fileRemoved, FileRemovedDocument(path));
}

void FileManagerClientJS::OnFileRenamed(const CString& oldPath, const CString& newPath)
{
    if (m_context) Call(m_fileRenamed, FileRenamedDocument(oldPath, newPath));
}

void FileManagerClientJS::OnFileModified(const CString& path)
{
    const FileFacts file = ReadFileFacts(path);
    if (m_context) Call(m_fileModified, FileModifiedDocument(file));
}

std::unique_ptr<IFileManagerClient> CreateFileManagerClient(ICorvixScriptDllContext* context)
{
    return std::make_unique<FileManagerClientJS>(context);
}
