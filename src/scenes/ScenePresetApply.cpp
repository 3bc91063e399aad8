// Making a preset current. While the primary view shows the scene the change is
// animated on the render engine's reference clock: items that appear, disappear
// and move are scheduled to end together, and items with a show/hide effect play it.
// Media follows what the primary view shows: sources coming into it run, those
// leaving it pause, and each source's volume follows its items' visibility.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>
#include <strmif.h>

#include "core/RandomUnit.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"

namespace {

constexpr int64_t kUnitsPerMs = 10000;  // reference-clock units (100 ns) per millisecond

void StartEffect(CVideoItem& item, float startValue, float direction, int64_t startTime)
{
    item.BeginShowHideEffect(startValue, direction, startTime, 0);
}

// The item switches from its from state to its new values at 'start'.
void ScheduleSwitch(CVideoItem& item, int64_t start, uint32_t flags, int64_t now)
{
    item.m_transitionStart = start;
    item.m_transitionDuration = 0;
    item.m_transitionMode = kTransitionStep;
    item.m_transitionFlags = flags;
    item.AdvanceTransition(now);
}

// Before the switch: a source that the preset brings into the primary view
// refreshes and runs as its settings ask, and keeps its play position. Whether
// each source was visible there before is noted for after the switch.
std::vector<std::pair<ComPtr<CVideoItem>, bool>> PreparePresetMedia(const CVideoItemList& items, const GUID& id)
{
    std::vector<std::pair<ComPtr<CVideoItem>, bool>> before;
    for (const ComPtr<CVideoItem>& item : items) {
        CVideoSource* source = item->GetSource();
        if (!source) continue;
        const bool wasVisible = source->IsVisibleInPrimaryView();
        before.emplace_back(item, wasVisible);
        const bool shown = item->IsShownByPreset(id);
        if (shown) source->NotifyItemsReady();
        if (shown && !wasVisible && item->IsInPrimaryView()) {
            if (source->m_refreshOnSrcShow) {
                CString empty;
                item->PropertyCall(L"refresh", empty, 0, CCorvixMavrenDlg::kFullAccess);
            }
            CVideoSync* group = source->m_syncGroup.Get();
            if (group && (source->m_lastRunState == 1 || source->m_startOnSrcShow) && !group->IsAnyRunning())
                group->RunAll();
        }
        source->SaveSyncPosition();
    }
    return before;
}

// After the switch: a source that left the primary view pauses, and the page hears
// which item hid it last.
void PauseMediaLeavingPrimaryView(const std::vector<std::pair<ComPtr<CVideoItem>, bool>>& before)
{
    for (const auto& [item, wasVisible] : before) {
        CVideoSource* source = item->GetSource();
        if (!source || !wasVisible || !item->IsInPrimaryView() || source->IsVisibleInPrimaryView()) continue;
        if (CVideoSync* group = source->m_syncGroup.Get()) group->PauseAll();
        CString id;
        FormatGuid(id, item->m_id);
        if (CCorvixMavrenDlg* owner = item->GetOwnerWindow())
            owner->m_appEvents.FireAppOnEvent(L"videoitem:lastinsthideinprimaryview", id, nullptr);
    }
}

} // namespace

