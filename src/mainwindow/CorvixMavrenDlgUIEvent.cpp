#include "mainwindow/CorvixMavrenDlgUIEvent.h"

#include <new>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

CCorvixMavrenDlgUIEvent::CCorvixMavrenDlgUIEvent() : CUnknown(L"dialog event", nullptr) {}

CCorvixMavrenDlgUIEvent::~CCorvixMavrenDlgUIEvent() = default;

HRESULT CCorvixMavrenDlgUIEvent::CreateInstance(ComPtr<CCorvixMavrenDlgUIEvent>& place)
{
    place.Reset();
    ComPtr<CCorvixMavrenDlgUIEvent> event(new (std::nothrow) CCorvixMavrenDlgUIEvent());
    if (!event) return E_OUTOFMEMORY;
    event->m_done.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event->m_done) return HRESULT_FROM_WIN32(GetLastError());
    place = event;
    return S_OK;
}

void CCorvixMavrenDlgUIEvent::Execute()
{
    if (m_owner) m_result = m_owner->OnDlgUIEvent(this) == 0 && m_result == E_FAIL ? S_OK : m_result;
    SetEvent(m_done.Get());
}
