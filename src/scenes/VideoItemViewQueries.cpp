// Where items and sources are on screen: the views that show an item's scene,
// directly or through a group item, and the primary view (view 0) in particular.
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

namespace {

// The item of 'scene' whose group source shows the scene 'item' lives in; null
// when 'item' lives in 'scene' itself or no group of 'scene' shows its scene.
CVideoItem* FindGroupItemShowing(CVideoPlaceConfig& scene, const CVideoItem& item)
{
    if (!item.m_scene || item.m_scene == &scene) return nullptr;
    for (const ComPtr<CVideoItem>& candidate : scene.m_items) {
        const CVideoSource* source = candidate->GetSource();
        if (source && source->m_type == kSourceNestedScene && source->m_nestedScene.Get() == item.m_scene)
            return candidate.Get();
    }
    return nullptr;
}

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
    return m_scene == &scene || FindGroupItemShowing(scene, *this);
}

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
        CVideoItem* group = FindGroupItemShowing(*scene, *item);
        if (group && group->GetVisibleRef()) return true;
    }
    return false;
}
