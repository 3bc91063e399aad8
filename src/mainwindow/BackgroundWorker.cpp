#include "mainwindow/BackgroundWorker.h"

void CBackgroundWorker::Stop()
{
    if (m_thread) {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.Reset();
    }
    if (m_wait) {
        WaitForSingleObject(m_wait.Get(), INFINITE);
        m_wait.Reset();
    }
    for (UniqueHandle& handle : m_handles) handle.Reset();
    m_object.Reset();
}
