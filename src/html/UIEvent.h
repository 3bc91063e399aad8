// CUIEvent: a unit of work for the UI thread. CUIEventHandler: the per-window
// queue that runs them there. Any thread posts (or sends and waits); the owner
// window's procedure pops the events on its own thread and runs them one at a
// time, in posting order. Every post sends its own message, so one message may
// find several events and a later one none.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <new>

#include "core/ThreadReleases.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/Unknown.h"

class CWnd;

class CUIEvent : public IUnknown, public CUnknown {
public:
    CORVIX_DECLARE_IUNKNOWN

    // Waits, dispatching the calling thread's window messages, for the event to
    // have run or for one of 'ends' (null ones left out): 0 ran, 1 and up one of
    // 'ends' was signalled, WAIT_TIMEOUT, or a failure value.
    virtual DWORD Wait(std::initializer_list<HANDLE> ends, DWORD timeoutMs);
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
    // no caller of another thread is inside, the events still queued are released
    // without running. A send of the destroying thread itself (one whose wait
    // dispatched the message that destroys the handler) is not waited for: it
    // returns E_FAIL when its wait comes back.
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
    // handler closed meanwhile, 'alsoEnds' was signalled (the end of what the
    // owner serves, which may be waiting for this caller) or the wait failed,
    // E_ABORT when the closing was seen after a time-out.
    HRESULT SendEvent(CUIEvent* event, HANDLE alsoEnds = nullptr);
    // Where a call that arrived on another party's thread (a browser's, a
    // plug-in's, a component's) goes on: on the owner's thread at once, its
    // result returned; from any other thread queued for the owner's thread,
    // which is the result of the post. The work takes what it needs with it, or
    // reaches the owner only when it runs: the owner is whole on its own thread.
    // Work the closing queue refuses is let go of on the owner's thread.
    HRESULT RunOnOwnerThread(std::function<HRESULT()> work);
    // What the destructor does first, for an owner whose end waits for callers of
    // other threads: new posts and sends fail, and waiting senders stop waiting.
    void CloseQueue();
    bool IsOwnerThread() const;
    // Owner's thread: the oldest event with one reference, or null.
    ComPtr<CUIEvent> PopEvent();
    // Owner's thread: runs the oldest event, keeps its result and sets its done
    // event; false when the queue was empty.
    bool RunNextEvent();

private:
    // The callers inside the handler and its closing. Senders hold it too: a
    // handler destroyed during a send's own message loop leaves it to them.
    struct Callers {
        Callers();
        // Enters the count (a send also by thread); false once closing.
        bool Enter(bool send);
        void Leave(bool send);
        bool IsClosing();
        // Sets the closing; the idle event is set once no caller of another
        // thread than this one is inside.
        void Close();

        CriticalSection lock;  // guards the counts and the closing
        LONG inFlight = 0;
        std::map<DWORD, LONG> sendsByThread;
        bool closing = false;
        DWORD closingThread = 0;
        UniqueHandle closingEvent;  // manual-reset, set once closing: wakes waiting senders
        UniqueHandle idle;          // manual-reset; once closing, set when no other caller is inside

    private:
        // Under the lock.
        void UpdateIdle();
    };

    // Enters the count and queues the event (a new reference); E_POINTER, or
    // E_ABORT (the count left again) once closing.
    HRESULT BeginQueue(CUIEvent* event, bool send);
    bool WakeOwner();

    CWnd* m_owner;
    UINT m_message;
    DWORD m_ownerThread = ::GetCurrentThreadId();  // until the owner has a window
    // Where refused work goes: the making thread's, the owner's.
    const std::shared_ptr<ThreadReleases> m_ownerReleases = ThreadReleases::OfThisThread();
    // Declared so that destruction releases what is queued, then deletes the
    // queue lock; the callers' record goes last, when its last sender lets go.
    std::shared_ptr<Callers> m_callers = std::make_shared<Callers>();
    CriticalSection m_queueLock;
    std::list<ComPtr<CUIEvent>> m_queue;
};
