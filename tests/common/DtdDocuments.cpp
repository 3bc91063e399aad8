#include "common/DtdDocuments.h"

#include <ws2tcpip.h>


LoopbackListener::LoopbackListener()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(m_socket, 8) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // Each connection is counted and closed at once, so a client that reached
    // us fails at once instead of waiting for an answer.
    m_thread = std::thread([this] {
        for (;;) {
            const SOCKET accepted = accept(m_socket, nullptr, nullptr);
            if (accepted == INVALID_SOCKET) return;
            ++m_connections;
            closesocket(accepted);
        }
    });
}

LoopbackListener::~LoopbackListener()
{
    closesocket(m_socket);
    if (m_thread.joinable()) m_thread.join();
    WSACleanup();
}

DtdDocuments::DtdDocuments()
{
    WriteFileBytes(m_folder.File(L"secret.txt"), "CORVIX-SECRET-FILE");
    WriteFileBytes(m_folder.File(L"secret.dtd"), "<!ENTITY e \"CORVIX-SECRET-DTD\">");
}

CString DtdDocuments::FileUrl(const wchar_t* name) const
{
    CString url = L"file:///" + m_folder.File(name);
    url.Replace(L'\\', L'/');
    return url;
}

std::vector<DtdDocument> DtdDocuments::Around(const CString& body) const
{
    const unsigned port = m_listener.Port();
    return {
        {"internal entity", L"<!DOCTYPE x [<!ENTITY e \"CORVIX-SECRET-INTERNAL\">]>" + body},
        {"external file entity", L"<!DOCTYPE x [<!ENTITY e SYSTEM \"" + FileUrl(L"secret.txt") + L"\">]>" + body},
        {"external parameter entity",
         L"<!DOCTYPE x [<!ENTITY % p SYSTEM \"" + FileUrl(L"secret.dtd") + L"\"> %p;]>" + body},
        {"external DTD at an address",
         FormatString(L"<!DOCTYPE x SYSTEM \"http://127.0.0.1:%u/x.dtd\">", port) + body},
        {"external entity at an address",
         FormatString(L"<!DOCTYPE x [<!ENTITY e SYSTEM \"http://127.0.0.1:%u/e\">]>", port) + body},
    };
}

bool DtdDocuments::Leaks(const CString& text) { return text.Find(CString(kSecret)) >= 0; }
