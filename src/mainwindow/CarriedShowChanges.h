// Changes of the show found on threads other than the window's (a page's
// browser thread, a callback of a device): the record of changes is the
// window's thread's alone, so they are carried to it, all those that come
// before it runs the note in one posted message.
#pragma once

#include <windows.h>

#include <vector>

#include "mainwindow/ShowChanges.h"
#include "platform/CriticalSection.h"

class CarriedShowChanges {
public:
    // The window whose thread keeps the record, and the message that carries
    // the changes to it.
    void BindTo(HWND window, UINT message);
    // The window goes: what comes from other threads from now on is dropped.
    void Unbind();
    // Any thread: keeps the change, and posts the note unless one is on its way.
    void Carry(const ShowChange& change);
    // The window's thread, on the note: the changes carried since the last one.
    std::vector<ShowChange> Take();

private:
    CriticalSection m_lock;
    HWND m_window = nullptr;
    UINT m_message = 0;
    bool m_posted = false;
    std::vector<ShowChange> m_changes;  // each once
};
