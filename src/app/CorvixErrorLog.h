// CCorvixErrorLog: everything the process writes to its standard error (its own
// log lines, the libraries it loads, child processes that inherit the handle)
// goes into a pipe read by this connection. Each chunk is appended unchanged to
// the log file when one is set, and cut into lines of at most 128 printable
// bytes for the debugger output when that is switched on.
#pragma once

#include <windows.h>

#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <memory>
#include <streambuf>

#include "core/KRPipesConn.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/String.h"

class CCorvixErrorLog : public CKRPipesConn {
public:
    static constexpr int kMaxLineLength = 128;

    CCorvixErrorLog();
    ~CCorvixErrorLog() override;
    // The process's one error log.
    static CCorvixErrorLog& Instance();

    // Makes the pipe's client end the standard error, for Win32 and for the
    // runtime's descriptor 2; an earlier redirection is undone first.
    HRESULT RedirectStdErr();
    // Puts the earlier standard error back, stops reading and flushes a partial line.
    void RestoreStdErr();

    // Runs on the connection's thread for every chunk read from the pipe.
    HRESULT OnRawData(const BYTE* data, DWORD count) override;
    // The pipe's last writer went: everything written has been read.
    void OnDisconnected() override { SetEvent(m_drained.Get()); }
    void FlushLine();
    void SetEnabled(bool enabled);
    // Replaces the log file: with duplicate, a copy of the handle is kept and the
    // caller keeps its own; a null handle clears it.
    HRESULT SetLogFile(HANDLE file, bool duplicate);
    CriticalSection& LogLock() { return m_lock; }

protected:
    // Where finished lines go while the debugger output is on.
    virtual void OutputLine(const char* line) { OutputDebugStringA(line); }

private:
    void ClosePipeEnds();
    // A process started without a standard error (as a COM server is) has a
    // runtime stream bound to no descriptor, which no redirection of descriptor
    // 2 reaches: the wide error stream then writes through a stream of its own
    // on descriptor 2 until the redirection ends.
    void BindWideStreamIfUnbound();
    void UnbindWideStream();

    UniqueHandle m_drained{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE m_serverEnd = nullptr;
    HANDLE m_clientEnd = nullptr;
    HANDLE m_previousStdErr = nullptr;
    int m_previousDescriptor = -1;
    struct FileCloser {
        void operator()(FILE* file) const { fclose(file); }
    };
    std::unique_ptr<FILE, FileCloser> m_wideStreamFile;
    std::unique_ptr<__gnu_cxx::stdio_sync_filebuf<wchar_t>> m_wideStreamBuffer;
    std::wstreambuf* m_previousWideBuffer = nullptr;
    char m_line[kMaxLineLength + 2] = {};
    int m_lineLength = 0;
    bool m_afterCr = false;
    CriticalSection m_lock;
    UniqueHandle m_logFile;
    bool m_enabled = false;
};

// The clock of the log path's "%DATE" and "%TIME"; tests set their own.
using LocalTimeSource = void (*)(SYSTEMTIME* now);
void SetLogClock(LocalTimeSource clock);

// Opens (appending, shared for reading) or with an empty path closes the error
// log's file. A relative path is taken from the program folder; "%DATE" becomes
// yymmdd and "%TIME" hhmmss. A file that cannot be opened leaves no log file and
// an empty path.
HRESULT OpenLogFile(const wchar_t* path);
// The path of the open log file after its replacements; empty when none.
CString LogFilePath();
