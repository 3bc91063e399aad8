// The main window's table of preloaded device and scene-file sources: one shared
// engine object per device, started ahead of the sources that show it.
#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "interfaces/ElgatoCapture.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixPreloadedSourceId.h"
#include "platform/BStr.h"
#include "model/VideoSourcePlace.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"

HRESULT CCorvixMavrenDlg::PreloadSource(PreloadedSourceTable& table, const CVideoSourcePlace& settings, bool& pending)
{
    const wchar_t* kind = settings.GetSourceKind();
    CString id;
    MakeSourceObjectId(id, kind, settings.m_item);
    RETURN_HR_IF(E_INVALIDARG, id.IsEmpty() || table.count(id));

    ExtSourceEntry entry;
    entry.m_kind = kind;
    CCorvixPreloadedSourceId* name = new (std::nothrow) CCorvixPreloadedSourceId(id, this);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, name);
    entry.m_objects[ExtSourceEntry::kPreloadedId] = name->GetNonDelegatingUnknown();

    entry.m_instance = uint64_t(reinterpret_cast<UINT_PTR>(name));
    const HRESULT started = StartDeviceSource(id, entry, settings);
    // The id holds the device path, which callers of any level name.
    if (FAILED(started)) LogPrintf(L"PreloadSource: %s did not start (0x%08X)", EscapeControlChars(id), unsigned(started));
    entry.m_state = EntryStateAfterStart(started, entry.m_state);
    if (entry.m_state != 1) pending = true;
    table[id] = entry;
    return S_OK;
}

ExtSourceEntry* CCorvixMavrenDlg::FindOrPreloadSource(const CVideoSourcePlace& settings, bool& pending, HRESULT& result)
{
    result = S_OK;
    CString id;
    settings.MakeObjectId(id);
    auto found = m_preloadedSources.find(id);
    if (found == m_preloadedSources.end()) {
        result = PreloadSource(m_preloadedSources, settings, pending);
        if (FAILED(result)) return nullptr;
        found = m_preloadedSources.find(id);
        if (found == m_preloadedSources.end()) {
            result = S_FALSE;
            return nullptr;
        }
    }
    return &found->second;
}

int CCorvixMavrenDlg::EnableSharedCameras(const std::set<CString>& ids)
{
    ScopedLock lock(m_preloadedSourceLock);
    for (auto& [key, entry] : m_preloadedSources) {
        ComPtr<IGraphNodeParameters> grab;
        if (entry.m_objects[ExtSourceEntry::kGrabEffect].As(grab) != S_OK) continue;
        grab->SetIntParameter(BStr(L"enable"), ids.count(entry.m_objectId) ? 1 : 0);
    }
    return 0;
}

// ---- What the preloaded sources' graphs and connections report (1033, 1035) ----

namespace {

constexpr LONG kComplete = 1, kUserAbort = 2, kErrorAbort = 3, kVideoSizeChanged = 10, kDeviceLost = 31;
constexpr LONG kRestartWanted = 0x103, kTimestampFix = 0x8001, kVendorNotice = 0x8FD9;
// First parameters of kVendorNotice.
constexpr LONG_PTR kVendorDelayChanged = 110, kVendorFormatChanged = 305;
// Where the capture card's settings record keeps its output format word.
constexpr size_t kFormatWordOffset = 520;

IGraphBuilderEngine* EntryGraph(const ExtSourceEntry& entry, ExtSourceEntry::ObjectRole role)
{
    return static_cast<IGraphBuilderEngine*>(entry.m_objects[role].Get());
}

// The capture card's current format word into the device's camera record, for
// this run only; nothing when the card does not report it.
void StoreDeviceFormatWord(const ExtSourceEntry& entry, IGraphBuilderEngine* capture, CVideoPlaceGlobal& global)
{
    const ComPtr<IElgatoDeviceSettings> store = QueryGraphNode<IElgatoDeviceSettings>(capture, L"Live:VideoSource");
    const auto record = global.m_cameras.find(entry.m_objectId);
    BYTE block[kElgatoSettingsRecordSize]{};
    if (!store || record == global.m_cameras.end() || FAILED(store->GetSettings(block))) return;
    memcpy(&record->second.m_runtimeValue, block + kFormatWordOffset, sizeof(int32_t));
}

// Every item of every scene whose source has a kind, with its source's object id.
template <class Visit>
void ForEachPreloadableItem(const CVideoPlacementXML& scenes, Visit visit)
{
    scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item ? item->GetSource() : nullptr;
            if (!source || !*source->GetSourceKind()) continue;
            CString id;
            source->MakeObjectId(id);
            visit(scene, *item, *source, id);
        }
        return true;
    });
}

