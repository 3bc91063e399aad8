// CBackgroundWorker: the main window's sound worker: a worker thread with the
// handles it waits on and the outside sound object it drives.
#pragma once

#include <windows.h>

#include "platform/ComPtr.h"
#include "platform/Handles.h"

class CBackgroundWorker {
public:
    ~CBackgroundWorker() { Stop(); }

    // Posts WM_QUIT to the worker thread and closes it, waits for the wait handle
    // without a time limit and closes it, closes the other handles and releases
    // the outside object. A record without handles only releases the object.
    void Stop();

    UniqueHandle m_wait;
    UniqueHandle m_thread;
    DWORD m_threadId = 0;
    UniqueHandle m_handles[3];
    ComPtr<IUnknown> m_object;
};
