// Connecting a source turns its settings into engine objects: a preloaded device
// object it shares, a started output's object, or an object of its own; and
// disconnecting lets every one of them go.
#include <windows.h>

#include "app/CorvixScriptDllCtx.h"
#include "core/AddressForLog.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "html/AsyncDownloader.h"
#include "html/AsyncDownloaderCB.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"
#include "sources/ConnectionSeams.h"
#include "sources/SourceSideFiles.h"
#include "sources/VideoItemCefBrowserCB.h"
#include "sources/VideoSource.h"

namespace seams = connection_seams;

namespace {

constexpr int32_t kScreenCaptureThroughHook = 5;  // "ScrCapMethod"

bool IsSharedKind(const wchar_t* kind) { return *kind != 0; }

ComPtr<IGraphBuilderEngine> ReaderGraph(const ExtSourceEntry& entry)
{
    ComPtr<IGraphBuilderEngine> graph;
    entry.m_objects[ExtSourceEntry::kReaderGraph].As(graph);
    return graph;
}

// The device's shared object, started first when the table lacks it. S_FALSE
// when there is no entry to take (the source then builds its own object).
HRESULT TakePreloadedObject(CVideoSource& source)
{
    CCorvixMavrenDlg* owner = source.m_owner;
    ScopedLock lock(owner->m_preloadedSourceLock);
    bool pending = false;
    HRESULT result = S_OK;
    const ExtSourceEntry* found = owner->FindOrPreloadSource(source, pending, result);
    if (!found) return result;
    const ExtSourceEntry& entry = *found;
    if (entry.m_state != 1) {
        source.m_objectState = entry.ExpectedActiveState();
        source.SetSourceGraph(ReaderGraph(entry).Get());
        return S_OK;
    }
    source.m_objectState = 1;
    if (entry.m_objectId.IsEmpty()) {
        source.MakeObjectId(source.m_objectId);
    } else {
        source.m_objectId = entry.m_objectId;
    }
    source.SetSourceGraph(ReaderGraph(entry).Get());
    entry.m_objects[ExtSourceEntry::kCaptureGraph].As(source.m_secondGraph);
    entry.m_objects[ExtSourceEntry::kEngineObject].As(source.m_engineObject);
    source.m_nativeSize = entry.m_nativeSize;
    source.m_audioOnly = entry.m_audioOnly;
    seams::ApplyVolume(source);
    seams::ApplyDeviceSettings(source);
    source.BuildOrientationObject();
    return S_OK;
}

// A type 13 source shows the video of a started output through its objects.
void TakeOutputObject(CVideoSource& source)
{
    source.SetSourceGraph(nullptr);
    source.m_engineObject.Reset();
    source.m_objectId.Empty();
    seams::OutputVideo output;
    if (seams::FindStartedOutput(source.m_owner, source.m_item, output) && output.graph && output.object &&
        !output.objectId.IsEmpty()) {
        source.SetSourceGraph(output.graph.Get());
        source.m_engineObject = output.object;
        source.m_objectId = output.objectId;
        source.m_replayVisible = output.flag == 0 ? 1 : 0;
    }
    seams::ApplyVolume(source);
    source.BuildOrientationObject();
}

} // namespace

void CVideoSource::TakeEntryGraphs()
{
    // Only a source connected to the entry follows it.
    if (!m_owner || (!m_sourceGraph && !m_secondGraph)) return;
    CString objectId;
    MakeObjectId(objectId);
    ScopedLock lock(m_owner->m_preloadedSourceLock);
    const auto found = m_owner->m_preloadedSources.find(objectId);
    if (found == m_owner->m_preloadedSources.end()) return;
    const ExtSourceEntry& entry = found->second;
    SetSourceGraph(ReaderGraph(entry).Get());
    if (entry.m_objects[ExtSourceEntry::kCaptureGraph]) entry.m_objects[ExtSourceEntry::kCaptureGraph].As(m_secondGraph);
}

