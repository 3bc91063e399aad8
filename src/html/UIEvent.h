// CUIEvent: a unit of work for the UI thread. CUIEventHandler: the per-window
// queue that runs them there. Any thread posts (or sends and waits); the owner
// window's procedure pops the events on its own thread and runs them one at a
// time, in posting order. Every post sends its own message, so one message may
// find several events and a later one none.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <new>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

class CWnd;

class CUIEvent : public IUnknown, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN

    // Waits, dispatching the calling thread's window messages, for the event to
    // have run or for 'extra' (none: the event alone): 0 ran, 1 'extra' was
    // signalled, WAIT_TIMEOUT, or a failure value.
    virtual DWORD Wait(HANDLE extra, DWORD timeoutMs);
    // Runs on the owner's thread; the drainer keeps the result in m_result.
    virtual HRESULT Execute() { return E_NOTIMPL; }

    // A new event of a derived type with one reference in 'place' (what it held
    // is released first); E_OUTOFMEMORY, or the failure of creating its done event.
    template <class Event> static HRESULT CreateInto(ComPtr<Event>& place)
    {
        place.Reset();
        ComPtr<Event> event(new (std::nothrow) Event());
        if (!event) return E_OUTOFMEMORY;
        if (!event->m_done) return HRESULT_FROM_WIN32(GetLastError());
        place = event;
        return S_OK;
    }

    int32_t m_kind = 0;         // what to do; the subclass's business
    UniqueHandle m_done;        // auto-reset; set by the drainer once the event ran
    HRESULT m_result = E_FAIL;  // what Execute returned

protected:
    explicit CUIEvent(const wchar_t* name);
};

class CUIEventHandler {
public:
    static constexpr UINT kMessage = WM_USER + 17;  // 0x411

    // 'owner' receives one 'message' per queued event.
    explicit CUIEventHandler(CWnd* owner, UINT message = kMessage);
    // New posts and sends fail from here on and waiting senders stop waiting; once
    // no caller is inside, the events still queued are released without running.
    ~CUIEventHandler();
    CUIEventHandler(const CUIEventHandler&) = delete;
    CUIEventHandler& operator=(const CUIEventHandler&) = delete;

    // Queues the event (a new reference) and wakes the owner. E_POINTER for none,
    // E_ABORT once the handler is closing (nothing queued), E_FAIL when the owner
    // cannot be woken (it has no window yet, or the post failed): the event stays
    // queued for the next wake-up.
    HRESULT PostEvent(CUIEvent* event);
    // Queues the event and waits until it ran, waking the owner again every
    // 100 ms. S_OK once it ran (its own result is in m_result); E_FAIL when the
    // handler closed meanwhile or the wait failed, E_ABORT when the closing was
    // seen after a time-out.
    HRESULT SendEvent(CUIEvent* event);
    // Owner's thread: the oldest event with one reference, or null.
    ComPtr<CUIEvent> PopEvent();
    // Owner's thread: runs the oldest event, keeps its result and sets its done
    // event; false when the queue was empty.
    bool RunNextEvent();
    // Leaves the in-flight count that PostEvent and SendEvent enter.
    void EndPost();

private:
    // Enters the in-flight count; false once the handler is closing.
    bool BeginPost();
    bool IsClosing();
    // Enters the count and queues the event (a new reference); E_POINTER, or
    // E_ABORT (the count left again) once closing.
    HRESULT BeginQueue(CUIEvent* event);
    bool WakeOwner();

    CWnd* m_owner;
    UINT m_message;
    // Declared so that destruction closes the events, then deletes the counter
    // lock, releases what is queued and deletes the queue lock last.
    CriticalSection m_queueLock;
    std::list<ComPtr<CUIEvent>> m_queue;
    CriticalSection m_counterLock;  // guards the count, the closing flag and the idle event
    LONG m_inFlight = 0;
    bool m_closingFlag = false;
    UniqueHandle m_closing;  // manual-reset, set once by the destructor: wakes waiting senders
    UniqueHandle m_idle;     // manual-reset; once closing, set when no post or send is inside
};
