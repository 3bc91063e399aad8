#include "html/UIEvent.h"

#include <iterator>

#include "core/MessageWait.h"
#include "platform/HResult.h"
#include "platform/Wnd.h"

namespace {

constexpr DWORD kResendMs = 100;

// A piece of work handed to the owner's thread.
class CUIWork final : public CUIEvent {
public:
    CUIWork() : CUIEvent(L"work for the owner's thread") {}
    HRESULT Execute() override { return m_work(); }
    std::function<HRESULT()> m_work;
};

} // namespace

CUIEvent::CUIEvent(const wchar_t* name) : CUnknown(name, nullptr), m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

DWORD CUIEvent::Wait(std::initializer_list<HANDLE> ends, DWORD timeoutMs)
{
    HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1] = {m_done.Get()};
    DWORD count = 1;
    for (const HANDLE end : ends)
        if (end && count < std::size(handles)) handles[count++] = end;
    return WaitWithMessageLoop(count, handles, FALSE, timeoutMs);
}

CUIEventHandler::Callers::Callers()
    : closingEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)), idle(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
}

bool CUIEventHandler::Callers::Enter(bool send)
{
    // Counted in the same step as the closing test: the destructor then waits for
    // every caller that passed it, so none works on a handler that is gone.
    ScopedLock hold(lock);
    ++inFlight;
    if (send) ++sendsByThread[GetCurrentThreadId()];
    return !closing;
}

void CUIEventHandler::Callers::Leave(bool send)
{
    ScopedLock hold(lock);
    --inFlight;
    if (send) {
        const auto found = sendsByThread.find(GetCurrentThreadId());
        if (found != sendsByThread.end() && --found->second < 1) sendsByThread.erase(found);
    }
    if (closing) UpdateIdle();
}

bool CUIEventHandler::Callers::IsClosing()
{
    ScopedLock hold(lock);
    return closing;
}

void CUIEventHandler::Callers::Close()
{
    {
        ScopedLock hold(lock);
        closing = true;
        closingThread = GetCurrentThreadId();
        UpdateIdle();
    }
    SetEvent(closingEvent.Get());  // waiting senders stop waiting
}

void CUIEventHandler::Callers::UpdateIdle()
{
    // The destroying thread's own sends sit below it on its stack: waiting for
    // them would wait for ever.
    const auto own = sendsByThread.find(closingThread);
    const LONG others = inFlight - (own == sendsByThread.end() ? 0 : own->second);
    if (others < 1) SetEvent(idle.Get());
    else ResetEvent(idle.Get());
}

CUIEventHandler::CUIEventHandler(CWnd* owner, UINT message) : m_owner(owner), m_message(message) {}

CUIEventHandler::~CUIEventHandler()
{
    m_callers->Close();
    WaitForSingleObject(m_callers->idle.Get(), INFINITE);
}

void CUIEventHandler::CloseQueue() { m_callers->Close(); }

bool CUIEventHandler::WakeOwner()
{
    // A null window would make the post a message of the calling thread.
    const HWND window = SafeHwnd(m_owner);
    return window && ::PostMessageW(window, m_message, 0, 0);
}

HRESULT CUIEventHandler::BeginQueue(CUIEvent* event, bool send)
{
    RETURN_HR_IF_NULL(E_POINTER, event);
    if (!m_callers->Enter(send)) {
        m_callers->Leave(send);
        return E_ABORT;
    }
    ScopedLock lock(m_queueLock);
    m_queue.emplace_back(event);
    return S_OK;
}

HRESULT CUIEventHandler::PostEvent(CUIEvent* event)
{
    RETURN_IF_FAILED(BeginQueue(event, false));
    const bool woken = WakeOwner();
    m_callers->Leave(false);
    return woken ? S_OK : E_FAIL;
}

HRESULT CUIEventHandler::SendEvent(CUIEvent* event, HANDLE alsoEnds)
{
    RETURN_IF_FAILED(BeginQueue(event, true));
    // From here on 'this' is used only while the handler is not closing: the
    // wait dispatches messages, and one of them may destroy the handler.
    const std::shared_ptr<Callers> callers = m_callers;
    WakeOwner();
    HRESULT outcome = E_FAIL;
    for (;;) {
        const DWORD waited = event->Wait({callers->closingEvent.Get(), alsoEnds}, kResendMs);
        if (waited == WAIT_OBJECT_0) {
            outcome = S_OK;
        } else if (waited == WAIT_TIMEOUT) {
            if (!callers->IsClosing()) {
                WakeOwner();  // the owner may have missed or already used the message
                continue;
            }
            outcome = E_ABORT;
        }
        break;
    }
    callers->Leave(true);
    return outcome;
}

bool CUIEventHandler::IsOwnerThread() const
{
    const HWND window = SafeHwnd(m_owner);
    const DWORD owner = window ? ::GetWindowThreadProcessId(window, nullptr) : m_ownerThread;
    return owner == ::GetCurrentThreadId();
}

HRESULT CUIEventHandler::RunOnOwnerThread(std::function<HRESULT()> work)
{
    if (IsOwnerThread()) return work();
    ComPtr<CUIWork> event;
    RETURN_IF_FAILED(CUIEvent::CreateInto(event));
    event->m_work = std::move(work);
    const HRESULT posted = PostEvent(event.Get());
    // Refused (the queue closes): what the work took with it is let go of on the
    // owner's thread, as the queue would have let go of it, never on this one.
    if (posted == E_ABORT) m_ownerReleases->Hand(static_cast<IUnknown*>(event.Detach()));
    return posted;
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
