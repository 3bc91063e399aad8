// Gathers the properties and thumbnails of the current directory's files.
#pragma once

#include <windows.h>

#include "platform/CriticalSection.h"
#include "platform/String.h"

class FileManager;

class MetadataCollector {
public:
    explicit MetadataCollector(FileManager* owner) : m_owner(owner) {}
    MetadataCollector(const MetadataCollector&) = delete;
    MetadataCollector& operator=(const MetadataCollector&) = delete;

    // The folder whose files are collected.
    void SetDirectory(const CString& folder)
    {
        ScopedLock lock(m_lock);
        m_directory = folder;
    }
    CString Directory()
    {
        ScopedLock lock(m_lock);
        return m_directory;
    }
    // Asks for one file of the folder by name.
    HRESULT CollectFor(const CString&) { return S_OK; }
    // Writes a file's comment.
    HRESULT WriteComment(const CString&, const CString&) { return E_NOTIMPL; }

private:
    FileManager* m_owner;
    CriticalSection m_lock;
    CString m_directory;
};
