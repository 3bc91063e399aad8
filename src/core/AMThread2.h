// CAMThread2: the base of the program's worker threads. One object owns at most
// one thread; other threads post numbered requests (1 = exit) and wait for the
// reply or for the thread's end, whichever comes first.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/CriticalSection.h"

class CAMThread2 {
public:
    static constexpr DWORD kRequestExit = 1;

    // 'initCom': the thread entry calls CoInitializeEx(null, comMode) around the body.
    explicit CAMThread2(BOOL initCom = FALSE, DWORD comMode = COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE);
    // The thread body; its result becomes the thread's exit code.
    virtual DWORD ThreadProc() = 0;
    // Waits for a thread that is still held; owners stop it first (no exit request is posted here).
    virtual ~CAMThread2();
    CAMThread2(const CAMThread2&) = delete;
    CAMThread2& operator=(const CAMThread2&) = delete;

    // Starts the thread; false when one is already held or CreateThread failed.
    bool Create();
    // Posts a request and waits for the body's reply; E_FAIL without a thread,
    // 0xFFFFFFFF when the thread ended before replying.
    DWORD CallWorker(DWORD request);
    // Posts exit, waits for the thread and closes it. Returns 0.
    DWORD Stop();
    // Closes the thread without a request. Mode 0 waits for it, 2 terminates it,
    // 3 waits for the thread or the ended event, others do not wait.
    BOOL Close(int mode);

    bool ThreadExists() const { return m_thread != nullptr; }
    DWORD ThreadId() const { return DWORD(m_threadId); }
    HANDLE RequestEvent() const { return m_requestEvent; }
    HANDLE EndedEvent() const { return m_endedEvent; }

    static DWORD WINAPI InitialThreadProc(LPVOID parameter);

protected:
    // Worker side: polls for a request without waiting; true with its code.
    bool CheckRequest(DWORD* request);
    void Reply(DWORD reply);

    // Under the access lock: resets the ended event and starts the thread when none
    // is held. Used by Create and by the subclasses' own start operations.
    bool StartThreadLocked();
    // Starts the thread when none is held and returns once the body has set
    // 'ready' (or ended). False when a thread is held or cannot start.
    bool CreateAndWait(HANDLE ready);
    // Posts exit when the thread is held and has not ended, waiting for the reply or its end.
    void RequestExitIfRunning();
    bool ThreadRunning() const;

    CriticalSection m_accessLock;
    CriticalSection m_workerLock;

private:
    DWORD CallWorkerLocked(DWORD request);
    HANDLE TakeThread();

    HANDLE m_requestEvent;
    // Mirrors the request event so that a body polling between its I/O needs no kernel call.
    std::atomic<bool> m_requestPosted{false};
    HANDLE m_completeEvent;
    DWORD m_request = 0;
    DWORD m_reply = 0;
    HANDLE volatile m_thread = nullptr;
    BOOL m_initCom;
    DWORD m_comMode;
    volatile LONG m_threadId = 0;
    HANDLE m_endedEvent;
};
