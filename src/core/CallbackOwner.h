// CallbackOwner: the way back from a callback object that a component, a plug-in
// or a duplicate holds to the object that handed it over. The component may call
// on any thread and may outlive the owner: the owner detaches before it goes,
// under the lock every call takes, so a call finds the owner whole or none.
#pragma once

#include "platform/CriticalSection.h"

template <class Owner> class CallbackOwner {
public:
    CallbackOwner() = default;
    CallbackOwner(const CallbackOwner&) = delete;
    CallbackOwner& operator=(const CallbackOwner&) = delete;

    void Attach(Owner* owner)
    {
        ScopedLock lock(m_lock);
        m_owner = owner;
    }
    // Waits for a call inside to return; none reaches the owner after it.
    void Detach() { Attach(nullptr); }

    // Runs 'use' on the owner under the lock: keep it short (hand the work to the
    // owner's thread), as the owner's end waits for it. False without an owner.
    template <class Use> bool With(Use&& use)
    {
        ScopedLock lock(m_lock);
        if (!m_owner) return false;
        use(*m_owner);
        return true;
    }

private:
    CriticalSection m_lock;
    Owner* m_owner = nullptr;
};
