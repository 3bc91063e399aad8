// CallbackOwner: the way back from a callback object that a component, a plug-in,
// a browser or a duplicate holds to the object that handed it over, and the
// owner's lifetime as those parties hold it. They may call on any thread and
// outlive the owner: a call holds the owner for its length (or finds none), and
// the owner detaches before it goes, waiting for the calls of other threads
// still inside. No lock is held across a call: what it runs may call back.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "platform/CriticalSection.h"
#include "platform/Handles.h"
#include "platform/Wnd.h"

template <class Owner> class CallbackOwner {
public:
    CallbackOwner() = default;
    CallbackOwner(const CallbackOwner&) = delete;
    CallbackOwner& operator=(const CallbackOwner&) = delete;

    void Attach(Owner* owner)
    {
        ScopedLock lock(m_lock);
        m_owner = owner;
        if (owner) m_ownerThread = ::GetCurrentThreadId();
    }
    // No call reaches the owner after it. Waits for the calls of other threads
    // inside, letting through the messages sent to this thread meanwhile (such a
    // call may send one); a call of this thread (the owner ended from inside it)
    // holds the owner's windows until it unwinds.
    void Detach()
    {
        {
            ScopedLock lock(m_lock);
            m_owner = nullptr;
            if (!OthersInside()) return;
            m_detaching = ::GetCurrentThreadId();
            ::ResetEvent(m_idle.Get());
        }
        const HANDLE idle = m_idle.Get();
        while (::MsgWaitForMultipleObjects(1, &idle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
            MSG message;
            ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        ScopedLock lock(m_lock);
        m_detaching = 0;
    }
    // Attached, or asked on the thread that attached it (the owner's own end
    // still reaches it there) or by a call that holds it (it goes on on the whole owner).
    bool ReachesOwner()
    {
        ScopedLock lock(m_lock);
        const DWORD self = ::GetCurrentThreadId();
        return m_owner != nullptr || m_ownerThread == self || m_inside.count(self) != 0;
    }

    // The owner held for a call's length: what a message or a caller lets go of
    // meanwhile on this thread stays until the hold ends, and Detach on another
    // thread waits for it. Null without a link or once detached.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<CallbackOwner> link) : m_link(std::move(link))
        {
            if (m_link) m_owner = m_link->Enter();
        }
        ~Hold()
        {
            if (m_owner) m_link->Leave();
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
        Owner* m_owner = nullptr;
    };

    // Runs 'use' on the owner, held for its length; false without an owner.
    template <class Use> bool With(Use&& use)
    {
        const CUnwindHold frame;
        Owner* owner = Enter();
        if (!owner) return false;
        struct Leaving {
            CallbackOwner& link;
            ~Leaving() { link.Leave(); }
        } leaving{*this};
        use(*owner);
        return true;
    }

private:
    Owner* Enter()
    {
        ScopedLock lock(m_lock);
        if (m_owner) ++m_inside[::GetCurrentThreadId()];
        return m_owner;
    }
    void Leave()
    {
        ScopedLock lock(m_lock);
        const auto found = m_inside.find(::GetCurrentThreadId());
        if (found != m_inside.end() && --found->second == 0) m_inside.erase(found);
        if (m_detaching && !OthersInside()) ::SetEvent(m_idle.Get());
    }
    // Under the lock: a call of a thread other than this one is inside.
    bool OthersInside() const
    {
        const DWORD self = ::GetCurrentThreadId();
        for (const auto& [thread, count] : m_inside)
            if (thread != self && count > 0) return true;
        return false;
    }

    CriticalSection m_lock;
    Owner* m_owner = nullptr;
    DWORD m_ownerThread = 0;         // the thread that attached the owner
    std::map<DWORD, LONG> m_inside;  // calls inside, by thread
    DWORD m_detaching = 0;           // the thread waiting in Detach
    UniqueHandle m_idle{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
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
