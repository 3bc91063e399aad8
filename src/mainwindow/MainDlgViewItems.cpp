// The item of a view by its id, and the view's highlighted item.
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/VideoItem.h"

bool FindItemInView(CCorvixMavrenView* view, const GUID& id, bool searchNested, ComPtr<CVideoItem>& item)
{
    item.Reset();
    return view && view->m_currentScene && view->m_currentScene->FindItemByGuid(item, id, searchNested);
}

HRESULT HighlightItemInView(CCorvixMavrenView* view, const GUID& id)
{
    if (!view) return E_POINTER;
    ComPtr<CVideoItem> item;
    FindItemInView(view, id, false, item);
    return view->m_video.SetHighlightedItem(item.Get());
}
