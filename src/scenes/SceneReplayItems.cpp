// Replay pictures and media in scenes follow whether the primary view shows them;
// a loaded scene's media start, or go back to where they were, as their sources say.
#include "platform/String.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"

void CVideoPlaceConfig::UpdateReplayItem(CVideoItem& item)
{
    CVideoSource* source = item.GetSource();
    if (!source || source->m_type != kSourceOutputVideo) return;
    CString state;
    // "-1": no output of that name; "-2": an output that is no replay.
    if (FAILED(item.PropertyCall(L"prop:ReplayActive", state, 1, 255)) || state.Left(1) == L"-") return;
    const wchar_t* wanted = source->IsVisibleInPrimaryView() ? L"1" : L"0";
    if (state != wanted) item.PropertySet(L"prop:ReplayActive", wanted, 255);
}

void CVideoPlaceConfig::PauseHiddenMedia(CVideoItem& item)
{
    CVideoSource* source = item.GetSource();
    if (!source) return;
    CVideoSync* group = source->m_syncGroup.Get();
    if (group && !source->IsInPrimaryView()) group->PauseAll();
    // A group's media pauses with it, at every depth.
    if (source->m_type != kSourceNestedScene || !source->m_nestedScene) return;
    CVideoPlaceConfig& nested = *source->m_nestedScene;
    for (const ComPtr<CVideoItem>& inner : CVideoItemList(nested.m_items)) nested.PauseHiddenMedia(*inner);
}

void CVideoPlaceConfig::FinishItemMedia(CVideoItem& item)
{
    CVideoSource* source = item.GetSource();
    if (CVideoSync* group = source ? source->m_syncGroup.Get() : nullptr) group->SetComplete(1000);
}

void CVideoPlaceConfig::RestoreItemSyncPosition(CVideoItem& item)
{
    CVideoSource* source = item.GetSource();
    if (!source) return;
    source->RestoreSyncPosition();
    if (source->m_type == kSourceNestedScene && source->m_nestedScene) source->m_nestedScene->RestoreAllSyncPositions();
}

void CVideoPlaceConfig::RestoreAllSyncPositions()
{
    for (const ComPtr<CVideoItem>& item : CVideoItemList(m_items)) RestoreItemSyncPosition(*item);
}

void CVideoPlaceConfig::ApplyStartOnLoad(CVideoItem& item)
{
    CVideoSource* source = item.GetSource();
    if (!source) return;
    CVideoSync* group = source->m_syncGroup.Get();
    const bool start = source->m_startOnLoad != 0;
    const bool visible = source->IsVisibleInPrimaryView();
    source->m_lastRunState = start ? 1 : 0;
    if (group && (!start || !visible) && group->IsAnyRunning()) group->PauseAll();
    if (!source->m_rememberPosition) {
        source->m_lastPosition = 0;
        if (group) group->Seek(0);
    }
    if (start && visible) {
        if (group && !group->IsAnyRunning()) group->RunAll();
        if (source->m_type == kSourceOutputVideo) item.PropertySet(L"prop:ReplayActive", L"1", 255);
    }
    if (source->m_type == kSourceNestedScene && source->m_nestedScene) source->m_nestedScene->ApplyStartOnLoadAll();
}

void CVideoPlaceConfig::ApplyStartOnLoadAll()
{
    for (const ComPtr<CVideoItem>& item : CVideoItemList(m_items)) ApplyStartOnLoad(*item);
}
