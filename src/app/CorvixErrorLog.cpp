#include "app/CorvixErrorLog.h"

#include <fcntl.h>
#include <shlwapi.h>
#include <io.h>

#include <atomic>
#include <iostream>

#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {

constexpr DWORD kDrainWaitMs = 2000;
std::atomic<uint32_t> g_pipeCounter{0};
LocalTimeSource g_clock = &GetLocalTime;
CString g_logFilePath;

} // namespace

CCorvixErrorLog::CCorvixErrorLog() : CKRPipesConn(TRUE) {}

CCorvixErrorLog::~CCorvixErrorLog()
{
    RestoreStdErr();
    SetLogFile(nullptr, false);
    ClosePipeEnds();
}

CCorvixErrorLog& CCorvixErrorLog::Instance()
{
    // One reference held for the life of the process.
    static ComPtr<CCorvixErrorLog> log(new CCorvixErrorLog);
    return *log.Get();
}

void CCorvixErrorLog::ClosePipeEnds()
{
    if (m_serverEnd) CloseHandle(m_serverEnd), m_serverEnd = nullptr;
    if (m_clientEnd) CloseHandle(m_clientEnd), m_clientEnd = nullptr;
}

HRESULT CCorvixErrorLog::RedirectStdErr()
{
    RestoreStdErr();
    CString name;
    name.Format(L"\\\\.\\Pipe\\CorvixRemoteExeAnon.%08x.%08x", unsigned(GetCurrentProcessId()),
                unsigned(++g_pipeCounter));
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    m_serverEnd = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   1024, 1024, 120000, &inheritable);
    if (m_serverEnd == INVALID_HANDLE_VALUE) {
        m_serverEnd = nullptr;
        return HResultFromLastError();
    }
    m_clientEnd = CreateFileW(name, GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_clientEnd == INVALID_HANDLE_VALUE) {
        m_clientEnd = nullptr;
        const HRESULT error = HResultFromLastError();
        ClosePipeEnds();
        return error;
    }
    if (!SetHandleInformation(m_serverEnd, HANDLE_FLAG_INHERIT, 0)) {
        const HRESULT error = HResultFromLastError();
        OutputDebugStringA("Create console error pipe failed\n");
        ClosePipeEnds();
        return error;
    }
    SetRawMode(true);
    ResetEvent(m_drained.Get());
    const HANDLE server = std::exchange(m_serverEnd, nullptr);
    RETURN_IF_FAILED(Attach(server, nullptr, 0, 1));

    m_previousStdErr = GetStdHandle(STD_ERROR_HANDLE);
    if (!SetStdHandle(STD_ERROR_HANDLE, m_clientEnd)) {
        const HRESULT error = HResultFromLastError();
        RestoreStdErr();
        return error;
    }
    // The runtime's own error output: descriptor 2 becomes a text-mode writer of
    // a copy of the client end.
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), m_clientEnd, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS)) {
        const int descriptor = _open_osfhandle(intptr_t(copy), _O_WRONLY | _O_TEXT);
        if (descriptor < 0) {
            CloseHandle(copy);
        } else {
            fflush(stderr);
            m_previousDescriptor = _dup(2);
            _dup2(descriptor, 2);
            _close(descriptor);
            BindWideStreamIfUnbound();
        }
    }
    return S_OK;
}

void CCorvixErrorLog::BindWideStreamIfUnbound()
{
    if (_fileno(stderr) >= 0) return;
    const int descriptor = _dup(2);
    if (descriptor < 0) return;
    m_wideStreamFile.reset(_wfdopen(descriptor, L"w"));
    if (!m_wideStreamFile) {
        _close(descriptor);
        return;
    }
    setvbuf(m_wideStreamFile.get(), nullptr, _IONBF, 0);  // as the standard error is
    m_wideStreamBuffer = std::make_unique<__gnu_cxx::stdio_sync_filebuf<wchar_t>>(m_wideStreamFile.get());
    m_previousWideBuffer = std::wcerr.rdbuf(m_wideStreamBuffer.get());
}

void CCorvixErrorLog::UnbindWideStream()
{
    if (!m_wideStreamFile) return;
    std::wcerr.rdbuf(m_previousWideBuffer);
    m_wideStreamBuffer.reset();
    m_wideStreamFile.reset();  // and its copy of the pipe's client end
    m_previousWideBuffer = nullptr;
}

