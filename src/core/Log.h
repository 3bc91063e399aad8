// Log lines: "[yymmdd/hhmmss.mmm] text" on the wide standard-error stream, one
// line per call, callable from any thread.
#pragma once

#include <string>

#include "platform/String.h"

void WriteLogLine(const wchar_t* text);
// Narrow text in the ANSI code page; text that cannot be converted writes nothing.
void WriteLogLineA(const char* text);

// Formats with the program's printf rules; output past 1023 characters is cut.
template <class... Args> void LogPrintf(const wchar_t* format, const Args&... args)
{
    CString text;
    text.Format(format, args...);
    constexpr int kMaxLogText = 1023;
    if (text.GetLength() > kMaxLogText) text = text.Left(kMaxLogText);
    WriteLogLine(text);
}
