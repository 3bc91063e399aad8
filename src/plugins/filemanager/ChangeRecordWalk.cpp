#include "plugins/filemanager/ChangeRecordWalk.h"

#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/StringHelpers.h"

namespace {

constexpr DWORD kHeaderBytes = DWORD(offsetof(FILE_NOTIFY_INFORMATION, FileName));

// The record at 'offset' when its header lies inside the bytes returned.
bool RecordAt(const BYTE* buffer, DWORD bytes, DWORD offset, FILE_NOTIFY_INFORMATION& header)
{
    if (offset > bytes || bytes - offset < kHeaderBytes) return false;
    std::memcpy(&header, buffer + offset, kHeaderBytes);
    return true;
}

CString RecordName(const BYTE* buffer, DWORD bytes, DWORD offset, const FILE_NOTIFY_INFORMATION& header)
{
    DWORD length = std::min<DWORD>(header.FileNameLength, kMaxRecordNameBytes);
    length = std::min<DWORD>(length, bytes - offset - kHeaderBytes);
    std::wstring name(length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), buffer + offset + kHeaderBytes, name.size() * sizeof(wchar_t));
    return CString(name.c_str());  // up to the first null character
}

} // namespace

CString ChangePath(const CString& folder, const CString& name)
{
    return EndsWith(folder, L"\\") ? folder + name : folder + L"\\" + name;
}

void WalkChangeRecords(const BYTE* buffer, DWORD bytes, const CString& folder, CString& pendingOldPath,
                       const ChangeSink& sink)
{
    if (bytes == 0) {
        pendingOldPath = CString();  // its new name was lost with the overflow
        return;
    }
    FILE_NOTIFY_INFORMATION header{};
    for (DWORD offset = 0; RecordAt(buffer, bytes, offset, header);) {
        const CString path = ChangePath(folder, RecordName(buffer, bytes, offset, header));
        const bool oldNameWaits = !pendingOldPath.IsEmpty();
        if (oldNameWaits) {
            // Whatever follows an old name is its new name.
            sink(ChangeKind::kRenamed, pendingOldPath, path);
            pendingOldPath = CString();
        } else {
            switch (header.Action) {
            case FILE_ACTION_ADDED: sink(ChangeKind::kAdded, path, CString()); break;
            case FILE_ACTION_REMOVED: sink(ChangeKind::kRemoved, path, CString()); break;
            case FILE_ACTION_MODIFIED: sink(ChangeKind::kModified, path, CString()); break;
            case FILE_ACTION_RENAMED_OLD_NAME: pendingOldPath = path; break;
            case FILE_ACTION_RENAMED_NEW_NAME: sink(ChangeKind::kAdded, path, CString()); break;
            default: return;
            }
        }
        if (header.NextEntryOffset == 0 || header.NextEntryOffset > bytes - offset) return;
        offset += header.NextEntryOffset;
    }
}
