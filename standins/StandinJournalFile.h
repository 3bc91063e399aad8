// The journal file: when the environment variable CORVIX_STANDIN_JOURNAL names a
// file, every stand-in appends its journal lines there too (UTF-8, one line each,
// "<kind>: <line>"), so that tests outside the process can read them; a line
// "<kind>: Released()" there tells that the object was destroyed.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

inline void AppendJournalFile(const wchar_t* kind, const wchar_t* line)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring text = std::wstring(kind) + L": " + line + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), utf8.data(), bytes, nullptr, nullptr);
    // Several threads and processes append: an append is not atomic everywhere
    // (two writers can find the same end and one line overwrites the other), so
    // the writers take turns through a mutex every process knows by name.
    static const HANDLE turns = CreateMutexW(nullptr, FALSE, L"Local\\CorvixStandinJournalFile");
    const DWORD waited = turns ? WaitForSingleObject(turns, 10000) : WAIT_FAILED;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(turns);
}

} // namespace standin
