// The source's commands: "reconnect" after a device graph restarted,
// "noreconnect" for the device settings alone, and "refresh", the full rebuild.
#include <optional>

#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/KnownDeviceChecks.h"
#include "sources/SourcePropertyRows.h"
#include "sources/SourceSettingSeams.h"

namespace {

bool IsDevice(const CVideoSource& source) { return wcscmp(source.GetSourceKind(), L"moniker") == 0; }

void ApplyDeviceControls(CVideoSource& source)
{
    source_settings::ApplyTriDefSmartCam(source);
    source_settings::ApplyLiveSourceExt(source);
}

// The preloaded object of the device, when the main window keeps one; the
// callback runs under the preload lock.
template <class Visit> void WithPreloadedEntry(CVideoSource& source, Visit&& visit)
{
    CCorvixMavrenDlg* owner = source.m_owner;
    if (!owner) return;
    CString objectId;
    source.MakeObjectId(objectId);
    ScopedLock lock(owner->m_preloadedSourceLock);
    const auto found = owner->m_preloadedSources.find(objectId);
    if (found != owner->m_preloadedSources.end()) visit(*owner, found->second);
}

// Items of other sources on the same device or external source follow the
// restarted graph in every shown view.
void UpdateViewsOnSameDevice(CVideoSource& source)
{
    if (!source.m_owner) return;
    CString path = source.m_item;
    path.MakeLower();
    for (const ComPtr<CCorvixMavrenView>& view : source.m_owner->m_views) {
        if (!view || !view->m_shown || !view->m_currentScene) continue;
        bool updated = false, ownItemThere = false;
        for (const ComPtr<CVideoItem>& item : view->m_currentScene->m_items) {
            if (!item->m_source) continue;
            if (item->m_source.Get() == &source) ownItemThere = true;
            CString other = item->m_source->m_item;
            other.MakeLower();
            if (other == path) {
                item->UpdateTransform();
                updated = true;
            }
        }
        if (updated && !ownItemThere) view->RebuildWorkspaceObjects();
    }
}

constexpr uint8_t kEntryNoSignal = 2, kEntryDropped = 4;

// Any state but running has the main window start the entry again; a device
// that was slow to start once is tried again all the same.
void MarkForNewStart(ExtSourceEntry& entry, uint8_t state)
{
    entry.m_state = state;
    entry.m_slow = false;
}

// The main window starts the shared sources marked for a new start, once the
// preload lock is let go (starting changes the table).
void StartMarkedSources(CCorvixMavrenDlg* owner, bool external)
{
    if (!owner) return;
    owner->m_preloadPending = true;
    if (external) owner->StartExternalSource();
    owner->StartSourceGraph(nullptr);
}

HRESULT Reconnect(CVideoSource& source)
{
    if (IsDevice(source)) {
        source_settings::ConfigureCaptureAudioPins(source);
        bool marked = false;
        WithPreloadedEntry(source, [&](CCorvixMavrenDlg&, ExtSourceEntry& entry) {
            // A device captured in its own process reads its picture back under a
            // transfer name: the reader is made anew by the restart. A plain
            // device keeps its graph and only has its crossbar routed again.
            entry.m_objects[ExtSourceEntry::kReaderGraph].Reset();
            if (entry.m_dumpText.IsEmpty()) {
                ApplyAverMediaCrossbarFix(CVideoSource::DeviceEntryGraph(entry).Get());
                return;
            }
            MarkForNewStart(entry, kEntryNoSignal);
            marked = true;
        });
        if (marked) {
            StartMarkedSources(source.m_owner, false);
            // Its volume, mute, effects and state go to the reader the restart made.
            source.TakeEntryGraphs();
        }
    }
    source_settings::ApplyStreamDelay(source);
    source_settings::ApplyAudioDelay(source);
    source_settings::ApplyAudioGain(source);
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList)) item->UpdateTransform();
    if (*source.GetSourceKind()) UpdateViewsOnSameDevice(source);
    ApplyDeviceControls(source);
    if (source.m_owner) source.m_owner->RefreshScenesOfSource(source);
    source_settings::SaveDeviceFormatAndSettings(source);
    connection_seams::ApplyVolume(source);
    source_settings::ApplyDeinterlace(source);
    return S_OK;
}

HRESULT NoReconnect(CVideoSource& source)
{
    ApplyDeviceControls(source);
    source_settings::SaveDeviceFormatAndSettings(source);
    return S_OK;
}

// "refresh", the full rebuild.
HRESULT Rebuild(CVideoSource& source)
{
    const ComPtr<CVideoSource> held(&source);  // reloading items may let the last item go
    source.SaveContentState();
    if (IsDevice(source)) {
        source_settings::SaveDeviceSettings(source);
        bool marked = false;
        WithPreloadedEntry(source, [&](CCorvixMavrenDlg&, ExtSourceEntry& entry) {
            CVideoSource::UpdateHwEncoderPin(entry);
            entry.ReleaseForRestart();
            MarkForNewStart(entry, kEntryDropped);
            marked = true;
        });
        if (marked) StartMarkedSources(source.m_owner, true);
    }
    bool animated = false;
    uint32_t type = source.m_type;
    DetectSourceType(source.m_item, type, animated);
    {
        // The composition thread reads a picture's items while they reload.
        std::optional<ScopedLock> sceneLock;
        if (type == kSourcePicture && source.m_owner) sceneLock.emplace(source.m_owner->m_videoThread.m_sceneLock);
        source.ReloadItems();
    }
    connection_seams::ApplyVolume(source);
    source.RestoreSyncPosition();
    if (source.m_owner) source.m_owner->RefreshScenesOfSource(source);
    return S_OK;
}

} // namespace

HRESULT RefreshSource(CVideoSource& source)
{
    // Through the dispatcher: the pages that follow the source's items hear it.
    return source.SetProperty(L"refresh", L"", CCorvixMavrenDlg::kFullAccess);
}

HRESULT DispatchSourceCommand(CVideoSource& source, const wchar_t* name, int get)
{
    HRESULT (*command)(CVideoSource&) = nullptr;
    if (wcscmp(name, L"reconnect") == 0) command = &Reconnect;
    else if (wcscmp(name, L"noreconnect") == 0) command = &NoReconnect;
    else if (wcscmp(name, L"refresh") == 0) command = &Rebuild;
    if (!command) return kPropertyNotFound;
    return get ? E_INVALIDARG : command(source);
}
