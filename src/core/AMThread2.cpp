#include "core/AMThread2.h"

#include <objbase.h>

CAMThread2::CAMThread2(BOOL initCom, DWORD comMode)
    : m_requestEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_completeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_initCom(initCom),
      m_comMode(comMode),
      m_endedEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CAMThread2::~CAMThread2()
{
    if (HANDLE thread = TakeThread()) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (m_endedEvent) CloseHandle(m_endedEvent);
    if (m_requestEvent) CloseHandle(m_requestEvent);
    if (m_completeEvent) CloseHandle(m_completeEvent);
}

HANDLE CAMThread2::TakeThread()
{
    HANDLE thread = InterlockedExchangePointer(const_cast<PVOID*>(&m_thread), nullptr);
    InterlockedExchange(&m_threadId, 0);
    return thread;
}

bool CAMThread2::StartThreadLocked()
{
    if (m_thread) return false;
    ResetEvent(m_endedEvent);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, InitialThreadProc, this, 0, &id);
    if (!thread) return false;
    InterlockedExchange(&m_threadId, LONG(id));
    m_thread = thread;
    return true;
}

bool CAMThread2::Create()
{
    ScopedLock lock(m_accessLock);
    return StartThreadLocked();
}

bool CAMThread2::CreateAndWait(HANDLE ready)
{
    ScopedLock lock(m_accessLock);
    ResetEvent(ready);
    if (!StartThreadLocked()) return false;
    const HANDLE waits[] = {ready, m_endedEvent};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return true;
}

DWORD CAMThread2::CallWorkerLocked(DWORD request)
{
    HANDLE thread = m_thread;
    if (!thread) return DWORD(E_FAIL);
    m_request = request;
    m_requestPosted = true;
    SetEvent(m_requestEvent);
    const HANDLE waits[2] = {m_completeEvent, thread};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) return m_reply;
    m_requestPosted = false;
    ResetEvent(m_requestEvent);
    return DWORD(-1);
}

DWORD CAMThread2::CallWorker(DWORD request)
{
    ScopedLock lock(m_accessLock);
    return CallWorkerLocked(request);
}

bool CAMThread2::ThreadRunning() const
{
    HANDLE thread = m_thread;
    return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
}

void CAMThread2::RequestExitIfRunning()
{
    ScopedLock lock(m_accessLock);
    if (ThreadRunning()) CallWorkerLocked(kRequestExit);
}

DWORD CAMThread2::Stop()
{
    if (!m_thread) return 0;
    CallWorker(kRequestExit);
    if (HANDLE thread = TakeThread()) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    return 0;
}

BOOL CAMThread2::Close(int mode)
{
    HANDLE thread = TakeThread();
    if (!thread) return TRUE;
    switch (mode) {
    case 0:
        WaitForSingleObject(thread, INFINITE);
        break;
    case 2:
        TerminateThread(thread, 0);
        break;
    case 3: {
        const HANDLE waits[2] = {thread, m_endedEvent};
        WaitForMultipleObjects(m_endedEvent ? 2 : 1, waits, FALSE, INFINITE);
        break;
    }
    default:
        break;
    }
    return CloseHandle(thread);
}

bool CAMThread2::CheckRequest(DWORD* request)
{
    if (!m_requestPosted) return false;
    if (request) *request = m_request;
    return true;
}

void CAMThread2::Reply(DWORD reply)
{
    m_reply = reply;
    m_requestPosted = false;
    ResetEvent(m_requestEvent);
    SetEvent(m_completeEvent);
}

DWORD WINAPI CAMThread2::InitialThreadProc(LPVOID parameter)
{
    auto* self = static_cast<CAMThread2*>(parameter);
    HRESULT comResult = E_FAIL;
    if (self->m_initCom) {
        // Only a process that has loaded COM gets it initialised on its workers.
        using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
        HMODULE ole32 = GetModuleHandleW(L"ole32.dll");
        auto coInitializeEx =
            ole32 ? reinterpret_cast<CoInitializeExFn>(
                        reinterpret_cast<void*>(GetProcAddress(ole32, "CoInitializeEx")))
                  : nullptr;
        if (coInitializeEx) comResult = coInitializeEx(nullptr, self->m_comMode);
    }
    const bool uninitialize = self->m_initCom && SUCCEEDED(comResult);
    const DWORD result = self->ThreadProc();
    // The owner may destroy the object once the ended event is set.
    SetEvent(self->m_endedEvent);
    if (uninitialize) CoUninitialize();
    return result;
}
