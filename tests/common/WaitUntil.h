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
