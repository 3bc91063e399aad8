#include "standins/StandinConnection.h"

#include <olectl.h>

#include "platform/HResult.h"
#include "standins/StandinRecord.h"

STDMETHODIMP CStandinConnection::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    RETURN_HR_IF_NULL(E_POINTER, point);
    *point = nullptr;
    RETURN_HR_IF(CONNECT_E_NOCONNECTION, iid != m_events);
    *point = this;
    static_cast<IConnectionPoint*>(this)->AddRef();
    return S_OK;
}

STDMETHODIMP CStandinConnection::GetConnectionInterface(IID* iid)
{
    RETURN_HR_IF_NULL(E_POINTER, iid);
    *iid = m_events;
    return S_OK;
}

STDMETHODIMP CStandinConnection::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    RETURN_HR_IF_NULL(E_POINTER, container);
    *container = this;
    static_cast<IConnectionPointContainer*>(this)->AddRef();
    return S_OK;
}

STDMETHODIMP CStandinConnection::Advise(IUnknown* sink, DWORD* cookie)
{
    m_journal.Journal(L"Advise()");
    RETURN_HR_IF(E_POINTER, !sink || !cookie);
    RETURN_IF_FAILED(m_journal.InjectedFailure(L"Advise"));
    ScopedLock hold(m_lock);
    RETURN_HR_IF(CONNECT_E_ADVISELIMIT, m_sink);
    RETURN_IF_FAILED(sink->QueryInterface(m_events, m_sink.PutVoid()));
    *cookie = 1;
    return S_OK;
}

STDMETHODIMP CStandinConnection::Unadvise(DWORD cookie)
{
    m_journal.JournalFormat(L"Unadvise(%u)", unsigned(cookie));
    RETURN_IF_FAILED(m_journal.InjectedFailure(L"Unadvise"));
    ScopedLock hold(m_lock);
    RETURN_HR_IF(CONNECT_E_NOCONNECTION, cookie != 1 || !m_sink);
    m_sink.Reset();
    return S_OK;
}

ComPtr<IDispatch> CStandinConnection::Sink()
{
    ScopedLock hold(m_lock);
    return m_sink;
}