HRESULT CVideoSource::Connect()
{
    m_configSideFile.Empty();
    if (m_type == kSourceFlash || m_type == kSourceWebPage) LoadPageSideFiles(*this);
    // The scene a scene source shows stays active across the reconnection.
    CVideoPlaceConfigActivator keepActive;
    keepActive.Set(m_sceneActivator.GetScene(), 0);
    Disconnect();

    m_renderEngine = m_owner ? m_owner->m_renderEngine : nullptr;
    RETURN_HR_IF_NULL(E_FAIL, m_renderEngine);
    {
        ScopedLock lock(m_sourceLock);
        m_connectedPath = m_item;
    }

    if (IsSharedKind(GetSourceKind())) {
        const HRESULT taken = TakePreloadedObject(*this);
        if (taken != S_FALSE) return taken;
    }
    if (m_type == kSourceOutputVideo) {
        TakeOutputObject(*this);
        return S_OK;
    }

    RETURN_IF_FAILED(MakeUniqueObjectId(m_objectId));
    if (m_type == kSourceScreen) {
        if (seams::RefreshScreenCaptureTarget(*this) == S_FALSE) return S_FALSE;
        m_windowRefound = false;
    }
    if (m_type == kSourceSceneById) seams::UpdateSceneSourceName(*this);

    CString path = m_item;
    m_positionTracking = false;
    m_animatedPicture = false;
    bool animated = false;
    uint32_t type = RefineType(m_type, path, animated);
    if (type == kSourceMediaFile && animated) m_animatedPicture = true;

    if (type == kSourceScreen && m_scrCapMethod == kScreenCaptureThroughHook) {
        const HRESULT target = seams::ReadWindowCaptureTarget(*this, path);
        if (target != S_OK) return target;
        type = kSourceGame;
        m_screenMode = kScreenCaptureThroughHook;
    }
    if (type == kSourceGame) seams::LookUpGameProcess(*this, path);
    if (type == kSourcePowerPoint) {
        CString screen;
        RETURN_IF_FAILED(seams::StartPowerPoint(*this, path, screen));
        path = screen;
        type = kSourceScreen;
    }

    const HRESULT built = BuildEngineObject(type, path, type == kSourceGame ? &m_gameRecord : nullptr);
    if (m_animatedPicture) {
        m_positionTracking = false;
        seams::SyncRunAll(*this);
    }
    if (FAILED(built)) {
        LogPrintf(L"Connect: no engine object for \"%s\" (0x%08X)", AddressForLog(m_item), unsigned(built));
        Disconnect();
        return built;
    }
    if (m_positionTracking && seams::HasSyncGroup(*this)) seams::SyncSeek(*this, m_lastPosition < 0 ? 0 : m_lastPosition);
    BuildOrientationObject();
    return built;
}

void CVideoSource::Disconnect()
{
    SaveContentState();
    DetachFlashSink();
    if (m_pageCallback) m_pageCallback->Detach();
    if (m_webBrowserCallback) m_webBrowserCallback->Detach();
    if (m_scriptContext) m_scriptContext->Attach(nullptr);
    m_audioOnly = false;
    m_plugin.reset();
    SetSourceGraph(nullptr);
    m_secondGraph.Reset();
    m_flashSink.Reset();
    m_webBrowserCallback.Reset();
    m_pageCallback.Reset();
    m_flashControl.Reset();
    m_webBrowser.Reset();
    m_pageBrowser.Reset();
    m_browserWindow = nullptr;
    m_modelBrowser.Reset();
    m_flashWindowless.Reset();
    m_webBrowserWindowless.Reset();
    m_engineObject.Reset();
    m_sceneObject.Reset();
    m_controlHost.reset();

    m_objectState = 0;
    m_renderFix = 0;
    m_windowFilter.Empty();
    m_displayFlags[0] = m_displayFlags[1] = 1;
    m_limitedRangeVideo = false;
    {
        ScopedLock lock(m_settingsLock);
        m_pageSettings.clear();
    }
    m_screenMode = -1;
    m_positionTracking = false;
    m_sceneActivator.Reset();
    EndWebContentDownloads(m_webContentLock, m_webContentDownloads);
    m_processId = 0;
    m_window = nullptr;
}
