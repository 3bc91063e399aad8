// The worker that sets camera-control and picture values. A driver may block in
// Set; the caller gives it kSetWaitMs, then cancels the worker's synchronous I/O
// and waits until the call comes back (a driver that ignores the cancel still
// holds the caller). One worker serves one apply call and has one request in
// flight at a time; request and answer travel through events, without a lock.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <memory>
#include <new>
#include <vector>

#include "core/AMThread2.h"
#include "core/StringHelpers.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "platform/String.h"

template <class Control> class CCameraControlThread final : public CAMThread2 {
public:
    static constexpr DWORD kSetWaitMs = 500;

    explicit CCameraControlThread(Control* control) : CAMThread2(TRUE, COINIT_DISABLE_OLE1DDE), m_control(control) {}
    ~CCameraControlThread() override
    {
        if (ThreadExists()) {
            SetEvent(m_stop.Get());
            Close(0);
        }
    }

    // Makes the three events (a missing one is tried once more) and starts the
    // thread; false with the last error set by the call that failed.
    bool Start()
    {
        UniqueHandle* events[] = {&m_request, &m_done, &m_stop};
        for (int attempt = 0; attempt < 2; ++attempt)
            for (UniqueHandle* event : events)
                if (!*event) event->Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        for (UniqueHandle* event : events)
            if (!*event) return false;
        if (!Create()) return false;
        m_thread.Reset(OpenThread(SYNCHRONIZE | THREAD_TERMINATE, FALSE, ThreadId()));
        return bool(m_thread);
    }

    // One Set on the worker thread; returns once it answered, or once a cancelled
    // call came back, or once the worker ended.
    void Apply(long property, long value, long flags)
    {
        m_property = property;
        m_value = value;
        m_flags = flags;
        m_result = RPC_E_CALL_CANCELED;
        ResetEvent(m_done.Get());
        SetEvent(m_request.Get());
        const HANDLE waits[2] = {m_thread.Get(), m_done.Get()};
        DWORD waited = WaitForMultipleObjects(2, waits, FALSE, kSetWaitMs);
        if (waited == WAIT_TIMEOUT) {
            CancelSynchronousIo(m_thread.Get());
            waited = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        }
        if (waited == WAIT_OBJECT_0) ResetEvent(m_request.Get());
    }

    HRESULT Result() const { return m_result; }

private:
    DWORD ThreadProc() override
    {
        const HANDLE waits[2] = {m_stop.Get(), m_request.Get()};
        while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            m_result = m_control->Set(m_property, m_value, m_flags);
            SetEvent(m_done.Get());
        }
        return 0;
    }

    ComPtr<Control> m_control;
    UniqueHandle m_request, m_done, m_stop;
    UniqueHandle m_thread;  // the worker's, for waiting and for cancelling its I/O
    // Handed over through the events, which order the reads and writes.
    long m_property = 0, m_value = 0, m_flags = 0;
    HRESULT m_result = RPC_E_CALL_CANCELED;
};

// A value text ("property,value,flags;...") applied entry by entry through one
// worker, made at the first entry with three fields. A worker that cannot start
// answers its last error, E_FAIL when that is 0 (a set-up failure is never
// reported as success), E_OUTOFMEMORY when it cannot be allocated.
template <class Worker, class Control> HRESULT ApplyControlValuesThrough(Control* control, const wchar_t* values)
{
    RETURN_HR_IF(E_POINTER, !control || !values);
    std::vector<CString> entries;
    SplitToVector(entries, values, L';');
    std::unique_ptr<Worker> worker;
    for (const CString& entry : entries) {
        std::vector<CString> fields;
        SplitToVector(fields, entry, L',');
        if (fields.size() < 3) continue;
        if (!worker) {
            worker.reset(new (std::nothrow) Worker(control));
            RETURN_HR_IF_NULL(E_OUTOFMEMORY, worker);
            if (!worker->Start()) {
                const HRESULT failure = HResultFromLastError();
                worker.reset();
                return failure;
            }
        }
        worker->Apply(ParseLong(fields[0]), ParseLong(fields[1]), ParseLong(fields[2]));
    }
    return S_OK;
}
