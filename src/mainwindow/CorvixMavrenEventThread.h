// CCorvixMavrenEventThread: relays an event of an outside component to a window
// as posted messages: while the event stays signalled the message is posted
// again every 50 ms.
#pragma once

#include <windows.h>

#include "core/AMThread2.h"

class CCorvixMavrenEventThread : public CAMThread2 {
public:
    // Like every worker of the program, a member of the multithreaded apartment.
    CCorvixMavrenEventThread() : CAMThread2(TRUE) {}
    // Starts relaying 'event' (not owned; it must outlive the thread) as
    // 'message' to 'window'. False when a thread runs already.
    bool Start(HANDLE event, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    DWORD ThreadProc() override;

    HANDLE m_event = nullptr;
    HWND m_window = nullptr;
    UINT m_message = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;

private:
    // Waits up to 'ms' on the request event; true when a request came (exit
    // requests end the thread, others are answered E_NOTIMPL).
    bool WaitForRequest(DWORD ms, bool& exit);
    void Post() const { PostMessageW(m_window, m_message, m_wParam, m_lParam); }
};
