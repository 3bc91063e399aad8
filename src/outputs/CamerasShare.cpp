// Socket headers come before the window headers.
#include <winsock2.h>

#include "outputs/CamerasShare.h"

CCamerasShare::CCamerasShare(CCorvixMavrenDlg* owner) : m_owner(owner)
{
    WSADATA data{};
    m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

CCamerasShare::~CCamerasShare()
{
    if (m_listener != INVALID_SOCKET) closesocket(m_listener);
    if (m_started) WSACleanup();
}

HRESULT CCamerasShare::Start(uint16_t port)
{
    if (m_listener != INVALID_SOCKET) return E_UNEXPECTED;
    if (!m_started) return E_FAIL;
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET) return E_FAIL;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return E_FAIL;
    u_long nonBlocking = 1;
    ioctlsocket(m_listener, FIONBIO, &nonBlocking);
    if (listen(m_listener, 20) != 0) return E_FAIL;
    m_port = port;
    return S_OK;
}
