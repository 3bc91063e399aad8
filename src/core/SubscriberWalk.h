// Tells each subscriber of a list across calls that run page script, which may
// subscribe, unsubscribe or let go of the list's owner meanwhile. The walk goes
// over a copy of the entries taken under the list's lock, each copy holding what
// it names (the subscriber, its cookie or frame); an entry that left the list
// meanwhile is passed over. The owner, and any window or object let go of inside,
// is kept until the walk ends. The list's lock is never held across a call.
#pragma once

#include <utility>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/Wnd.h"

template <class Entry> class SubscriberWalk {
public:
    // 'copy' gives the entries; it runs under 'lock'. 'owner' may be null.
    template <class Copy>
    SubscriberWalk(CriticalSection& lock, IUnknown* owner, Copy&& copy) : m_owner(owner), m_lock(lock)
    {
        ScopedLock held(m_lock);
        m_entries = copy();
    }
    SubscriberWalk(const SubscriberWalk&) = delete;
    SubscriberWalk& operator=(const SubscriberWalk&) = delete;

    // 'tell' runs for each entry that 'stillListed' (asked under the lock) finds.
    template <class StillListed, class Tell> void ForEach(StillListed&& stillListed, Tell&& tell)
    {
        for (const Entry& entry : m_entries) {
            {
                ScopedLock held(m_lock);
                if (!stillListed(entry)) continue;
            }
            tell(entry);
        }
    }

private:
    const CUnwindHold m_hold;
    const ComPtr<IUnknown> m_owner;
    CriticalSection& m_lock;
    std::vector<Entry> m_entries;
};
