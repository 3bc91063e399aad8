#include "mainwindow/CorvixGameSourceControlCB.h"

#include <new>

#include "mainwindow/CorvixMavrenDlg.h"

namespace {

HRESULT FireGameEvent(CallbackOwner<CCorvixMavrenDlg>& link, const wchar_t* name)
{
    link.With([name](CCorvixMavrenDlg& owner) {
        CCorvixMavrenDlg* window = &owner;  // reached on its own thread, where it is whole
        owner.RunOnOwnerThread([window, name] { return window->m_appEvents.FireAppOnEvent(name, L"", L""); });
    });
    return S_OK;
}

} // namespace

STDMETHODIMP CCorvixGameSourceControlCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == __uuidof(ICorvixGameSourceControlCB))
        return GetInterface(static_cast<ICorvixGameSourceControlCB*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixGameSourceControlCB::CreateInstance(ComPtr<CCorvixGameSourceControlCB>& place)
{
    place.Reset();
    place = new (std::nothrow) CCorvixGameSourceControlCB();
    return place ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CCorvixGameSourceControlCB::OnGameConnect() { return FireGameEvent(m_owner, L"OnGameConnect"); }

STDMETHODIMP CCorvixGameSourceControlCB::OnGameDisconnect() { return FireGameEvent(m_owner, L"OnGameDisconnect"); }
