// What the scenes' add and remove operations look up in the main window: items
// by id across every scene.
#include <windows.h>

#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"

bool CCorvixMavrenDlg::FindItemByGuid(ComPtr<CVideoItem>& item, const GUID& id) const
{
    item.Reset();
    // The walk takes nested scenes as scenes of their own, so groups need no search.
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        return !scene.FindItemByGuid(item, id, false);
    });
    return item;
}
