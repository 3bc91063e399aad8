#include "core/Log.h"

#include <windows.h>

#include <iostream>

#include "platform/CriticalSection.h"

namespace {

// Lines of several threads (a writer's notice beside the window's) each stay whole.
CriticalSection& LineLock()
{
    static CriticalSection lock;
    return lock;
}

void WritePiece(const wchar_t* text)
{
    std::wcerr << text;
    // A character the stream cannot convert sets its failure state; clear it so
    // that one such line does not silence every later one, and end the line it cut.
    if (!std::wcerr) {
        std::wcerr.clear();
        std::wcerr << L'\n';
    }
}

} // namespace

void WriteLogLine(const wchar_t* text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString stamp;
    stamp.Format(L"[%02d%02d%02d/%02d%02d%02d.%03d] ", now.wYear % 100, now.wMonth, now.wDay, now.wHour,
                 now.wMinute, now.wSecond, now.wMilliseconds);
    if (!text) text = L"";
    CString line = stamp + text;
    const wchar_t last = line[line.GetLength() - 1];
    if (last != L'\r' && last != L'\n') line += L'\n';
    ScopedLock hold(LineLock());
    WritePiece(line);
}

void WriteLogLineA(const char* text)
{
    if (!text) {
        WriteLogLine(nullptr);
        return;
    }
    if (!*text) {
        WriteLogLine(L"");
        return;
    }
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 0) return;
    std::wstring wide(size_t(needed), L'\0');
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed)) return;
    WriteLogLine(wide.c_str());
}
