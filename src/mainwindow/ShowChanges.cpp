#include "mainwindow/ShowChanges.h"

#include <algorithm>

#include "scenes/VideoItem.h"
#include "scenes/VideoPlacementXML.h"

ShowChange ShowChange::OfItem(const CVideoItem& item)
{
    return {item.m_scene, item.GetSource(), false};
}

void ShowChanges::Add(const ShowChange& change, ULONGLONG now)
{
    if (!m_pending) m_firstPending = now;
    m_pending = true;
    m_untold = true;
    ++m_noted;
    if (change.wholeShow) m_wholeShow = true;
    if (change.scene) m_scenes.insert(change.scene);
    if (change.source) m_sources.insert(change.source);
}

bool ShowChanges::Touches(CVideoPlaceConfig& userScene) const
{
    if (m_wholeShow) return true;
    if (m_scenes.empty() && m_sources.empty()) return false;
    // Most scenes show no group: their own items answer, with no walk of a tree.
    if (m_scenes.count(&userScene)) return true;
    if (!m_sources.empty())
        for (const ComPtr<CVideoItem>& item : userScene.m_items)
            if (m_sources.count(item->GetSource())) return true;
    if (userScene.m_storedText && !userScene.m_storedTextShowsGroups) return false;
    bool touched = false;
    CVideoPlacementXML::WalkSceneTree({ComPtr<CVideoPlaceConfig>(&userScene)}, [&](CVideoPlaceConfig& scene) {
        if (touched) return;
        if (m_scenes.count(&scene)) {
            touched = true;
            return;
        }
        if (m_sources.empty()) return;
        for (const ComPtr<CVideoItem>& item : scene.m_items)
            if (m_sources.count(item->GetSource())) {
                touched = true;
                return;
            }
    });
    return touched;
}

void ShowChanges::ToldScenes()
{
    m_scenes.clear();
    m_sources.clear();
    m_wholeShow = false;
    m_untold = false;
}

void ShowChanges::Clear()
{
    ToldScenes();
    m_pending = false;
    m_dueAt = 0;
    m_slicingSince = 0;
}

bool ShowChanges::MaySlice(ULONGLONG now)
{
    if (!m_slicingSince) m_slicingSince = now;
    return now - m_slicingSince < kLongestWaitMs;
}

bool ShowChanges::MoveDue(ULONGLONG now, UINT& delay)
{
    // The moment never passes the longest wait, and once there it stays, even
    // when its timer is late: a timer set again on every change past that
    // moment would start its wait anew each time and never come.
    const ULONGLONG due = std::min(now + kSettleMs, m_firstPending + kLongestWaitMs);
    if (due == m_dueAt) return false;
    m_dueAt = due;
    delay = due > now ? UINT(due - now) : 0;
    return true;
}
