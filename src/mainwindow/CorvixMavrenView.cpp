#include "mainwindow/CorvixMavrenView.h"

#include <new>

HRESULT CCorvixMavrenView::CreateInstance(ComPtr<CCorvixMavrenView>& place)
{
    place.Reset();
    CCorvixMavrenView* view = new (std::nothrow) CCorvixMavrenView();
    if (!view) return E_OUTOFMEMORY;
    place = view;
    return S_OK;
}
