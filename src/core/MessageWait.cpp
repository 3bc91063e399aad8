#include "core/MessageWait.h"

#include <objbase.h>

namespace {

struct PendingQuit {
    bool seen = false;
    int exitCode = 0;
    ~PendingQuit()
    {
        if (seen) PostQuitMessage(exitCode);
    }
};

DWORD Poll(DWORD count, const HANDLE* handles, BOOL waitAll)
{
    if (count == 0) return WAIT_TIMEOUT;
    return waitAll ? WaitForMultipleObjects(count, handles, TRUE, 0)
                   : (count == 1 ? WaitForSingleObject(handles[0], 0)
                                 : WaitForMultipleObjects(count, handles, FALSE, 0));
}

} // namespace

DWORD WaitWithMessageLoop(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs)
{
    PendingQuit quit;
    const DWORD start = GetTickCount();
    const DWORD flags = MWMO_INPUTAVAILABLE | (waitAll ? MWMO_WAITALL : 0);
    DWORD remaining = timeoutMs;
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjectsEx(count, handles, remaining, QS_ALLINPUT, flags);
        if (result != WAIT_OBJECT_0 + count) return result;

        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Removed with the same filter it was seen with, so the fetch never blocks.
            const bool unicode = msg.hwnd == nullptr || IsWindowUnicode(msg.hwnd);
            const BOOL fetched = unicode ? PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE)
                                         : PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            if (fetched && msg.message == WM_QUIT) {
                quit.seen = true;
                quit.exitCode = int(msg.wParam);
            } else if (fetched) {
                TranslateMessage(&msg);
                if (unicode) DispatchMessageW(&msg);
                else DispatchMessageA(&msg);
            }
            const DWORD polled = Poll(count, handles, waitAll);
            if (polled != WAIT_TIMEOUT) return polled;
            // A zero time-out empties the queue once; a longer one is checked after every message.
            if (timeoutMs != INFINITE && timeoutMs != 0 && GetTickCount() - start >= timeoutMs) return WAIT_TIMEOUT;
        }
        if (timeoutMs != INFINITE) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) return WAIT_TIMEOUT;
            remaining = timeoutMs - elapsed;
        }
    }
}

DWORD WaitWithMessageLoopSingle(HANDLE handle, DWORD timeoutMs)
{
    return WaitWithMessageLoop(1, &handle, FALSE, timeoutMs);
}

namespace {

bool InSingleThreadedApartment()
{
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    if (FAILED(CoGetApartmentType(&type, &qualifier))) return false;
    return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

// Outside an apartment of its own no call is posted to the thread: sent messages only.
DWORD WaitLettingSentMessagesThrough(DWORD count, const HANDLE* handles, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) return WAIT_TIMEOUT;
            remaining = timeoutMs - elapsed;
        }
        const DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE, remaining, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + count) return result;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

} // namespace

DWORD WaitLettingCallsThrough(DWORD count, const HANDLE* handles, DWORD timeoutMs)
{
    if (!InSingleThreadedApartment()) return WaitLettingSentMessagesThrough(count, handles, timeoutMs);
    DWORD index = 0;
    const HRESULT hr = CoWaitForMultipleHandles(0, timeoutMs, count, const_cast<HANDLE*>(handles), &index);
    if (hr == S_OK) return WAIT_OBJECT_0 + index;
    if (hr == RPC_S_CALLPENDING) return WAIT_TIMEOUT;
    return WAIT_FAILED;
}
