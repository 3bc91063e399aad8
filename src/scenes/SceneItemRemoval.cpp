// Removing single items from a scene: they go to the holding scene, where they
// live on for as long as someone holds them.
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/ConnectionSeams.h"
#include "sources/VideoSource.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

// Pages that follow the item hear that it left the scene.
void FireRemovedFromScene(CVideoItem& item, const GUID& sceneId)
{
    if (!item.HasEventHandlers(L"")) return;
    CString itemId, sceneText, escapedItem, escapedScene;
    FormatGuid(itemId, item.m_id);
    FormatGuid(sceneText, sceneId);
    if (FAILED(EscapeJsString(escapedItem, itemId)) || FAILED(EscapeJsString(escapedScene, sceneText))) return;
    item.FireEvent(FormatString(L"OnEvent('itemremovedfromscene', '%s', '%s');", escapedItem, escapedScene), L"");
}

} // namespace

void CVideoPlaceConfig::RemoveItem(CVideoItem* item)
{
    if (!item) return;
    const ComPtr<CVideoItem> held(item);
    const ComPtr<CVideoPlaceConfig> formerScene(item->m_scene);
    const ComPtr<CVideoSource> source(item->GetSource());
    // The media keeps its place for when it is shown again.
    const bool pause = source && item->IsInPrimaryView() && item->GetVisibleRef();
    if (pause) source->SaveSyncPosition();

    {
        // The composition thread walks the list: it changes under its lock.
        ScopedLockIf lock(GetSceneLock());
        m_items.remove_if([item](const ComPtr<CVideoItem>& entry) { return entry.Get() == item; });
        item->BindOwnerFromSource(GetHoldingScene());
    }
    if (pause && !source->IsVisibleInPrimaryView()) connection_seams::SyncPauseAll(*source);
    if (formerScene)
        for (CCorvixMavrenView* view : formerScene->ViewsShowingScene()) view->m_video.ForgetItem(item);

    item->Deactivate();
    item->BindOwnerFromSource(GetHoldingScene());
    if (m_owner) m_owner->m_scenes.RemoveNestedScenesOf(*item);
    if (item->GetSource()) connection_seams::ApplyVolume(*item->GetSource());
    NoteShowChanged();
    FireRemovedFromScene(*item, m_id);
}

void CVideoPlaceConfig::AnnounceItemRemoval(CVideoItem& item) const
{
    if (!m_owner) return;
    CString itemId, sourceId;
    FormatGuid(itemId, item.m_id);
    if (item.GetSource()) FormatGuid(sourceId, item.GetSource()->CVideoSourcePlace::m_id);
    m_owner->QueueItemUiEvent(&item);
    m_owner->m_appEvents.FireItemRemoved(FormatString(L"%s,srcid:%s", itemId, sourceId));
    m_owner->QueueItemUiEvent(nullptr);
}

void CVideoPlaceConfig::RemoveItemAndRefresh(CVideoItem* item)
{
    if (!item) return;
    const ComPtr<CVideoItem> held(item);
    const ComPtr<CVideoPlaceConfig> formerScene(item->m_scene);
    RemoveItem(item);
    if (formerScene)
        for (CCorvixMavrenView* view : formerScene->ViewsShowingScene()) view->m_video.RefreshSourcesListUnselected();
    // A shared source that waited for this item's device may start now.
    if (m_owner) m_owner->StartSourceGraph(nullptr);
}
