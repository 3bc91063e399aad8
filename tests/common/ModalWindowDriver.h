// Answers a modal window from inside its own message loop: a thread timer looks
// for the first window of the calling thread that the test's match accepts and,
// once it is shown, runs the test's action on it once (or again after Rearm).
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "platform/Wnd.h"

class ModalWindowDriver {
public:
    ModalWindowDriver(std::function<bool(HWND)> match, std::function<void(HWND)> act)
        : m_match(std::move(match)), m_act(std::move(act))
    {
        s_active = this;
        m_timer = ::SetTimer(nullptr, 0, 10, &OnTimer);
    }
    ~ModalWindowDriver()
    {
        if (m_timer) ::KillTimer(nullptr, m_timer);
        s_active = nullptr;
    }
    ModalWindowDriver(const ModalWindowDriver&) = delete;
    ModalWindowDriver& operator=(const ModalWindowDriver&) = delete;

    bool Acted() const { return m_acted; }
    // Answers one more window, the next one the match accepts (an action may
    // call it for a window that the one it answered leads to).
    void Rearm()
    {
        m_acted = false;
        if (!m_timer) m_timer = ::SetTimer(nullptr, 0, 10, &OnTimer);
    }

private:
    static BOOL CALLBACK Find(HWND window, LPARAM found)
    {
        if (!::IsWindowVisible(window) || !s_active->m_match(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalWindowDriver* self = s_active;
        if (!self || self->m_acted) return;
        HWND window = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &Find, LPARAM(&window));
        if (!window) return;
        self->m_acted = true;
        ::KillTimer(nullptr, self->m_timer);
        self->m_timer = 0;
        self->m_act(window);
    }

    inline static ModalWindowDriver* s_active = nullptr;
    std::function<bool(HWND)> m_match;
    std::function<void(HWND)> m_act;
    UINT_PTR m_timer = 0;
    bool m_acted = false;
};

// True for a window whose object is a T.
template <class T> bool IsWindowOf(HWND window)
{
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(window)) != nullptr;
}
