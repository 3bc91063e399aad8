#include "core/Log.h"

#include <windows.h>

#include <iostream>

namespace {

void WritePiece(const wchar_t* text)
{
    std::wcerr << text;
    // A character the stream cannot convert sets its failure state; clear it so
    // that one such line does not silence every later one.
    if (!std::wcerr) std::wcerr.clear();
}

} // namespace

void WriteLogLine(const wchar_t* text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString stamp;
    stamp.Format(L"[%02d%02d%02d/%02d%02d%02d.%03d] ", now.wYear % 100, now.wMonth, now.wDay, now.wHour,
                 now.wMinute, now.wSecond, now.wMilliseconds);
    WritePiece(stamp);
    if (!text) text = L"";
    WritePiece(text);
    const size_t length = wcslen(text);
    const wchar_t last = length ? text[length - 1] : 0;
    if (last != L'\r' && last != L'\n') WritePiece(L"\n");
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
