// SingleInstanceMutex: a named mutex that tells whether another copy of the
// program, started with the same name, already runs.
#pragma once

#include <windows.h>

#include "platform/Handles.h"

class SingleInstanceMutex {
public:
    // 0: this process now holds the name; 1: another instance holds it (or may
    // not be opened); otherwise the system error as HRESULT. A mutex held before
    // is released first.
    int Acquire(const wchar_t* name);
    void Release();
    bool Held() const { return m_mutex.IsValid(); }
    ~SingleInstanceMutex() { Release(); }

private:
    UniqueHandle m_mutex;
};
