// CreateProcessW for the tests' helper programs and clients. Wine on a loaded
// machine now and then fails a start with ERROR_INTERNAL_ERROR (the new process
// ended before it had finished starting); a second try succeeds.
#pragma once

#include <windows.h>

inline BOOL StartProcess(const wchar_t* application, wchar_t* commandLine, BOOL inheritHandles,
                         const STARTUPINFOW& startup, PROCESS_INFORMATION& started, const wchar_t* folder = nullptr)
{
    BOOL created = FALSE;
    for (int attempt = 0; attempt < 3 && !created; ++attempt) {
        created = ::CreateProcessW(application, commandLine, nullptr, nullptr, inheritHandles, 0, nullptr, folder,
                                   const_cast<STARTUPINFOW*>(&startup), &started);
        if (!created && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    return created;
}
