#include "app/CorvixScriptDllCtx.h"

#include <new>

#include "html/ScriptCall.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

// A missing frame name equals an empty one; otherwise the user's locale
// compares, case-sensitively.
bool SameFrame(BSTR one, BSTR other)
{
    return CompareStringW(LOCALE_USER_DEFAULT, 0, one ? one : L"", -1, other ? other : L"", -1) == CSTR_EQUAL;
}

// Lets 'other' compare itself with the caller through its internal interface.
template <class Internal, class Match> HRESULT CompareThrough(IUnknown* other, Match&& match)
{
    RETURN_HR_IF_NULL(E_POINTER, other);
    ComPtr<Internal> internal;
    if (FAILED(other->QueryInterface(__uuidof(Internal), internal.PutVoid())) || !internal) return E_FAIL;
    return match(internal.Get()) == S_OK ? S_OK : E_FAIL;
}

} // namespace

CCorvixScriptDllCtx::CCorvixScriptDllCtx()
    : CUnknown(L"script plug-in context", nullptr), m_breakEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
}

CCorvixScriptDllCtx::~CCorvixScriptDllCtx() { Attach(nullptr); }

HRESULT CCorvixScriptDllCtx::CreateInstance(ComPtr<CCorvixScriptDllCtx>& place)
{
    place.Reset();
    place = new (std::nothrow) CCorvixScriptDllCtx();
    return place ? S_OK : E_OUTOFMEMORY;
}

void CCorvixScriptDllCtx::Attach(ICefBrowser* browser)
{
    ComPtr<ICefBrowser> previous(browser);
    {
        ScopedLock lock(m_lock);
        m_browser.Swap(previous);
        if (m_breakEvent) {
            if (m_browser) ResetEvent(m_breakEvent.Get());
            else SetEvent(m_breakEvent.Get());
        }
    }
    // The old browser goes outside the lock.
}

HRESULT CCorvixScriptDllCtx::RunScriptOnTarget(const wchar_t* statement, BSTR frameName)
{
    return ComBoundary([&] {
        ComPtr<ICefBrowser> browser;
        {
            ScopedLock lock(m_lock);
            browser = m_browser;
        }
        if (!browser) return RPC_E_DISCONNECTED;
        return browser->ExecuteScriptInFrame(BStr(statement), frameName);
    });
}

HRESULT CCorvixScriptDllCtx::ExecuteCallback(const wchar_t* function, BSTR* parameters, UINT count, BSTR frameName)
{
    return ComBoundary([&] {
        CString statement;
        RETURN_IF_FAILED(FormatCallbackStatement(statement, CString(L"OnDll") + (function ? function : L""),
                                                 parameters, count, 0));
        return RunScriptOnTarget(statement, frameName);
    });
}

HRESULT CCorvixScriptDllCtx::Callback(const wchar_t* function, BSTR* parameters, UINT count)
{
    return ExecuteCallback(function, parameters, count, nullptr);
}

HRESULT CCorvixScriptDllCtx::IsValid(HANDLE* breakEvent)
{
    if (breakEvent) *breakEvent = m_breakEvent.Get();
    ScopedLock lock(m_lock);
    return m_browser ? S_OK : RPC_E_DISCONNECTED;
}

HRESULT CCorvixScriptDllCtx::IsSameContext(IUnknown* other)
{
    return CompareThrough<ICorvixScriptDllCtxInternal>(
        other, [this](ICorvixScriptDllCtxInternal* internal) { return internal->MatchesContext(this); });
}

HRESULT CCorvixScriptDllCtx::MatchesContext(CCorvixScriptDllCtx* page) { return page == this ? S_OK : E_FAIL; }

