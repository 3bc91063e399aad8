#include "app/CorvixTarvelloHookThr.h"

CCorvixTarvelloHookMsgThr::CCorvixTarvelloHookMsgThr()
    : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

void CCorvixTarvelloHookMsgThr::SetRouting(LONG_PTR target, LONG number)
{
    if (target)
        SetEvent(m_event.Get());
    else
        ResetEvent(m_event.Get());
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_target), reinterpret_cast<PVOID>(target));
    InterlockedExchange(&m_number, number);
}

bool CCorvixTarvelloHookMsgThr::IsEventSet() const
{
    return WaitForSingleObject(m_event.Get(), 0) == WAIT_OBJECT_0;
}

HRESULT CCorvixTarvelloHookMsgThr::Start()
{
    if (m_thread) return S_OK;
    ResetEvent(m_stopEvent.Get());
    const auto wait = [](void* stop) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE); };
    m_thread.Reset(CreateThread(nullptr, 0, wait, m_stopEvent.Get(), 0, &m_threadId));
    return m_thread ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

void CCorvixTarvelloHookMsgThr::Stop()
{
    if (!m_thread) return;
    SetEvent(m_stopEvent.Get());
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    m_threadId = 0;
}

HRESULT CCorvixTarvelloHookThr::Start()
{
    if (m_thread) return S_OK;
    const auto loop = [](void*) -> DWORD {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {}
        return 0;
    };
    m_thread.Reset(CreateThread(nullptr, 0, loop, nullptr, 0, &m_threadId));
    return m_thread ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

void CCorvixTarvelloHookThr::SetTarget(int64_t window, uint32_t type)
{
    m_targetType = type;
    m_target = window;
}

void CCorvixTarvelloHookThr::Stop()
{
    if (!m_thread) return;
    // The thread may not have its queue yet: post until it takes the message.
    while (!PostThreadMessageW(m_threadId, WM_QUIT, 0, 0) && WaitForSingleObject(m_thread.Get(), 10) == WAIT_TIMEOUT) {}
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    m_threadId = 0;
}
