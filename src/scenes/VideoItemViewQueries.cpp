// Where items and sources are on screen: the views that show an item's scene,
// directly or through a group item, and the primary view (view 0) in particular.
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// The primary view's current scene with a reference; null without view or scene.
ComPtr<CVideoPlaceConfig> PrimaryViewScene(CCorvixMavrenDlg* owner)
{
    ComPtr<CCorvixMavrenView> view;
    if (!owner || !owner->GetViewByIndex(view.Put(), 0)) return nullptr;
    return view->m_currentScene;
}

} // namespace

bool CVideoItem::IsShownByScene(CVideoPlaceConfig& scene) const
{
    ComPtr<CVideoItem> group;
    return m_scene == &scene || scene.FindSceneSourceItem(group, this);
}

bool CVideoItem::InRegularScene() const { return m_scene && !m_scene->IsInternal(); }

CCorvixMavrenView* CVideoItem::FindPreviewView()
{
    CCorvixMavrenDlg* owner = GetOwnerWindow();
    if (!owner) return nullptr;
    for (const ComPtr<CCorvixMavrenView>& view : owner->m_views)
        if (view && view->m_shown && view->m_currentScene && IsShownByScene(*view->m_currentScene))
            return view.Get();
    return nullptr;
}

bool CVideoItem::IsInPrimaryView()
{
    const ComPtr<CVideoPlaceConfig> scene = PrimaryViewScene(GetOwnerWindow());
    return scene && IsShownByScene(*scene);
}

CVideoPlaceConfig* NestedSceneOf(const CVideoItem& item)
{
    const CVideoSource* source = item.GetSource();
    return source && source->m_type == kSourceNestedScene ? source->m_nestedScene.Get() : nullptr;
}

int CVideoSource::CountItemsInRegularScenes() const
{
    int count = 0;
    for (const CVideoItem* shown : m_itemList)
        if (shown->InRegularScene()) ++count;
    return count;
}

bool CVideoSource::IsInPrimaryView()
{
    for (CVideoItem* item : m_itemList)
        if (item->IsInPrimaryView()) return true;
    return false;
}

bool CVideoSource::IsVisibleInPrimaryView()
{
    const ComPtr<CVideoPlaceConfig> scene = PrimaryViewScene(m_owner);
    if (!scene) return false;
    for (CVideoItem* item : m_itemList) {
        if (!item->GetVisibleRef()) continue;
        if (item->m_scene == scene.Get()) return true;
        ComPtr<CVideoItem> group;
        if (scene->FindSceneSourceItem(group, item) && group->GetVisibleRef()) return true;
    }
    return false;
}
