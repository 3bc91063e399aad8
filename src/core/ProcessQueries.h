// What the capture targets ask of other processes: image file names, drive-letter
// paths, parent chains, a snapshot of image paths, matching a process chain
// against a list of executables, and wildcard patterns. Processes are opened only
// to query them or to wait on them; every handle and snapshot is closed within
// the call that made it.
#pragma once

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/String.h"

// psapi.h names its own function so; ours takes a process id.
#undef GetProcessImageFileName

// '?' matches one character, '*' any run (also none); other characters match
// themselves, case-sensitively; the whole text must be consumed. Linear in the
// text for each star, never exponential.
bool WildcardMatch(const wchar_t* text, const wchar_t* pattern);

// The image path of a process in device form ('\Device\HarddiskVolume2\...');
// false with an empty text when the process cannot be opened or read.
bool GetProcessImageFileName(DWORD processId, CString& path);

// Drive letters and the device each stands for, in drive-letter order.
using DosDeviceMap = std::vector<std::pair<wchar_t, CString>>;
DosDeviceMap ReadDosDeviceMap();
// Replaces the device beginning of a path with its drive ("C:\x.exe"). The
// device must end where the path does or at a '\': volume 1 never takes
// volume 10's paths. False leaves the path as it was.
bool ConvertDevicePathToDosPath(CString& path);
bool ConvertDevicePathToDosPath(CString& path, const DosDeviceMap& devices);

// Process id to parent id, as one Toolhelp snapshot saw them.
class ProcessParents {
public:
    // Takes a snapshot of the running processes; false (and empty) when none can be taken.
    bool Take();
    void Add(DWORD process, DWORD parent) { m_parents[process] = parent; }
    // False for a process the snapshot lacks.
    bool ParentOf(DWORD process, DWORD& parent) const;
    bool Empty() const { return m_parents.empty(); }

private:
    std::map<DWORD, DWORD> m_parents;
};

// True when the ids are equal or the ancestor is found walking up the parents;
// false at a missing process, a parent id of 0, or a chain that loops.
bool IsProcessDescendant(DWORD process, DWORD ancestor, const ProcessParents& parents);
bool IsProcessDescendant(DWORD process, DWORD ancestor);

// Every running process whose image path can be read: id to lower-cased device path.
using ProcessImages = std::map<DWORD, CString>;
void SnapshotProcessImages(ProcessImages& images);

// The highest process of the chain from 'process' up its parents whose image
// path ends with an entry of the '|'-separated list (compared in lower case, each
// entry with a leading '\'); 0 for none. The walk stops at a parent that started
// after its child (a reused id), a parent that has ended, or a loop.
DWORD MatchProcessAgainstList(DWORD process, const wchar_t* list);

// 0 when the process cannot be opened to wait on; else 1, with 'running' set
// while it still runs.
int IsProcessAlive(DWORD process, bool& running);
