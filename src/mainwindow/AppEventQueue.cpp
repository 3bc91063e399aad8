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
    if (!m_automationEnabled) return S_OK;
    CAppEvent event;
    event.kind = CAppEvent::kOnEvent;
    event.texts[0] = name;
    event.texts[1] = first;
    event.texts[2] = second;
    ScopedLock lock(m_lock);
    m_events.push_back(std::move(event));
    if (!m_postPending && m_window && PostMessageW(m_window, kQueuedMessage, 0, 0)) m_postPending = true;
    return S_OK;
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
