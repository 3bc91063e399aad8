// The connection point of a stand-in that raises one events interface: one sink
// at a time, with cookie 1. Advise and Unadvise are journalled and fail as
// scripted ("hr:Advise", "hr:Unadvise"). The object that derives from it answers
// IConnectionPointContainer in its own QueryInterface.
#pragma once

#include <ocidl.h>

#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"

class CStandinRecord;

class CStandinConnection : public IConnectionPointContainer, public IConnectionPoint {
public:
    // IConnectionPointContainer: the events interface only.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    // IConnectionPoint
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

protected:
    CStandinConnection(const IID& events, CStandinRecord& record) : m_events(events), m_journal(record) {}
    ~CStandinConnection() = default;
    // The advised sink, if any.
    ComPtr<IDispatch> Sink();

private:
    const IID m_events;
    CStandinRecord& m_journal;
    CriticalSection m_lock;
    ComPtr<IDispatch> m_sink;
};
