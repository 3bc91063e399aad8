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
    SetEvent(m_closing.Get());
    WaitForSingleObject(m_idle.Get(), INFINITE);
}

void CUIEventHandler::BeginPost()
{
    ScopedLock lock(m_counterLock);
    if (++m_inFlight > 0) ResetEvent(m_idle.Get());
}

void CUIEventHandler::EndPost()
{
    ScopedLock lock(m_counterLock);
    if (--m_inFlight < 1) SetEvent(m_idle.Get());
}

bool CUIEventHandler::IsClosing() const
{
    return WaitForSingleObject(m_closing.Get(), 0) == WAIT_OBJECT_0;
}

void CUIEventHandler::Enqueue(CUIEvent* event)
{
    ScopedLock lock(m_queueLock);
    m_queue.emplace_back(event);
}

bool CUIEventHandler::WakeOwner()
{
    // A null window would make the post a message of the calling thread.
    const HWND window = SafeHwnd(m_owner);
    return window && ::PostMessageW(window, m_message, 0, 0);
}

HRESULT CUIEventHandler::PostEvent(CUIEvent* event)
{
    RETURN_HR_IF_NULL(E_POINTER, event);
    // Counted before the closing test: the destructor then waits for every caller
    // that passed it, so none works on a handler that is gone.
    BeginPost();
    if (IsClosing()) {
        EndPost();
        return E_ABORT;
    }
    Enqueue(event);
    const bool woken = WakeOwner();
    EndPost();
    return woken ? S_OK : E_FAIL;
}

HRESULT CUIEventHandler::SendEvent(CUIEvent* event)
{
    RETURN_HR_IF_NULL(E_POINTER, event);
    BeginPost();
    if (IsClosing()) {
        EndPost();
        return E_ABORT;
    }
    Enqueue(event);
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
