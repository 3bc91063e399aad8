// A source's volume: the effective percentage, the level its graph plays at
// (with devices that several sources share kept audible by any visible one),
// and the playback sync group it belongs to.
#include <new>
#include <utility>

#include "core/StringHelpers.h"
#include "platform/HResult.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/KnownCaptureDevices.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/SourceAudio.h"
#include "sources/VideoSource.h"

namespace {

// The primary view's current scene (the first view's scene key); null without one.
const CVideoPlaceConfig* PrimaryScene(const CCorvixMavrenDlg* owner)
{
    if (!owner) return nullptr;
    const SceneKey& key = owner->FirstViewScene();
    if (key.IsKeyed()) {
        const auto keyed = owner->m_scenes.m_keyedScenes.find(key.id);
        return keyed != owner->m_scenes.m_keyedScenes.end() ? keyed->second.Get() : nullptr;
    }
    if (key.index < 0 || size_t(key.index) >= owner->m_scenes.m_scenes.size()) return nullptr;
    return std::next(owner->m_scenes.m_scenes.begin(), key.index)->Get();
}

bool ShowsPath(CVideoItem& item, const CString& path)
{
    const CVideoSource* source = item.GetSource();
    return source && item.GetVisibleRef() && source->m_item.CompareNoCase(path) == 0;
}

// The scene a visible group item shows, or null.
const CVideoPlaceConfig* VisibleGroupScene(CVideoItem& item)
{
    const CVideoSource* source = item.GetSource();
    if (!source || source->m_type != kSourceNestedScene || !item.GetVisibleRef()) return nullptr;
    return source->m_nestedScene.Get();
}

// A visible group item of the scene shows 'inner'.
bool VisibleGroupShows(const CVideoPlaceConfig& scene, const CVideoPlaceConfig* inner)
{
    for (const ComPtr<CVideoItem>& item : scene.m_items)
        if (item && item->m_scene == &scene && VisibleGroupScene(*item) == inner) return true;
    return false;
}

// Another visible item of the primary scene, or of a visible group in it (one
// level deep), shows a source of the same path.
bool PathShownInScene(const CVideoPlaceConfig& scene, const CString& path)
{
    for (const ComPtr<CVideoItem>& item : scene.m_items) {
        if (ShowsPath(*item, path)) return true;
        if (const CVideoPlaceConfig* group = VisibleGroupScene(*item))
            for (const ComPtr<CVideoItem>& inner : group->m_items)
                if (ShowsPath(*inner, path)) return true;
    }
    return false;
}

} // namespace

uint32_t CVideoSource::GetEffectiveVolume(bool shown) const
{
    if (m_mute || (!shown && !m_keepAudio)) return 0;
    int32_t entryPercent = 100;  // no current entry: the source's own volume
    GetCurrentEntryVolume(entryPercent);
    return uint32_t(int64_t(entryPercent) * m_volume / 100);
}

bool CVideoSource::IsShownInPrimaryView() const
{
    const CVideoPlaceConfig* scene = PrimaryScene(m_owner);
    if (!scene) return false;
    for (CVideoItem* item : m_itemList) {
        if (!item->GetVisibleRef()) continue;
        if (item->m_scene == scene || (item->m_scene && VisibleGroupShows(*scene, item->m_scene))) return true;
    }
    return false;
}

HRESULT CVideoSource::ApplyVolume()
{
    if (m_type == kSourceNestedScene && m_nestedScene)
        for (const ComPtr<CVideoItem>& item : CVideoItemList(m_nestedScene->m_items))
            if (CVideoSource* inner = item->GetSource()) inner->ApplyVolume();
    bool shown = IsShownInPrimaryView();
    const ComPtr<IGraphBuilderEngine> graph(GetRunningGraph());
    if (!graph) {
        // Movie and page content plays its own sound; devices are not shared there.
        if (m_flashControl || m_webBrowser || m_pageBrowser) return SetContentVolume(int32_t(GetEffectiveVolume(shown)));
        return S_FALSE;
    }
    if (!shown && *ClassifySourcePath(m_type, m_item)) {
        const CVideoPlaceConfig* scene = PrimaryScene(m_owner);
        shown = scene && PathShownInScene(*scene, m_item);
    }
    const LONG level = VolumeLevel(GetEffectiveVolume(shown));
    // A hardware dump's reader plays the device's sound back: the main window
    // silences it there while no scene of the first view shows the device.
    if (IGraphBuilderEngine* reader = GetDumpReaderGraph()) reader->SetIntParameter(BStr(L"target\\audio\\volume"), level);
    return graph->SetIntParameter(BStr(L"target\\audio\\volume"), level);
}

HRESULT CVideoSource::JoinSyncGroup(CVideoSync* group)
{
    ComPtr<CVideoSync> joined(group);
    if (!joined) {
        joined = ComPtr<CVideoSync>(new (std::nothrow) CVideoSync);
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, joined);
    }
    // The new group is held before the old one is let go: joining the group the
    // source is in keeps it there (and keeps the group alive).
    m_syncGroup.Join(joined.Get());
    return S_OK;
}

void CVideoSource::SetSourceGraph(IGraphBuilderEngine* graph)
{
    // The composition thread may be copying the graphs of the source's group.
    const ComPtr<CVideoSync> group = m_syncGroup.Hold();
    ComPtr<IGraphBuilderEngine> replaced;
    if (group) {
        replaced = group->ExchangeMemberGraph(m_sourceGraph, graph);
    } else {
        replaced = std::move(m_sourceGraph);
        m_sourceGraph = graph;
    }
}
