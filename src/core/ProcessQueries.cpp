#include "core/ProcessQueries.h"

#include <psapi.h>
#include <tlhelp32.h>
// psapi.h names its own function so; ours takes a process id.
#undef GetProcessImageFileName

#include <set>

#include "core/StringHelpers.h"
#include "platform/Handles.h"

namespace {

UniqueHandle OpenForQuery(DWORD process)
{
    UniqueHandle handle(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process));
    if (!handle) handle.Reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
    return handle;
}

bool ReadStartTime(HANDLE process, FILETIME& created)
{
    FILETIME exited{}, kernel{}, user{};
    return process && GetProcessTimes(process, &created, &exited, &kernel, &user);
}

bool HasEnded(DWORD process)
{
    // One that cannot be opened to wait on still counts as running.
    const UniqueHandle handle(OpenProcess(SYNCHRONIZE, FALSE, process));
    return handle && WaitForSingleObject(handle.Get(), 0) != WAIT_TIMEOUT;
}

// The entries of a '|' list, lower-cased, trimmed, each with a leading '\'.
std::vector<CString> ImageEntries(const wchar_t* list)
{
    std::vector<CString> pieces, entries;
    SplitToVector(pieces, list, L'|');
    for (CString& piece : pieces) {
        piece.MakeLower();
        piece.Trim();
        // An empty entry would end every path: it names nothing.
        if (piece.IsEmpty()) continue;
        if (piece[0] != L'\\') piece.Insert(0, L"\\");
        entries.push_back(piece);
    }
    return entries;
}

} // namespace

bool WildcardMatch(const wchar_t* text, const wchar_t* pattern)
{
    if (!text || !pattern) return false;
    // The last star and where the text stood when it was met: a mismatch after it
    // lets the star take one more character. Each star only moves forward.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*text) {
        if (*pattern == L'*') {
            while (*pattern == L'*') ++pattern;
            if (!*pattern) return true;
            star = pattern;
            resume = text;
        } else if (*pattern == L'?' || *pattern == *text) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == L'*') ++pattern;
    return *pattern == 0;
}

bool GetProcessImageFileName(DWORD processId, CString& path)
{
    path.Empty();
    const UniqueHandle process = OpenForQuery(processId);
    if (!process) return false;
    for (DWORD size = 2048; size < 0x40000000; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD length = K32GetProcessImageFileNameW(process.Get(), buffer.data(), size);
        if (length == 0) return false;
        if (length < size) {
            path = CString(buffer.data(), int(length));
            return true;
        }
    }
    return false;
}

DosDeviceMap ReadDosDeviceMap()
{
    DosDeviceMap devices;
    const DWORD drives = GetLogicalDrives();
    std::vector<wchar_t> buffer(2048);
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if (!(drives & (1u << (letter - L'A')))) continue;
        const wchar_t drive[3] = {letter, L':', 0};
        buffer[0] = 0;
        if (QueryDosDeviceW(drive, buffer.data(), DWORD(buffer.size())) && buffer[0])
            devices.emplace_back(letter, CString(buffer.data()));
    }
    return devices;
}

bool ConvertDevicePathToDosPath(CString& path) { return ConvertDevicePathToDosPath(path, ReadDosDeviceMap()); }

bool ConvertDevicePathToDosPath(CString& path, const DosDeviceMap& devices)
{
    for (const auto& [letter, device] : devices) {
        const int length = device.GetLength();
        if (length == 0 || length > path.GetLength()) continue;
        if (wcsncmp(path, device, size_t(length)) != 0) continue;
        if (path.GetLength() > length && path[length] != L'\\') continue;
        const wchar_t drive[3] = {letter, L':', 0};
        path = CString(drive) + path.Mid(length);
        return true;
    }
    return false;
}

bool ProcessParents::Take()
{
    m_parents.clear();
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        m_parents[entry.th32ProcessID] = entry.th32ParentProcessID;
    return !m_parents.empty();
}

bool ProcessParents::ParentOf(DWORD process, DWORD& parent) const
{
    const auto found = m_parents.find(process);
    if (found == m_parents.end()) return false;
    parent = found->second;
    return true;
}

bool IsProcessDescendant(DWORD process, DWORD ancestor, const ProcessParents& parents)
{
    std::set<DWORD> visited;
    for (DWORD current = process;;) {
        if (current == ancestor) return true;
        // Reused ids can make the recorded parents loop.
        if (!visited.insert(current).second) return false;
        DWORD parent = 0;
        if (!parents.ParentOf(current, parent) || parent == 0) return false;
        current = parent;
    }
}

bool IsProcessDescendant(DWORD process, DWORD ancestor)
{
    if (process == ancestor) return true;
    ProcessParents parents;
    return parents.Take() && IsProcessDescendant(process, ancestor, parents);
}

void SnapshotProcessImages(ProcessImages& images)
{
    std::vector<DWORD> ids(1024);
    DWORD bytes = 0;
    for (;;) {
        if (!K32EnumProcesses(ids.data(), DWORD(ids.size() * sizeof(DWORD)), &bytes)) return;
        if (bytes / sizeof(DWORD) < ids.size()) break;
        ids.resize(ids.size() * 2);
    }
    ids.resize(bytes / sizeof(DWORD));
    for (DWORD id : ids) {
        CString path;
        if (id == 0 || !GetProcessImageFileName(id, path)) continue;
        path.MakeLower();
        images[id] = path;
    }
}

DWORD MatchProcessAgainstList(DWORD process, const wchar_t* list)
{
    if (process == 0 || !list) return 0;
    const std::vector<CString> entries = ImageEntries(list);
    ProcessParents parents;
    parents.Take();
    FILETIME currentStart{};
    bool currentKnown = ReadStartTime(OpenForQuery(process).Get(), currentStart);
    std::set<DWORD> visited;
    DWORD answer = 0;
    for (DWORD current = process;;) {
        CString path;
        GetProcessImageFileName(current, path);
        path.MakeLower();
        for (const CString& entry : entries)
            if (EndsWith(path, entry)) answer = current;
        visited.insert(current);
        DWORD parent = 0;
        if (!parents.ParentOf(current, parent) || parent == 0) break;
        FILETIME parentStart{};
        const bool parentKnown = ReadStartTime(OpenForQuery(parent).Get(), parentStart);
        if (currentKnown && parentKnown && CompareFileTime(&parentStart, &currentStart) > 0) break;  // a reused id
        if (HasEnded(parent) || visited.count(parent)) break;
        current = parent;
        currentStart = parentStart;
        currentKnown = parentKnown;
    }
    return answer;
}

int IsProcessAlive(DWORD process, bool& running)
{
    const UniqueHandle handle(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (!handle) return 0;
    running = WaitForSingleObject(handle.Get(), 0) == WAIT_TIMEOUT;
    return 1;
}