HRESULT CVideoPlaceConfig::ApplyPreset(const GUID& id)
{
    if (!IsEqualGUID(id, GUID_NULL) && !HasPreset(id)) return E_INVALIDARG;
    if (IsEqualGUID(id, m_presetId)) return S_FALSE;
    const CVideoItemList items = m_items;
    // Items the preset shows start their pending sources first.
    for (const ComPtr<CVideoItem>& item : items) item->ActivateForPreset(id);
    const auto before = PreparePresetMedia(items, id);
    bool visibilityChanged = false;
    {
        std::optional<ScopedLock> sceneLock;
        if (m_owner) sceneLock.emplace(m_owner->m_videoThread.m_sceneLock);
        ComPtr<IReferenceClock> clock;
        if (m_owner && m_owner->m_renderEngine) m_owner->m_renderEngine.As(clock);

        const bool animate = IsShownInPrimaryView();
        if (animate)
            for (const ComPtr<CVideoItem>& item : items) item->GetEffectivePresetValues(item->m_fromState);
        m_presetId = id;
        REFERENCE_TIME now = 0;
        if (animate && clock && SUCCEEDED(clock->GetTime(&now))) SchedulePresetAnimation(now ? now : 1);

        for (const ComPtr<CVideoItem>& item : items) {
            const bool look = item->AnimatesLook();
            const bool placement = item->AnimatesPlacement();
            if (look) item->RefreshLook();
            if (placement) item->UpdateTransform();
            if (item->m_visibleAn) {
                if (!look && !placement) item->UpdateRenderObject();
                if (CVideoSource* source = item->GetSource()) source->ApplyVolume();
                visibilityChanged = true;
            }
        }
        for (CCorvixMavrenView* view : ViewsShowingScene()) {
            if (visibilityChanged) view->m_video.RefreshSourcesListUnselected();
            view->m_props.UpdatePresetButtons();
        }
        NotifySceneChanged();
    }
    PauseMediaLeavingPrimaryView(before);
    return S_OK;
}

void CVideoPlaceConfig::SchedulePresetAnimation(int64_t now)
{
    const int64_t moveTime = int64_t(std::max(m_presetTransitionTime, 0)) * kUnitsPerMs;
    std::vector<CVideoItem*> appearing, disappearing, moving;
    for (const ComPtr<CVideoItem>& item : m_items) {
        const int32_t visible = item->GetVisibleRef();
        if (item->m_visibleAn && (visible != 0) != (item->m_fromState.m_visible != 0))
            (visible ? appearing : disappearing).push_back(item.Get());
        else if (visible && (item->AnimatesLook() || item->AnimatesPlacement()))
            moving.push_back(item.Get());
    }

    const auto hasEffect = [this](const CVideoItem& item) {
        return item.m_transitionTime > 0 && !item.m_transitionId.IsEmpty() && m_owner &&
               m_owner->HasTransitionEffect(item.m_transitionId);
    };
    int64_t longestEffect = 0;
    for (CVideoItem* item : appearing)
        if (hasEffect(*item)) longestEffect = std::max<int64_t>(longestEffect, item->m_transitionTime);
    // A show effect longer than the transition delays the moves so that all end together.
    const int64_t end = now + std::max(longestEffect * kUnitsPerMs, moveTime);
    const int64_t moveStart = end - moveTime;

    for (CVideoItem* item : appearing) {
        if (hasEffect(*item)) {
            StartEffect(*item, 0.0f, 1.0f, end - int64_t(item->m_transitionTime) * kUnitsPerMs);
            item->m_transitionFlags = 0;  // the new values hold while the effect plays
        } else {
            item->m_itemTransitionRunning = 0;
            ScheduleSwitch(*item, end, kTransitionPresetValues | kTransitionVisible, now);
        }
    }
    for (CVideoItem* item : disappearing) {
        if (hasEffect(*item)) {
            // The hide effect plays first, then the other values switch.
            StartEffect(*item, 1.0f, -1.0f, moveStart);
            ScheduleSwitch(*item, moveStart + int64_t(item->m_transitionTime) * kUnitsPerMs, kTransitionPresetValues, now);
        } else {
            item->m_itemTransitionRunning = 0;
            ScheduleSwitch(*item, moveStart, kTransitionPresetValues | kTransitionVisible, now);
        }
    }
    const std::string easing = ToUtf8(m_presetTransitionCurve);
    for (CVideoItem* item : moving) {
        item->m_itemTransitionRunning = 0;
        item->m_transitionStart = moveStart;
        item->m_transitionDuration = moveTime;
        item->m_transitionMode = kTransitionEase;
        item->m_transitionEasing = easing;
        item->m_transitionFlags = kTransitionPresetValues;
        item->AdvanceTransition(now);
    }

    if (!m_owner) return;
    auto& animating = m_owner->m_animatingItems;
    for (const std::vector<CVideoItem*>* list : {&appearing, &disappearing, &moving}) {
        for (CVideoItem* item : *list) {
            animating.remove_if([item](const ComPtr<CVideoItem>& entry) { return entry.Get() == item; });
            animating.emplace_back(item);
        }
    }
}
