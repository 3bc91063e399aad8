// The loopback HTTP server of the download tests (data/download_server.py):
// started by a test suite on a free port, asked to end when the suite ends.
#pragma once

#include <string>

#include <winsock2.h>

#include "common/StartProcess.h"
#include "core/StringHelpers.h"
#include "platform/String.h"

namespace download_server {

// A loopback port that nothing listens on (once the probe socket is closed).
inline int FreePort()
{
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(probe);
    return ntohs(address.sin_port);
}

// A connected socket to the loopback port, or INVALID_SOCKET.
inline SOCKET Connect(int port)
{
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(u_short(port));
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return client;
    closesocket(client);
    return INVALID_SOCKET;
}

inline bool Connects(int port)
{
    const SOCKET client = Connect(port);
    if (client == INVALID_SOCKET) return false;
    closesocket(client);
    return true;
}

inline CString Url(int port, const wchar_t* path) { return FormatString(L"http://127.0.0.1:%d%s", port, path); }

// Waits (up to a minute) for the page's answer to async call 'id': what follows
// "OnAsyncCallback(id, " in the line the page's journal got, or "(no answer)".
template <class Journal> CString AnswerOf(int32_t id, Journal journal)
{
    const CString prefix = FormatString(L"ExecuteScriptInFrame(OnAsyncCallback(%d, ", int(id));
    for (int tries = 0; tries < 2400; ++tries) {
        for (const CString& line : journal())
            if (StringStartsWith(line, prefix)) return line.Mid(prefix.GetLength());
        Sleep(25);
    }
    return L"(no answer)";
}

// Starts Winsock and the server on a free port; the port, or 0 when the server did not start.
inline int Start()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const int port = FreePort();
    CString command;
    command.Format(L"%s %s/download_server.py %d", L"" CORVIX_PYTHON3, L"" CORVIX_TEST_DATA_DIR, port);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!StartProcess(nullptr, command.GetBuffer(command.GetLength()), FALSE, startup, process))
        return 0;
    // Wine starts a program of the host system without handles for it: the
    // process handle is null and the thread "handle" is a value that may name
    // another handle of this process (the registry's, say). Only handles of a
    // started Windows process are closed.
    if (process.hProcess) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (int tries = 0; tries < 1200 && !Connects(port); ++tries) Sleep(50);
    return Connects(port) ? port : 0;
}

// Asks the server for 'path' and waits for its whole answer.
inline void Ask(int port, const char* path)
{
    const SOCKET client = port ? Connect(port) : INVALID_SOCKET;
    if (client == INVALID_SOCKET) return;
    const std::string request = std::string("GET ") + path + " HTTP/1.0\r\n\r\n";
    send(client, request.data(), int(request.size()), 0);
    char answer[256];
    while (recv(client, answer, sizeof(answer), 0) > 0) {
    }
    closesocket(client);
}

// Asks the server to end (it also ends once this process has gone), then ends Winsock.
inline void Quit(int port)
{
    Ask(port, "/quit");
    WSACleanup();
}

} // namespace download_server