// The capture card changed its delay: the pages hear the path of the first item
// that shows the device, once for every such event.
void TellDelayChanged(const CVideoPlacementXML& scenes, CAppEventQueue& pages, const ExtSourceEntry& entry)
{
    CString path;
    ForEachPreloadableItem(scenes, [&](CVideoPlaceConfig&, CVideoItem&, CVideoSource& source, const CString& id) {
        if (path.IsEmpty() && id == entry.m_objectId) path = source.m_item;
    });
    if (!path.IsEmpty()) pages.FireAppOnEvent(L"global:elgato_delay_changed", path, nullptr);
}

} // namespace

ExtSourceEntry* CCorvixMavrenDlg::FindPreloadedByEventKey(WPARAM key)
{
    for (auto& [id, entry] : m_preloadedSources)
        if (entry.m_instance == uint64_t(key)) return &entry;
    return nullptr;
}

int CCorvixMavrenDlg::SyncSourceStates()
{
    ScopedLock lock(m_preloadedSourceLock);
    std::vector<ComPtr<CVideoPlaceConfig>> changed;
    std::set<CVideoSource*> reloaded;
    ForEachPreloadableItem(m_scenes, [&](CVideoPlaceConfig&, CVideoItem&, CVideoSource& source, const CString& id) {
        const auto found = m_preloadedSources.find(id);
        if (source.m_objectState == 0 || found == m_preloadedSources.end() || reloaded.count(&source)) return;
        const ExtSourceEntry& entry = found->second;
        if (source.m_objectState == entry.ExpectedActiveState()) return;
        if (entry.m_state == 1 && entry.m_kind == L"extsrc") source.m_nativeSize = entry.m_nativeSize;
        source.ReloadItems();
        reloaded.insert(&source);
        for (CVideoItem* shown : source.m_itemList)
            if (shown->m_scene && std::find_if(changed.begin(), changed.end(), [&](const ComPtr<CVideoPlaceConfig>& held) {
                                      return held.Get() == shown->m_scene;
                                  }) == changed.end())
                changed.emplace_back(shown->m_scene);
    });
    for (const ComPtr<CVideoPlaceConfig>& scene : changed) scene->NotifySceneChanged();
    return 0;
}

int CCorvixMavrenDlg::SilenceHiddenPreloadedSources()
{
    ScopedLock lock(m_preloadedSourceLock);
    std::set<CString> hidden;
    for (const auto& [id, entry] : m_preloadedSources) hidden.insert(id);
    const auto shown = [&hidden](const CVideoPlaceConfig* scene) {
        if (!scene) return;
        for (const ComPtr<CVideoItem>& item : scene->m_items) {
            CVideoSource* source = item ? item->GetSource() : nullptr;
            if (!source) continue;
            CString id;
            source->MakeObjectId(id);
            hidden.erase(id);
        }
    };
    CVideoPlaceConfig* first = m_views.empty() || !m_views[0] ? nullptr : m_views[0]->m_currentScene.Get();
    shown(first);
    // A nested scene shown directly gives its items too; deeper ones do not.
    if (first)
        for (const ComPtr<CVideoItem>& item : first->m_items)
            if (CVideoSource* source = item ? item->GetSource() : nullptr)
                if (source->m_type == kSourceNestedScene) shown(source->m_nestedScene.Get());
    for (const CString& id : hidden) {
        const ExtSourceEntry& entry = m_preloadedSources[id];
        IGraphBuilderEngine* reader = EntryGraph(entry, ExtSourceEntry::kReaderGraph);
        IGraphBuilderEngine* graph = reader ? reader : EntryGraph(entry, ExtSourceEntry::kCaptureGraph);
        if (graph) graph->SetIntParameter(BStr(L"target\\audio\\volume"), -10000);
    }
    return 0;
}

