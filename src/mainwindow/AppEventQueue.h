// CAppEventQueue: how the studio's events reach the HTML user interface (as one
// script statement each) and automation clients (queued, announced to the main
// window by one posted message until the queue is drained).
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

#include "platform/CriticalSection.h"
#include "platform/String.h"

class CCorvixMavrenEventHandlers;

// One queued automation event.
struct CAppEvent {
    enum Kind : int32_t { kItemAdded = 9, kItemRemoved = 10, kOnEvent = 11 };
    int32_t kind = kOnEvent;
    CString texts[3];
};

class CAppEventQueue {
public:
    static constexpr UINT kQueuedMessage = WM_USER + 18;  // 1042

    // "AppOnEvent('%s', '%s', '%s');" to the user interface, and an OnEvent to
    // automation clients when their events are enabled.
    HRESULT FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second);
    // The same with a second text made for each page's access level; automation
    // clients, which have full access, get 'second'.
    HRESULT FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second,
                           const std::function<CString(UINT level)>& secondForLevel);

    // ---- Item events ----
    // "AppOnItemAdded('%s', '%s');" with the caller's event type and the item id,
    // and an OnItemAdded to automation clients.
    HRESULT FireItemAdded(const wchar_t* eventType, const wchar_t* itemId);
    // "AppOnItemRemoved('%s');" and an OnItemRemoved to automation clients.
    HRESULT FireItemRemoved(const wchar_t* text);
    // ---- end of item events ----

    // True when the user interface can run script now: a script runner is set, or
    // a page subscribes to every event.
    bool IsUiReady() const;
    void PostUiScript(const CString& script);
    // The queued automation events, oldest first; the next event posts again.
    std::deque<CAppEvent> Drain();

    // The user interface's script runner; empty while it cannot run script.
    std::function<void(const CString& script)> m_uiScript;
    // The pages subscribed to application events (the main window's); null for none.
    CCorvixMavrenEventHandlers* m_pages = nullptr;
    bool m_automationEnabled = false;
    HWND m_window = nullptr;  // receives kQueuedMessage

private:
    // Queues the event for automation clients (when their events are enabled) and
    // announces the queue with one posted message until it is drained.
    void QueueAutomationEvent(CAppEvent&& event);

    CriticalSection m_lock;
    std::deque<CAppEvent> m_events;
    bool m_postPending = false;
};
