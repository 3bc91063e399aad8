// Polls a condition every 10 ms until it holds or the time is up.
#pragma once

#include <windows.h>

template <class Condition> bool WaitUntil(Condition condition, DWORD timeoutMs = 5000)
{
    const ULONGLONG start = GetTickCount64();
    while (!condition()) {
        if (GetTickCount64() - start > timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

// The desktop is shared with the test programs running beside this one, some of
// which briefly cover the whole screen: waits until 'window' is the one at
// 'point' (screen coordinates) again.
inline bool WaitUntilUnder(POINT point, HWND window)
{
    return WaitUntil([&] { return WindowFromPoint(point) == window; });
}
