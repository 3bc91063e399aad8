// The input-hook threads of the main window: the message thread that routes
// hooked input to a control target, and the overlay hook thread of the game
// overlay. Both run only once the overlay and the input hooks are started.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Handles.h"

class CCorvixTarvelloHookMsgThr {
public:
    CCorvixTarvelloHookMsgThr();
    // Signals the thread's event when a target is given and resets it otherwise,
    // then publishes target and number for the thread to read.
    void SetRouting(LONG_PTR target, LONG number);
    bool IsEventSet() const;
    // Ends the thread when one runs (signals the stop event, waits, closes it).
    void Stop();

    uint32_t m_options = 0;
    volatile LONG_PTR m_target = 0;
    volatile LONG m_number = 0;
    UniqueHandle m_event;  // manual-reset
    UniqueHandle m_stopEvent;
    UniqueHandle m_thread;
};

class CCorvixTarvelloHookThr {
public:
    // Posts WM_QUIT to the thread when one runs and waits for its end.
    void Stop();

    UniqueHandle m_thread;
    DWORD m_threadId = 0;
};
