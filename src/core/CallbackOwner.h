// CallbackOwner: the way back from a callback object that a component, a plug-in,
// a browser or a duplicate holds to the object that handed it over, and the
// owner's lifetime as those parties hold it. They may call on any thread and
// outlive the owner: a call holds the owner for its length (or finds none), and
// the owner detaches before it goes, waiting for the calls of other threads
// still inside. No lock is held across a call: what it runs may call back.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "core/MessageWait.h"
#include "core/ThreadReleases.h"
#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/Wnd.h"

// A call's hold as its thread knows it: each hold is an entry of its own frame,
// and a thread's holds form a list, innermost first. A hold costs no allocation,
// and a thread tells which owners its own calls hold.
struct CallbackHoldEntry {
    const void* link = nullptr;
    CallbackHoldEntry* outer = nullptr;
};

namespace callback_holds {

inline thread_local CallbackHoldEntry* t_innermost = nullptr;

inline void Push(CallbackHoldEntry& entry, const void* link)
{
    entry.link = link;
    entry.outer = t_innermost;
    t_innermost = &entry;
}
// Holds end innermost first but for one kept aside and ended early.
inline void Pop(CallbackHoldEntry& entry)
{
    for (CallbackHoldEntry** place = &t_innermost; *place; place = &(*place)->outer)
        if (*place == &entry) {
            *place = entry.outer;
            return;
        }
}
// The holds of this thread's calls on 'link'.
inline LONG CountOn(const void* link)
{
    LONG count = 0;
    for (const CallbackHoldEntry* entry = t_innermost; entry; entry = entry->outer) count += entry->link == link;
    return count;
}

} // namespace callback_holds

