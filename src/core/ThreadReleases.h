// ThreadReleases: the last references that other threads hand to the thread an
// object belongs to. An object whose end must run on its own thread (it has
// windows there, or handlers on that thread's stack) takes the inbox of the
// thread that makes it; a release from any other thread is queued there and
// runs on that thread: when the inbox's own window message arrives, or when a
// wait at an owner's end on that thread drains it (CallbackOwner::Detach).
// Never on the thread that let go: a release whose thread has ended stays queued.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <memory>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/Handles.h"

class ThreadReleases {
public:
    // The calling thread's inbox, made (with its message window) on first use.
    static std::shared_ptr<ThreadReleases> OfThisThread();
    // Releases what other threads handed to the calling thread, if it has an inbox.
    static void DrainThisThread();
    // Set while the calling thread's inbox holds a release; null without an inbox.
    static HANDLE PendingOfThisThread();

    ThreadReleases();
    ~ThreadReleases();
    ThreadReleases(const ThreadReleases&) = delete;
    ThreadReleases& operator=(const ThreadReleases&) = delete;

    bool IsOwnerThread() const { return ::GetCurrentThreadId() == m_thread; }
    // Any thread: the object's reference (the caller's, given up) is released on
    // the owning thread; from that thread itself, at once.
    void Hand(IUnknown* object);
    // The owning thread: releases every reference handed over, those handed
    // over meanwhile too.
    void Drain();
    HANDLE Pending() const { return m_pending.Get(); }

private:
    const DWORD m_thread = ::GetCurrentThreadId();
    UniqueHandle m_pending{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // manual-reset
    HWND m_window = nullptr;  // message-only, of the owning thread
    CriticalSection m_lock;   // guards m_handed
    std::vector<IUnknown*> m_handed;
};
