#include "html/UIEvent.h"

#include "core/MessageWait.h"
#include "platform/HResult.h"
#include "platform/Wnd.h"

namespace {

constexpr DWORD kResendMs = 100;

} // namespace

CUIEvent::CUIEvent(const wchar_t* name) : CUnknown(name, nullptr), m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

DWORD CUIEvent::Wait(HANDLE extra, DWORD timeoutMs)
{
    const HANDLE handles[] = {m_done.Get(), extra};
    return WaitWithMessageLoop(extra ? 2 : 1, handles, FALSE, timeoutMs);
}

CUIEventHandler::CUIEventHandler(CWnd* owner, UINT message)
    : m_owner(owner),
      m_message(message),
      m_closing(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_idle(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
}

CUIEventHandler::~CUIEventHandler()
{
    {
        ScopedLock lock(m_counterLock);
        m_closingFlag = true;
        if (m_inFlight > 0) ResetEvent(m_idle.Get());
    }
    SetEvent(m_closing.Get());  // waiting senders stop waiting
    WaitForSingleObject(m_idle.Get(), INFINITE);
}

bool CUIEventHandler::BeginPost()
{
    // Counted in the same step as the closing test: the destructor then waits for
    // every caller that passed it, so none works on a handler that is gone.
    ScopedLock lock(m_counterLock);
    ++m_inFlight;
    return !m_closingFlag;
}

void CUIEventHandler::EndPost()
{
    // The idle event matters only to the destructor, which waits on it once closing.
    ScopedLock lock(m_counterLock);
    if (--m_inFlight < 1 && m_closingFlag) SetEvent(m_idle.Get());
}

bool CUIEventHandler::IsClosing()
{
    ScopedLock lock(m_counterLock);
    return m_closingFlag;
}

bool CUIEventHandler::WakeOwner()
{
    // A null window would make the post a message of the calling thread.
    const HWND window = SafeHwnd(m_owner);
    return window && ::PostMessageW(window, m_message, 0, 0);
}

HRESULT CUIEventHandler::BeginQueue(CUIEvent* event)
{
    RETURN_HR_IF_NULL(E_POINTER, event);
    if (!BeginPost()) {
        EndPost();
        return E_ABORT;
    }
    ScopedLock lock(m_queueLock);
    m_queue.emplace_back(event);
    return S_OK;
}

HRESULT CUIEventHandler::PostEvent(CUIEvent* event)
{
    RETURN_IF_FAILED(BeginQueue(event));
    const bool woken = WakeOwner();
    EndPost();
    return woken ? S_OK : E_FAIL;
}

HRESULT CUIEventHandler::SendEvent(CUIEvent* event)
{
    RETURN_IF_FAILED(BeginQueue(event));
    WakeOwner();
    HRESULT outcome = E_FAIL;
    for (;;) {
        const DWORD waited = event->Wait(m_closing.Get(), kResendMs);
        if (waited == WAIT_OBJECT_0) {
            outcome = S_OK;
        } else if (waited == WAIT_TIMEOUT) {
            if (!IsClosing()) {
                WakeOwner();  // the owner may have missed or already used the message
                continue;
            }
            outcome = E_ABORT;
        }
        break;
    }
    EndPost();
    return outcome;
}

ComPtr<CUIEvent> CUIEventHandler::PopEvent()
{
    ScopedLock lock(m_queueLock);
    if (m_queue.empty()) return nullptr;
    ComPtr<CUIEvent> event = std::move(m_queue.front());
    m_queue.pop_front();
    return event;
}

bool CUIEventHandler::RunNextEvent()
{
    const ComPtr<CUIEvent> event = PopEvent();
    if (!event) return false;
    event->m_result = event->Execute();
    SetEvent(event->m_done.Get());
    return true;
}
