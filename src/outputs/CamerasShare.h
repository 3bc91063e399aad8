// CCamerasShare: the camera-sharing TCP server of the main window. It listens
// on the loopback interface only; the clients' protocol joins it later.
#pragma once

#include <windows.h>

#include <cstdint>

class CCorvixMavrenDlg;

class CCamerasShare {
public:
    explicit CCamerasShare(CCorvixMavrenDlg* owner);
    virtual ~CCamerasShare();
    CCamerasShare(const CCamerasShare&) = delete;
    CCamerasShare& operator=(const CCamerasShare&) = delete;

    // Binds and listens on the port of the loopback interface. E_UNEXPECTED when
    // it listens already, E_FAIL when the socket, bind or listen fails (the
    // socket stays with the object until it goes).
    HRESULT Start(uint16_t port);
    // The port it listens on; 0 before a successful Start.
    uint16_t Port() const { return m_port; }

private:
    CCorvixMavrenDlg* m_owner;
    bool m_started = false;  // Windows Sockets were started for this object
    UINT_PTR m_listener = ~UINT_PTR(0);  // a SOCKET; INVALID_SOCKET while none
    uint16_t m_port = 0;
};