LRESULT CCorvixMavrenDlg::OnPreloadedGraphEvent(WPARAM key, LPARAM)
{
    ScopedLock lock(m_preloadedSourceLock);
    ExtSourceEntry* entry = FindPreloadedByEventKey(key);
    if (!entry) return 0;
    IGraphBuilderEngine* capture = EntryGraph(*entry, ExtSourceEntry::kCaptureGraph);
    bool ended = false, restartWanted = false, graphRestart = false;
    DrainGraphEvents(capture, [&](LONG code, LONG_PTR first, LONG_PTR) {
        switch (code) {
        case kComplete: entry->m_statusText = FormatString(L"complete:%d", int(first)); ended = true; break;
        case kUserAbort: entry->m_statusText = L"userabort"; ended = true; break;
        case kErrorAbort: entry->m_statusText = FormatString(L"errorabort:%d", int(first)); ended = true; break;
        case kDeviceLost: entry->m_statusText = L"devicelost"; ended = true; break;
        case kRestartWanted: restartWanted = true; break;
        case kTimestampFix:
            LogPrintf(L"checkTS fix");
            graphRestart = true;
            break;
        case kVendorNotice:
            if (first == kVendorDelayChanged) TellDelayChanged(m_scenes, m_appEvents, *entry);
            if (first == kVendorFormatChanged) {
                StoreDeviceFormatWord(*entry, capture, m_scenes.m_global);
                LONG interleaved = 0;
                if (FAILED(capture->GetIntParameter(BStr(L"source\\interleaved"), &interleaved)) || !(interleaved & 5)) {
                    entry->m_statusText = L"Elgato::VIDEO_CAPTURE_FILTER_NOTIFICATION_CAPTURE_OUTPUT_FORMAT_CHANGED";
                    ended = true;
                } else {
                    graphRestart = true;
                }
            }
            break;
        default: break;
        }
    });
    if (ended || restartWanted) {
        SetGraphState(capture, L"stopped");
        const auto record = m_scenes.m_global.m_cameras.find(entry->m_objectId);
        if (record != m_scenes.m_global.m_cameras.end()) CVideoSource::CaptureDeviceSettings(*entry, record->second);
        CVideoSource::UpdateHwEncoderPin(*entry);
        entry->ReleaseForRestart();
        entry->m_state = ended ? 0 : 3;
        entry->m_slow = false;
        m_preloadPending = true;
        SyncSourceStates();
        DropThirdGraphEvents(key);
        return 0;
    }
    IGraphBuilderEngine* reader = EntryGraph(*entry, ExtSourceEntry::kReaderGraph);
    if (graphRestart) {
        SetGraphState(capture, L"stopped");
        SetGraphState(capture, L"running");
        SetGraphState(reader, L"stopped");
        SetGraphState(reader, L"running");
    }
    bool readerEnded = false, sizeChanged = false;
    DrainGraphEvents(reader, [&](LONG code, LONG_PTR, LONG_PTR) {
        readerEnded = readerEnded || (code >= kComplete && code <= kErrorAbort) || code == kDeviceLost;
        sizeChanged = sizeChanged || code == kVideoSizeChanged;
    });
    if (readerEnded) {
        SetGraphState(reader, L"stopped");
        entry->m_objects[ExtSourceEntry::kReaderGraph].Reset();
        entry->m_state = 0;
        m_preloadPending = true;
        SyncSourceStates();
    } else if (sizeChanged) {
        SetGraphState(reader, L"stopped");
        reader->Rebuild(nullptr);
        SetGraphState(reader, L"running");
    }
    DropThirdGraphEvents(key);
    return 0;
}

void CCorvixMavrenDlg::DropThirdGraphEvents(WPARAM key)
{
    // Looked up again: the source reloads before this may have rebuilt the table.
    const ExtSourceEntry* entry = FindPreloadedByEventKey(key);
    if (!entry) return;
    IGraphBuilderEngine* third = EntryGraph(*entry, ExtSourceEntry::kFailedGraph);
    if (third != EntryGraph(*entry, ExtSourceEntry::kCaptureGraph)) DrainGraphEvents(third, [](LONG, LONG_PTR, LONG_PTR) {});
}

LRESULT CCorvixMavrenDlg::OnExternalSourceEvent(WPARAM key, LPARAM code)
{
    ScopedLock lock(m_preloadedSourceLock);
    ExtSourceEntry* entry = FindPreloadedByEventKey(key);
    if (!entry || !entry->m_objects[ExtSourceEntry::kEngineObject]) return 0;
    const bool external = entry->m_kind == L"extsrc";
    if (code >= 0 && code <= 2) {
        if (!external) return 0;
        entry->m_state = uint8_t(code);
        const auto& apps = entry->m_description.m_apps;
        if (code == 0 && !apps.empty() && !apps.front().m_imageName.IsEmpty())
            entry->m_state = IsProcessWithImageRunning(apps.front().m_imageName) ? 0 : 3;
        entry->m_externalState = entry->m_state;
        SyncSourceStates();
        return 0;
    }
    if (code != 3) return 0;
    if (external) {
        ComPtr<IRenderEngineObject> connection;
        LONG cx = 0, cy = 0;
        if (FAILED(entry->m_objects[ExtSourceEntry::kEngineObject].As(connection)) ||
            FAILED(connection->GetSizeParameter(BStr(L"NativeSize"), &cx, &cy)))
            return 0;
        entry->m_nativeSize = SIZE{cx, cy};
    } else {
        IGraphBuilderEngine* reader = EntryGraph(*entry, ExtSourceEntry::kReaderGraph);
        IGraphBuilderEngine* graph = reader ? reader : EntryGraph(*entry, ExtSourceEntry::kCaptureGraph);
        if (graph) graph->SetIntParameter(BStr(L"target\\video\\update"), 1);
    }
    const CString entryId = entry->m_objectId;
    const SIZE nativeSize = entry->m_nativeSize;
    ScopedLock sceneLock(m_videoThread.m_sceneLock);
    std::vector<ComPtr<CVideoPlaceConfig>> changed;
    const bool subscribed = HasEventSubscribers(L"");
    ForEachPreloadableItem(m_scenes, [&](CVideoPlaceConfig& scene, CVideoItem& item, CVideoSource& source,
                                         const CString& id) {
        if (id != entryId) return;
        if (external) source.m_nativeSize = nativeSize;
        if (subscribed) {
            CString itemId, escaped;
            item.PropertyCall(L"prop:id", itemId, 1, kFullAccess);
            if (SUCCEEDED(EscapeJsString(escaped, itemId)))
                m_appEventHandlers.FireEvent(FormatString(L"AppOnSourceSizeChanged('%s');", escaped), L"");
        }
        source.BuildOrientationObject();
        item.UpdateTransform();
        if (std::find_if(changed.begin(), changed.end(),
                         [&](const ComPtr<CVideoPlaceConfig>& held) { return held.Get() == &scene; }) == changed.end())
            changed.emplace_back(&scene);
    });
    for (const ComPtr<CVideoPlaceConfig>& scene : changed) scene->NotifySceneChanged();
    return 0;
}

