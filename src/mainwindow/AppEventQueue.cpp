#include "mainwindow/AppEventQueue.h"

#include "core/StringHelpers.h"
#include "platform/HResult.h"

HRESULT CAppEventQueue::FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second)
{
    if (IsUiReady()) {
        CString escaped[3];
        RETURN_IF_FAILED(EscapeJsString(escaped[0], name));
        RETURN_IF_FAILED(EscapeJsString(escaped[1], first));
        RETURN_IF_FAILED(EscapeJsString(escaped[2], second));
        PostUiScript(FormatString(L"AppOnEvent('%s', '%s', '%s');", escaped[0], escaped[1], escaped[2]));
    }
    QueueAutomationEvent(CAppEvent{CAppEvent::kOnEvent, {name, first, second}});
    return S_OK;
}

HRESULT CAppEventQueue::FireItemAdded(const wchar_t* eventType, const wchar_t* itemId)
{
    if (IsUiReady()) {
        CString escapedType, escapedId;
        RETURN_IF_FAILED(EscapeJsString(escapedType, eventType));
        RETURN_IF_FAILED(EscapeJsString(escapedId, itemId));
        PostUiScript(FormatString(L"AppOnItemAdded('%s', '%s');", escapedType, escapedId));
    }
    QueueAutomationEvent(CAppEvent{CAppEvent::kItemAdded, {eventType, itemId, CString()}});
    return S_OK;
}

HRESULT CAppEventQueue::FireItemRemoved(const wchar_t* text)
{
    if (IsUiReady()) {
        CString escaped;
        RETURN_IF_FAILED(EscapeJsString(escaped, text));
        PostUiScript(FormatString(L"AppOnItemRemoved('%s');", escaped));
    }
    QueueAutomationEvent(CAppEvent{CAppEvent::kItemRemoved, {text, CString(), CString()}});
    return S_OK;
}

void CAppEventQueue::QueueAutomationEvent(CAppEvent&& event)
{
    if (!m_automationEnabled) return;
    ScopedLock lock(m_lock);
    m_events.push_back(std::move(event));
    if (!m_postPending && m_window && PostMessageW(m_window, kQueuedMessage, 0, 0)) m_postPending = true;
}

void CAppEventQueue::PostUiScript(const CString& script)
{
    if (m_uiScript) m_uiScript(script);
}

std::deque<CAppEvent> CAppEventQueue::Drain()
{
    ScopedLock lock(m_lock);
    m_postPending = false;
    return std::exchange(m_events, {});
}
