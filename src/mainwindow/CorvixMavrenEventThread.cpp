#include "mainwindow/CorvixMavrenEventThread.h"

bool CCorvixMavrenEventThread::Start(HANDLE event, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ThreadExists()) return false;
    m_event = event;
    m_window = window;
    m_message = message;
    m_wParam = wParam;
    m_lParam = lParam;
    return Create();
}

bool CCorvixMavrenEventThread::WaitForRequest(DWORD ms, bool& exit)
{
    DWORD request = 0;
    if (!CheckRequest(&request) && WaitForSingleObject(RequestEvent(), ms) != WAIT_OBJECT_0) return false;
    if (!CheckRequest(&request)) return false;
    exit = request == kRequestExit;
    if (!exit) Reply(DWORD(E_NOTIMPL));
    return true;
}

DWORD CCorvixMavrenEventThread::ThreadProc()
{
    bool exit = false;
    while (!exit) {
        const HANDLE waits[] = {RequestEvent(), m_event};
        const DWORD waited = WaitForMultipleObjects(m_event ? 2 : 1, waits, FALSE, 500);
        if (waited == WAIT_OBJECT_0) {
            WaitForRequest(0, exit);
            continue;
        }
        if (waited != WAIT_OBJECT_0 + 1) continue;
        Post();
        // While the event stays signalled, post again every 50 ms.
        while (!exit) {
            if (WaitForRequest(50, exit)) continue;
            const DWORD state = WaitForSingleObject(m_event, 0);
            // A handle that cannot be tested is dropped: the thread then only serves requests.
            if (state == WAIT_FAILED) m_event = nullptr;
            if (state != WAIT_OBJECT_0) break;
            Post();
        }
    }
    Reply(0);
    return 0;
}