bool CCorvixMavrenDlg::IsSourceAttachedToDialog(const CVideoSource& source) const
{
    const auto attached = [&source](const CVideoPlaceConfig* scene) {
        if (!scene) return false;
        for (const ComPtr<CVideoItem>& item : scene->m_items) {
            const CVideoSource* shown = item ? item->GetSource() : nullptr;
            if (shown && shown->m_type == source.m_type && shown->m_item == source.m_item && item->m_updateLock > 0)
                return true;
        }
        return false;
    };
    bool found = false;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        found = attached(&scene);
        return !found;
    });
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        found = found || (view && attached(view->m_currentScene.Get()));
    return found;
}

int CCorvixMavrenDlg::StartSourceGraph(CVideoSource* source)
{
    // Whatever changed the scenes, the shared sources follow them: a device no
    // item shows any more lets go, one that waits is tried again.
    if (!source) SyncPreloadedSources();
    return 0;
}

int CCorvixMavrenDlg::SyncPreloadedSources(int rebuild)
{
    PreloadedSourceTable released;  // let go after the lock
    ScopedLock lock(m_preloadedSourceLock);
    PreloadedSourceTable next;
    std::map<CString, CVideoPlaceGlobalCam> cameras;
    std::map<CString, CVideoPlaceGlobalCam>& remembered = m_scenes.m_global.m_cameras;
    const bool keepCameras = m_pages.rememberCameras != 0;
    auto& lookup = keepCameras ? cameras : remembered;
    auto& copy = keepCameras ? remembered : cameras;
    bool changed = false, pending = false;
    ForEachPreloadableItem(m_scenes, [&](CVideoPlaceConfig&, CVideoItem&, CVideoSource& source, const CString& id) {
        const bool device = CString(source.GetSourceKind()) == L"moniker";
        if (device) {
            if (!lookup.count(id)) lookup[id].m_id = id;
            if (!copy.count(id)) copy[id] = lookup[id];
        }
        if (next.count(id)) return;
        const auto found = m_preloadedSources.find(id);
        // A running device asked to rebuild takes its new documents in place; one
        // that fails is dropped and preloaded anew.
        if (found != m_preloadedSources.end() && found->second.m_state == 1 &&
            (!(rebuild && device) || SUCCEEDED(RebuildDeviceGraphs(found->second, source)))) {
            next[id] = found->second;
            return;
        }
        if (found == m_preloadedSources.end() || found->second.m_state == 1) {
            // A running device whose rebuild failed lets go of its graphs before
            // it is opened again: many cameras open only once.
            if (found != m_preloadedSources.end()) m_preloadedSources.erase(found);
            PreloadSource(next, source, pending);
            changed = true;
            return;
        }
        ExtSourceEntry entry = found->second;
        // An item that an HTML dialog works on keeps its device as it is until the
        // dialog lets go; the entry stays and is retried then.
        if (IsSourceAttachedToDialog(source)) {
            pending = true;
            next[id] = entry;
            return;
        }
        entry.m_state = EntryStateAfterStart(StartDeviceSource(id, entry, source), entry.m_state);
        pending = pending || entry.m_state != 1;
        changed = true;
        next[id] = entry;
    });
    for (auto& [id, entry] : m_preloadedSources)
        if (!next.count(id)) CVideoSource::UpdateHwEncoderPin(entry);
    released.merge(m_preloadedSources);
    m_preloadedSources.swap(next);
    m_preloadPending = pending;
    if (!keepCameras) remembered = cameras;
    SilenceHiddenPreloadedSources();
    if (changed) SyncSourceStates();
    return 0;
}
