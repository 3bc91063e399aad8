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

void CCorvixTarvelloHookMsgThr::Stop()
{
    if (!m_thread) return;
    SetEvent(m_stopEvent.Get());
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
}

void CCorvixTarvelloHookThr::Stop()
{
    if (!m_thread) return;
    PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
}
