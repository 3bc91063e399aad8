#include "mainwindow/CorvixMavrenView.h"

#include <new>

#include "scenes/VideoItem.h"
#include "views/VideoDlg.h"

CCorvixMavrenView::CCorvixMavrenView() : CUnknown(L"view", nullptr), m_workspace(new (std::nothrow) CVideoDlg(nullptr)) {}

CCorvixMavrenView::~CCorvixMavrenView() = default;

HRESULT CCorvixMavrenView::CreateInstance(ComPtr<CCorvixMavrenView>& place)
{
    place.Reset();
    CCorvixMavrenView* view = new (std::nothrow) CCorvixMavrenView();
    if (!view) return E_OUTOFMEMORY;
    if (!view->m_workspace) {
        delete view;
        return E_OUTOFMEMORY;
    }
    place = view;
    return S_OK;
}