HRESULT CCorvixScriptDllCtx::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(IEventSubscriber)) return GetInterface(static_cast<IEventSubscriber*>(this), object);
    if (iid == __uuidof(ICorvixScriptDllContext))
        return GetInterface(static_cast<ICorvixScriptDllContext*>(this), object);
    if (iid == __uuidof(ICorvixScriptDllCtxInternal))
        return GetInterface(static_cast<ICorvixScriptDllCtxInternal*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixScriptDllCtx2::CreateInstance(ComPtr<CCorvixScriptDllCtx2>& place)
{
    place.Reset();
    place = new (std::nothrow) CCorvixScriptDllCtx2();
    return place ? S_OK : E_OUTOFMEMORY;
}

void CCorvixScriptDllCtx2::Attach(CCorvixScriptDllCtx* page, BSTR frame)
{
    m_page = page;
    m_frame = BStr(frame);
}

HRESULT CCorvixScriptDllCtx2::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICorvixScriptDllContext))
        return GetInterface(static_cast<ICorvixScriptDllContext*>(this), object);
    if (iid == __uuidof(ICorvixScriptDllCtx2Internal))
        return GetInterface(static_cast<ICorvixScriptDllCtx2Internal*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixScriptDllCtx2::Callback(const wchar_t* function, BSTR* parameters, UINT count)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_page);
    return m_page->ExecuteCallback(function, parameters, count, m_frame.Get());
}

HRESULT CCorvixScriptDllCtx2::IsValid(HANDLE* breakEvent)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_page);
    return m_page->IsValid(breakEvent);
}

HRESULT CCorvixScriptDllCtx2::IsSameContext(IUnknown* other)
{
    return CompareThrough<ICorvixScriptDllCtx2Internal>(other, [this](ICorvixScriptDllCtx2Internal* internal) {
        return internal->MatchesContext(m_page.Get(), m_frame.Get());
    });
}

HRESULT CCorvixScriptDllCtx2::MatchesContext(CCorvixScriptDllCtx* page, BSTR frame)
{
    return page == m_page.Get() && SameFrame(frame, m_frame.Get()) ? S_OK : E_FAIL;
}

HRESULT CCorvixScriptDllCtxCB::CreateInstance(ComPtr<CCorvixScriptDllCtxCB>& place)
{
    place.Reset();
    place = new (std::nothrow) CCorvixScriptDllCtxCB();
    return place ? S_OK : E_OUTOFMEMORY;
}

HRESULT CCorvixScriptDllCtxCB::CreateInstance(ComPtr<CCorvixScriptDllCtxCB>& place, CCorvixScriptDllCtx* context,
                                              BSTR frame, int32_t callId)
{
    return ComBoundary([&] {
        RETURN_IF_FAILED(CreateInstance(place));
        place->Attach(context, frame, callId);
        return S_OK;
    });
}

void CCorvixScriptDllCtxCB::Attach(CCorvixScriptDllCtx* page, BSTR frame, int32_t callId)
{
    m_context = page;
    m_frame = BStr(frame);
    m_callId = callId;
}

HRESULT CCorvixScriptDllCtxCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(ICorvixScriptDllContext))
        return GetInterface(static_cast<ICorvixScriptDllContext*>(this), object);
    if (iid == __uuidof(ICorvixScriptDllCtxCBInternal))
        return GetInterface(static_cast<ICorvixScriptDllCtxCBInternal*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixScriptDllCtxCB::Callback(const wchar_t* function, BSTR* parameters, UINT count)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_context);
    return ComBoundary([&] {
        CString statement;
        RETURN_IF_FAILED(FormatCallbackStatement(statement, function, parameters, count, m_callId));
        return m_context->RunScriptOnTarget(statement, m_frame.Get());
    });
}

HRESULT CCorvixScriptDllCtxCB::AnswerFailure()
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_context);
    return ComBoundary([&] {
        return m_context->RunScriptOnTarget(FormatString(L"OnAsyncCallback(%d, null);", int(m_callId)), m_frame.Get());
    });
}

HRESULT CCorvixScriptDllCtxCB::IsValid(HANDLE* breakEvent)
{
    RETURN_HR_IF_NULL(E_UNEXPECTED, m_context);
    return m_context->IsValid(breakEvent);
}

HRESULT CCorvixScriptDllCtxCB::IsSameContext(IUnknown* other)
{
    return CompareThrough<ICorvixScriptDllCtxCBInternal>(other, [this](ICorvixScriptDllCtxCBInternal* internal) {
        return internal->MatchesContext(m_context.Get(), m_frame.Get(), m_callId);
    });
}

HRESULT CCorvixScriptDllCtxCB::MatchesContext(CCorvixScriptDllCtx* page, BSTR frame, int32_t callId)
{
    return page == m_context.Get() && SameFrame(frame, m_frame.Get()) && callId == m_callId ? S_OK : E_FAIL;
}
