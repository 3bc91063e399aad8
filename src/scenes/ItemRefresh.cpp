// The refresh steps that end the item's property sets: what has to be rebuilt
// for a change to show, and which scenes and views have to catch up.
#include <algorithm>
#include <vector>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/ItemPropertyRows.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace item_refresh {

HRESULT Transform(CVideoItem& item)
{
    const HRESULT hr = item.UpdateTransform();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, false);
    return hr;
}

HRESULT Look(CVideoItem& item)
{
    item.RefreshLook();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, item.m_source && item.m_source->m_ccPin);
    return S_OK;
}

namespace {
HRESULT PinnedRender(CVideoItem& item, int32_t pin)
{
    item.ApplyPinnedLook(&RefreshRenderObjectCallback);
    item.UpdateRenderObject();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, pin != 0);
    return S_OK;
}
} // namespace

HRESULT Key(CVideoItem& item) { return PinnedRender(item, item.m_source ? item.m_source->m_keyPin : 0); }
HRESULT Edge(CVideoItem& item) { return PinnedRender(item, item.m_source ? item.m_source->m_edgeEffectPin : 0); }
HRESULT Effects(CVideoItem& item) { return PinnedRender(item, item.m_source ? item.m_source->m_effectsPin : 0); }

HRESULT Render(CVideoItem& item)
{
    item.UpdateRenderObject();
    CCorvixMavrenDlg::RefreshScenesOfItem(&item, false);
    return S_OK;
}

HRESULT Views(CVideoItem& item)
{
    CCorvixMavrenDlg* owner = item.GetOwnerWindow();
    if (!owner) return S_OK;
    // Held: a list refresh may run script that changes the views.
    const std::vector<ComPtr<CCorvixMavrenView>> views(owner->m_views);
    for (const ComPtr<CCorvixMavrenView>& view : views)
        if (view && view->m_shown && view->m_currentScene && item.IsShownByScene(*view->m_currentScene))
            view->m_video.RefreshSourcesList(0);
    return S_OK;
}

} // namespace item_refresh
