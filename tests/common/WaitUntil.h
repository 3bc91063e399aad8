// Polls a condition every 10 ms until it holds or the time is up; the default
// deadline is generous, as a loaded machine may take long to get there.
#pragma once

#include <windows.h>

template <class Condition> bool WaitUntil(Condition condition, DWORD timeoutMs = 60000)
{
    const ULONGLONG start = GetTickCount64();
    while (!condition()) {
        if (GetTickCount64() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

// Waits until 'arrived' (what came since its last call) stays 0 for 'quietMs':
// something that is to stop has stopped. The last arrivals may come late on a
// loaded machine; false when they never stop.
template <class Arrived> bool WaitForQuiet(Arrived arrived, DWORD quietMs, DWORD timeoutMs = 60000)
{
    const ULONGLONG start = GetTickCount64();
    for (ULONGLONG quietSince = start;; Sleep(10)) {
        const ULONGLONG now = GetTickCount64();
        if (arrived() != 0) quietSince = now;
        if (now - quietSince >= quietMs) return true;
        if (now - start > timeoutMs) return false;
    }
}

// The desktop is shared with the test programs running beside this one, some of
// which briefly cover the whole screen: waits until 'window' is the one at
// 'point' (screen coordinates) again.
inline bool WaitUntilUnder(POINT point, HWND window)
{
    return WaitUntil([&] { return WindowFromPoint(point) == window; });
}