template <class Owner> class CallbackOwner {
public:
    CallbackOwner() = default;
    CallbackOwner(const CallbackOwner&) = delete;
    CallbackOwner& operator=(const CallbackOwner&) = delete;

    void Attach(Owner* owner)
    {
        if (owner) m_ownerThread.store(::GetCurrentThreadId());
        m_owner.store(owner);
    }
    // No call reaches the owner after it, and EndedEvent is set. Waits for the
    // calls of other threads inside, letting through what such a call may wait
    // on this thread for: the messages sent to it, the calls COM delivers to its
    // apartment (a plug-in's call into a client's object), and the releases
    // other threads hand to it (ThreadReleases), which run here. A call of this
    // thread (the owner ended from inside it) holds the owner's windows until it unwinds.
    void Detach()
    {
        // Cleared before the calls are counted, as a call counts itself before it
        // reads the owner: a call either finds none or is waited for.
        m_owner.store(nullptr);
        ::SetEvent(m_ended.Get());
        const LONG own = callback_holds::CountOn(this);
        m_ownHolds.store(own);
        HANDLE waited[2] = {m_idle.Get(), ThreadReleases::PendingOfThisThread()};
        const DWORD count = waited[1] ? 2 : 1;
        for (;;) {
            ThreadReleases::DrainThisThread();
            ::ResetEvent(m_idle.Get());
            m_detaching.store(true);
            if (m_inside.load() <= own) break;
            // A wait that cannot be made still ends: the count is looked at again shortly.
            if (WaitLettingCallsThrough(count, waited, INFINITE) == WAIT_FAILED)
                ::WaitForSingleObject(m_idle.Get(), 10);
        }
        m_detaching.store(false);
        // What a call handed over as it left.
        ThreadReleases::DrainThisThread();
    }
    // Attached, or asked on the thread that attached it (the owner's own end
    // still reaches it there) or by a call that holds it (it goes on on the whole owner).
    bool ReachesOwner() const
    {
        return m_owner.load() != nullptr || m_ownerThread.load() == ::GetCurrentThreadId() ||
               callback_holds::CountOn(this) != 0;
    }
    // Set once the owner's end has begun: a call that waits for something the
    // owner's thread would do stops waiting on it.
    HANDLE EndedEvent() const { return m_ended.Get(); }

    // The owner held for a call's length: what a message or a caller lets go of
    // meanwhile on this thread stays until the hold ends, and Detach on another
    // thread waits for it. Null without a link or once detached.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<CallbackOwner> link) : m_link(std::move(link))
        {
            if (m_link) m_owner = m_link->Enter(m_entry);
        }
        ~Hold()
        {
            if (m_owner) m_link->Leave(m_entry);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        Owner* Get() const { return m_owner; }
        explicit operator bool() const { return m_owner != nullptr; }
        // There was an owner to hold, and it has gone.
        bool Ended() const { return m_link && !m_owner; }

    private:
        const CUnwindHold m_frame;  // declared first: it ends after the call has left
        const std::shared_ptr<CallbackOwner> m_link;
        CallbackHoldEntry m_entry;
        Owner* m_owner = nullptr;
    };

    // Runs 'use' on the owner, held for its length; false without an owner.
    template <class Use> bool With(Use&& use)
    {
        const CUnwindHold frame;
        CallbackHoldEntry entry;
        Owner* owner = Enter(entry);
        if (!owner) return false;
        struct Leaving {
            CallbackOwner& link;
            CallbackHoldEntry& entry;
            ~Leaving() { link.Leave(entry); }
        } leaving{*this, entry};
        use(*owner);
        return true;
    }

private:
    Owner* Enter(CallbackHoldEntry& entry)
    {
        m_inside.fetch_add(1);
        Owner* const owner = m_owner.load();
        if (!owner) {
            Left();
            return nullptr;
        }
        callback_holds::Push(entry, this);
        return owner;
    }
    void Leave(CallbackHoldEntry& entry)
    {
        callback_holds::Pop(entry);
        Left();
    }
    void Left()
    {
        const LONG inside = m_inside.fetch_sub(1) - 1;
        if (m_detaching.load() && inside <= m_ownHolds.load()) ::SetEvent(m_idle.Get());
    }

    std::atomic<Owner*> m_owner{nullptr};
    std::atomic<DWORD> m_ownerThread{0};  // the thread that attached the owner
    std::atomic<LONG> m_inside{0};        // calls inside, of every thread
    std::atomic<bool> m_detaching{false};
    std::atomic<LONG> m_ownHolds{0};      // while detaching: the detaching thread's own calls inside
    UniqueHandle m_idle{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle m_ended{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// A pointer to an owner together with the owner's lifetime (Owner::Lifetime()),
// for an object that the owner's thread sets up and other threads reach the
// owner from: they hold the lifetime for their call. Once the owner's end has
// begun, the link reads null on other threads, but for a call that held it
// before (its own end's steps still reach it on its thread).
template <class Owner> class OwnerLink {
public:
    using Lifetime = std::shared_ptr<CallbackOwner<Owner>>;

    OwnerLink() = default;
    OwnerLink(const OwnerLink&) = delete;
    OwnerLink& operator=(const OwnerLink&) = delete;

    OwnerLink& operator=(Owner* owner)
    {
        Lifetime lifetime = owner ? owner->Lifetime() : nullptr;
        ScopedLock lock(m_lock);
        m_owner = owner;
        m_lifetime = std::move(lifetime);
        return *this;
    }
    Owner* Get() const
    {
        ScopedLock lock(m_lock);
        return m_lifetime && !m_lifetime->ReachesOwner() ? nullptr : m_owner;
    }
    operator Owner*() const { return Get(); }
    Owner* operator->() const { return Get(); }
    // What a call from another thread holds (CallbackOwner::Hold); null without an owner.
    Lifetime GetLifetime() const
    {
        ScopedLock lock(m_lock);
        return m_lifetime;
    }

private:
    mutable CriticalSection m_lock;
    Owner* m_owner = nullptr;
    Lifetime m_lifetime;
};
