// The page events of a file-manager instance: IFileManagerClient is what an
// instance raises events through, by bit and event record; FileManagerClientJS
// turns each event into a callback of the page context that started the
// instance, file events with one "FileData" XML document.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/ScriptPlugin.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

// What the metadata collector found for a file: canonical property names
// ("System.Media.Duration") to value texts, and a base64 PNG thumbnail.
struct FileMetadataRecord {
    CString fileName;
    std::map<CString, CString> properties;
    std::string thumbnail;
};

// One event's data: one path for added, removed and modified, the old and the
// new path for renamed; the metadata record for updated.
struct FileManagerEventData {
    std::vector<CString> paths;
    FileMetadataRecord metadata;
};

enum FileManagerEvent : uint32_t {
    kEventRootDirectoryInvalid = 1,
    kEventRootDirectoryChanged = 2,
    kEventReserved = 4,
    kEventListLoading = 8,
    kEventListLoaded = 16,
    kEventListReset = 32,
    kEventListUpdated = 64,
    kEventFileAdded = 128,
    kEventFileUpdated = 256,
    kEventFileRemoved = 512,
    kEventFileRenamed = 1024,
    kEventFileModified = 2048,
};

class IFileManagerClient {
public:
    IFileManagerClient() = default;
    virtual ~IFileManagerClient() = default;
    IFileManagerClient(const IFileManagerClient&) = delete;
    IFileManagerClient& operator=(const IFileManagerClient&) = delete;

    // One event: exactly one enabled bit selects its handler; anything else does nothing.
    virtual void Notify(uint32_t event, const FileManagerEventData* data) = 0;
    virtual void DisableAllEvents();
    virtual void EnableAllEvents();
    virtual void DisableEvents(uint32_t bits);
    virtual void EnableEvents(uint32_t bits);

protected:
    // Read without the mask lock by Notify, on any thread.
    uint32_t Mask() const { return m_mask.load(std::memory_order_relaxed); }

private:
    std::mutex m_maskLock;
    std::atomic<uint32_t> m_mask{0xFFFFFFFFu};
};

class FileManagerClientJS : public IFileManagerClient {
public:
    // 'context' may be null: then events call nobody.
    explicit FileManagerClientJS(ICorvixScriptDllContext* context);

    void Notify(uint32_t event, const FileManagerEventData* data) override;
    virtual void OnRootDirectoryInvalid();
    virtual void OnRootDirectoryChanged();
    virtual void OnReservedEvent();
    virtual void OnListLoading();
    virtual void OnListLoaded();
    virtual void OnListReset();
    virtual void OnListUpdated();
    virtual void OnFileAdded(const CString& path);
    virtual void OnFileUpdated(const FileMetadataRecord& metadata);
    virtual void OnFileRemoved(const CString& path);
    virtual void OnFileRenamed(const CString& oldPath, const CString& newPath);
    virtual void OnFileModified(const CString& path);

private:
    // The callback of a named event, without arguments or with one text.
    void Call(const BStr& name) const;
    void Call(const BStr& name, const CString& argument) const;

    ComPtr<ICorvixScriptDllContext> m_context;
    BStr m_rootDirectoryInvalid, m_rootDirectoryChanged, m_listLoading, m_listLoaded, m_listReset, m_listUpdated,
        m_fileAdded, m_fileUpdated, m_fileRemoved, m_fileRenamed, m_fileModified;
};

// A new client over the page context (referenced when not null).
std::unique_ptr<IFileManagerClient> CreateFileManagerClient(ICorvixScriptDllContext* context);
