#include "mainwindow/AppEventQueue.h"

#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "scenes/CorvixMavrenEventHandlers.h"

namespace {

CString AppOnEventScript(const wchar_t* name, const wchar_t* first, const wchar_t* second)
{
    CString escaped[3];
    if (FAILED(EscapeJsString(escaped[0], name)) || FAILED(EscapeJsString(escaped[1], first)) ||
        FAILED(EscapeJsString(escaped[2], second)))
        return CString();
    return FormatString(L"AppOnEvent('%s', '%s', '%s');", escaped[0], escaped[1], escaped[2]);
}

} // namespace

HRESULT CAppEventQueue::FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second)
{
    const CString text(second);
    return FireAppOnEvent(name, first, second, [&text](UINT) { return text; });
}

HRESULT CAppEventQueue::FireAppOnEvent(const wchar_t* name, const wchar_t* first, const wchar_t* second,
                                       const std::function<CString(UINT level)>& secondForLevel)
{
    if (IsUiReady()) {
        const CString script = AppOnEventScript(name, first, second);
        RETURN_HR_IF(E_INVALIDARG, script.IsEmpty());
        if (m_uiScript) m_uiScript(script);
        if (m_pages)
            m_pages->FireEventForLevels(
                [&](UINT level) { return AppOnEventScript(name, first, secondForLevel(level)); }, L"");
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

bool CAppEventQueue::IsUiReady() const
{
    return m_uiScript || (m_pages && m_pages->HasEventHandlers(L""));
}

void CAppEventQueue::PostUiScript(const CString& script)
{
    if (m_uiScript) m_uiScript(script);
    if (m_pages) m_pages->FireEvent(script, L"");
}

std::deque<CAppEvent> CAppEventQueue::Drain()
{
    ScopedLock lock(m_lock);
    m_postPending = false;
    return std::exchange(m_events, {});
}
