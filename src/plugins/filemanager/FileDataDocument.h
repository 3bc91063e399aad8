// The "FileData" documents of file events: the facts read from a path and the
// element rows each event writes, in order.
#pragma once

#include <windows.h>

#include "platform/String.h"

struct FileMetadataRecord;

// What a document says of one path; zeros when the file cannot be opened.
struct FileFacts {
    CString path;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    ULONGLONG size = 0;
    ULONGLONG creationTime = 0;
    ULONGLONG lastWriteTime = 0;
};

// The part after the last backslash; empty without one.
CString FileNameOfPath(const CString& path);
// The part of the file name after its last dot; empty without one or when it ends with one.
CString ExtensionOfPath(const CString& path);
// Attributes, size and times of a path (a folder cannot be opened: zeros).
FileFacts ReadFileFacts(const CString& path);

// The XML text of each event's document; empty when building it failed.
CString FileAddedDocument(const FileFacts& file);
CString FileModifiedDocument(const FileFacts& file);
CString FileRemovedDocument(const CString& path);
CString FileRenamedDocument(const CString& oldPath, const CString& newPath);
CString FileUpdatedDocument(const FileMetadataRecord& metadata);
