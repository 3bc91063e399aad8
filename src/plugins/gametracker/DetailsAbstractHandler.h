// The chain of handlers that fill a fingerprint record one after the other on a
// request's worker. A handler owns the handlers after it: deleting the head
// deletes the chain.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/CriticalSection.h"
#include "plugins/gametracker/GameFingerprintDetails.h"

class DetailsAbstractHandler {
public:
    virtual ~DetailsAbstractHandler() = default;
    // Fills its part of the record and passes it on. 'process' is the game,
    // opened once for the whole request.
    virtual void Handle(GameFingerprintDetails& details, HANDLE process) = 0;

    // Appends 'next' behind this handler and returns it.
    DetailsAbstractHandler* Link(std::unique_ptr<DetailsAbstractHandler> next);
    DetailsAbstractHandler* Next() const { return m_next.get(); }
    DetailsAbstractHandler* Previous() const { return m_previous; }

protected:
    void PassOn(GameFingerprintDetails& details, HANDLE process)
    {
        if (m_next) m_next->Handle(details, process);
    }

    CriticalSection m_lock;

private:
    std::unique_ptr<DetailsAbstractHandler> m_next;
    DetailsAbstractHandler* m_previous = nullptr;
};

// The handlers in their order: file, process, signature, Steam, icon.
std::unique_ptr<DetailsAbstractHandler> CreateHandlerChain();
