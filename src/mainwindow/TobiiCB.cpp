#include "mainwindow/TobiiCB.h"

#include <new>

namespace {

bool Present(BSTR* parameters, UINT index) { return parameters && parameters[index]; }

// Exactly one argument, and it is there.
bool SinglePresent(BSTR* parameters, UINT count) { return count == 1 && Present(parameters, 0); }

} // namespace

CTobiiCB::CTobiiCB() : CUnknown(L"eye-tracker callback", nullptr), m_validEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

HRESULT CTobiiCB::CreateInstance(ComPtr<CTobiiCB>& place)
{
    place.Reset();
    place = new (std::nothrow) CTobiiCB();
    return place ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CTobiiCB::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == __uuidof(ICorvixScriptDllContext))
        return GetInterface(static_cast<ICorvixScriptDllContext*>(this), object);
    if (iid == __uuidof(ICorvixScriptDllTobiiCBInternal))
        return GetInterface(static_cast<ICorvixScriptDllTobiiCBInternal*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CTobiiCB::Callback(const wchar_t* function, BSTR* parameters, UINT count)
{
    if (!function) return S_OK;
    struct Event {
        const wchar_t* name;
        void (*store)(CTobiiCB& tobii, BSTR* parameters, UINT count);
    };
    static const Event kEvents[] = {
        {L"TobiiGazePointEvent",
         [](CTobiiCB& tobii, BSTR* parameters, UINT count) {
             if (count < 3 || !Present(parameters, 1) || !Present(parameters, 2)) return;
             ScopedLock lock(tobii.m_lock);
             tobii.m_gazeX = int32_t(wcstol(parameters[1], nullptr, 10));
             tobii.m_gazeY = int32_t(wcstol(parameters[2], nullptr, 10));
             tobii.m_gazeUpdated = 1;
         }},
        {L"TobiiRegisterEvents",
         [](CTobiiCB& tobii, BSTR* parameters, UINT count) {
             if (!SinglePresent(parameters, count)) return;
             ScopedLock lock(tobii.m_lock);
             tobii.m_registration.Attach(SysAllocStringLen(parameters[0], SysStringLen(parameters[0])));
         }},
        {L"TobiiDeviceStateEvent",
         [](CTobiiCB& tobii, BSTR* parameters, UINT count) {
             if (!SinglePresent(parameters, count)) return;
             ScopedLock lock(tobii.m_lock);
             tobii.m_deviceState = parameters[0];
             tobii.m_deviceStateUpdated = 1;
         }},
    };
    for (const Event& event : kEvents)
        if (wcscmp(function, event.name) == 0) event.store(*this, parameters, count);
    return S_OK;
}

STDMETHODIMP CTobiiCB::IsValid(HANDLE* breakEvent)
{
    if (breakEvent) *breakEvent = m_validEvent.Get();
    return S_OK;
}

STDMETHODIMP CTobiiCB::IsSameContext(IUnknown* other)
{
    if (!other) return E_POINTER;
    ComPtr<ICorvixScriptDllTobiiCBInternal> internal;
    if (FAILED(other->QueryInterface(__uuidof(ICorvixScriptDllTobiiCBInternal), internal.PutVoid())) || !internal)
        return E_FAIL;
    return internal->MatchesContext(static_cast<ICorvixScriptDllContext*>(this));
}

STDMETHODIMP CTobiiCB::MatchesContext(IUnknown* context)
{
    return context == static_cast<ICorvixScriptDllContext*>(this) ? S_OK : E_FAIL;
}

int32_t CTobiiCB::GetDeviceState(CString& state)
{
    ScopedLock lock(m_lock);
    state = m_deviceState;
    return m_deviceStateUpdated;
}

void CTobiiCB::Reset()
{
    ScopedLock lock(m_lock);
    m_gazeUpdated = 0;
    m_deviceStateUpdated = 0;
    m_registration.Reset();
}

CString CTobiiCB::GetRegistration()
{
    ScopedLock lock(m_lock);
    return m_registration.ToString();
}