void CCorvixErrorLog::RestoreStdErr()
{
    UnbindWideStream();
    if (m_previousDescriptor >= 0) {
        fflush(stderr);
        _dup2(m_previousDescriptor, 2);
        _close(m_previousDescriptor);
        m_previousDescriptor = -1;
    }
    if (m_previousStdErr) {
        SetStdHandle(STD_ERROR_HANDLE, m_previousStdErr);
        m_previousStdErr = nullptr;
    }
    // The client end closes first, so the thread reads what is still in the pipe
    // and then sees its end (unless a child process still holds a copy).
    if (m_clientEnd) {
        CloseHandle(m_clientEnd), m_clientEnd = nullptr;
        WaitForSingleObject(m_drained.Get(), kDrainWaitMs);
    }
    Close(0);
    ClosePipeEnds();
    if (m_lineLength) FlushLine();
}

HRESULT CCorvixErrorLog::OnRawData(const BYTE* data, DWORD count)
{
    {
        ScopedLock lock(m_lock);
        if (m_logFile) {
            DWORD written = 0;
            WriteFile(m_logFile.Get(), data, count, &written, nullptr);
        }
    }
    for (DWORD i = 0; i < count; ++i) {
        const BYTE byte = data[i];
        if (byte == '\r') {
            FlushLine();
            m_afterCr = true;
            continue;
        }
        if (byte == '\n') {
            if (!m_afterCr) FlushLine();
        } else {
            if (m_lineLength >= kMaxLineLength) FlushLine();
            m_line[m_lineLength++] = (byte < 0x20 || byte == 0xFF) ? ' ' : char(byte);
        }
        m_afterCr = false;
    }
    return S_OK;
}

void CCorvixErrorLog::FlushLine()
{
    m_line[m_lineLength] = '\n';
    m_line[m_lineLength + 1] = 0;
    {
        ScopedLock lock(m_lock);
        if (m_enabled) OutputLine(m_line);
    }
    m_lineLength = 0;
}

void CCorvixErrorLog::SetEnabled(bool enabled)
{
    ScopedLock lock(m_lock);
    m_enabled = enabled;
}

HRESULT CCorvixErrorLog::SetLogFile(HANDLE file, bool duplicate)
{
    ScopedLock lock(m_lock);
    m_logFile.Reset();
    if (!file) return S_OK;
    if (!duplicate) {
        m_logFile.Reset(file);
        return S_OK;
    }
    HANDLE copy = nullptr;
    RETURN_LAST_ERROR_IF(
        !DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    m_logFile.Reset(copy);
    return S_OK;
}

void SetLogClock(LocalTimeSource clock)
{
    g_clock = clock ? clock : &GetLocalTime;
}

CString LogFilePath()
{
    ScopedLock lock(CCorvixErrorLog::Instance().LogLock());
    return g_logFilePath;
}

HRESULT OpenLogFile(const wchar_t* path)
{
    CCorvixErrorLog& log = CCorvixErrorLog::Instance();
    return ComBoundary([&] {
        CString file(path);
        if (file.IsEmpty()) {
            ScopedLock lock(log.LogLock());
            log.SetLogFile(nullptr, false);
            g_logFilePath.Empty();
            return S_OK;
        }
        if (PathIsRelativeW(file)) file = CCorvixMavrenDlg::GetProgramFolder() + L"\\" + file;
        if (file.Find(L"%DATE") >= 0 || file.Find(L"%TIME") >= 0) {
            SYSTEMTIME now{};
            g_clock(&now);
            file.Replace(L"%DATE", FormatString(L"%02d%02d%02d", now.wYear % 100, now.wMonth, now.wDay));
            file.Replace(L"%TIME", FormatString(L"%02d%02d%02d", now.wHour, now.wMinute, now.wSecond));
        }
        ScopedLock lock(log.LogLock());
        // The file open so far is closed first: opening the same path again
        // would otherwise meet its own earlier writer and end the logging.
        log.SetLogFile(nullptr, false);
        // Readers may look while it is written; no other writer may join it (a
        // second studio given the same file goes without one).
        UniqueHandle opened(CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!opened) {
            const HRESULT error = HResultFromLastError();
            log.SetLogFile(nullptr, false);
            g_logFilePath.Empty();
            return error;
        }
        SetFilePointer(opened.Get(), 0, nullptr, FILE_END);
        const HRESULT result = log.SetLogFile(opened.Get(), true);
        g_logFilePath = SUCCEEDED(result) ? file : CString();
        return result;
    });
}
