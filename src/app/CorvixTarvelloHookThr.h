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
    // Starts the thread with the options word in m_options; the failure to
    // create it. Input routing joins with the input hooks; until then the
    // thread only waits for its stop event.
    HRESULT Start();
    bool IsRunning() const { return bool(m_thread); }
    // Ends the thread when one runs (signals the stop event, waits, closes it).
    void Stop();

    uint32_t m_options = 0;
    DWORD m_threadId = 0;
    volatile LONG_PTR m_target = 0;
    volatile LONG m_number = 0;
    UniqueHandle m_event;  // manual-reset
    UniqueHandle m_stopEvent;
    UniqueHandle m_thread;
};

class CCorvixTarvelloHookThr {
public:
    // Starts the thread: a message loop until WM_QUIT; the failure to create it.
    // The overlay hook itself joins with the in-game overlay.
    HRESULT Start();
    // Posts WM_QUIT to the thread when one runs and waits for its end.
    void Stop();
    // The window whose input the hook hands on (0: none), with the connection type.
    void SetTarget(int64_t window, uint32_t type);

    UniqueHandle m_thread;
    DWORD m_threadId = 0;
    volatile uint32_t m_mode = 0;             // "game:hook_extid"
    volatile DWORD m_messageThreadId = 0;     // the message thread the hook posts to
    volatile int64_t m_target = 0;
    volatile uint32_t m_targetType = 0;
};
