// A scene's engine objects made anew, and the item of a view by its id.
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/VideoItem.h"

HRESULT CCorvixMavrenDlg::ResetSceneObjects(CVideoPlaceConfig* scene)
{
    if (!scene) return E_POINTER;
    const CVideoItemList items = scene->m_items;  // held while they refresh
    for (const ComPtr<CVideoItem>& item : items)
        if (item && item->m_holdsSourceUse) item->UpdateRenderObject();
    scene->UpdateRenderObjects();
    return S_OK;
}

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
