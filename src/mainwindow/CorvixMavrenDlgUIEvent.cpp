#include "mainwindow/CorvixMavrenDlgUIEvent.h"

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

CCorvixMavrenDlgUIEvent::CCorvixMavrenDlgUIEvent() : CUIEvent(L"dialog event") {}

CCorvixMavrenDlgUIEvent::~CCorvixMavrenDlgUIEvent() = default;

HRESULT CCorvixMavrenDlgUIEvent::CreateInstance(ComPtr<CCorvixMavrenDlgUIEvent>& place)
{
    return CreateInto(place);
}

HRESULT CCorvixMavrenDlgUIEvent::Execute()
{
    if (!m_owner) return E_UNEXPECTED;
    const HRESULT handled = m_owner->OnDlgUIEvent(this);
    if (m_kind != kOpenItemDialog) return handled;
    // The dialog may have put its own outcome in m_result.
    return m_result == E_FAIL ? S_OK : m_result;
}
