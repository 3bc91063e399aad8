// Items by id across every scene: what the scenes' add and remove operations,
// the pages and automation clients look up in the main window.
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

bool CCorvixMavrenDlg::FindItemByGuidText(ComPtr<CVideoItem>& item, const wchar_t* text) const
{
    item.Reset();
    GUID id{};
    if (!text || FAILED(IIDFromString(text, &id))) return false;
    return FindItemByGuid(item, id);
}
