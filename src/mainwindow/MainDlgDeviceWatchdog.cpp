// The capture-device watchdog (timer 105): a device graph whose audio renderer
// drifts is restarted in place; one whose card now sends another picture size or
// signal is dropped, for the retry to build it anew with what the card sends.
// And the external sources that lost their connection start again.
#include <strmif.h>

#include <cstdlib>
#include <set>

#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/VideoSourcePlace.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/KnownDeviceChecks.h"
#include "sources/MediaTypes.h"
#include "sources/VideoSource.h"

namespace {

// The renderer's drift statistic, and how far it may drift before the graph restarts.
constexpr DWORD kRendererDriftStatistic = 3;
constexpr LONG kRendererDriftLimit = 2000;
constexpr wchar_t kGraphState[] = L"state\\state";

void RestartIfRendererDrifts(IGraphBuilderEngine* graph)
{
    const ComPtr<IAMAudioRendererStats> stats = QueryGraphNode<IAMAudioRendererStats>(graph, L"Render:AudioRenderer");
    DWORD first = 0, second = 0;
    if (!stats || FAILED(stats->GetStatParam(kRendererDriftStatistic, &first, &second))) return;
    if (std::labs(LONG(first)) <= kRendererDriftLimit) return;
    SetGraphText(graph, kGraphState, L"stopped");
    SetGraphText(graph, kGraphState, L"running");
}

// The picture size of the capture pin's connection, else, once the graph counts
// frames, the graph's native size; 0 x 0 when neither is known.
SIZE CurrentCaptureSize(IGraphBuilderEngine* graph, IPin* pin)
{
    AM_MEDIA_TYPE type{};
    if (pin && SUCCEEDED(pin->ConnectionMediaType(&type))) {
        SIZE size{};
        if (const VIDEOINFOHEADER* header = GetVideoInfoHeader(type))
            size = {header->bmiHeader.biWidth, header->bmiHeader.biHeight};
        else if (const VIDEOINFOHEADER2* header2 = GetVideoInfoHeader2(type))
            size = {header2->bmiHeader.biWidth, header2->bmiHeader.biHeight};
        CoTaskMemFree(type.pbFormat);
        if (type.pUnk) type.pUnk->Release();
        if (size.cx > 0 && size.cy > 0) return size;
    }
    if (ParseInt64(ReadGraphText(graph, L"stats\\frames")) <= 0) return SIZE{};
    const CString native = ReadGraphText(graph, L"target\\video\\native");
    const int comma = native.Find(L',');
    if (comma < 0) return SIZE{};
    return SIZE{ParseLong(native.Left(comma)), ParseLong(native.Mid(comma + 1))};
}

// Whether the card's input resolution or its routed input's signal changed.
bool CardInputChanged(CCorvixMavrenDlg& dlg, IGraphBuilderEngine* graph, CVideoPlaceGlobalCam& record)
{
    const ComPtr<IKsPropertySet> card = QueryGraphNode<IKsPropertySet>(graph, L"Live:VideoSource");
    const ComPtr<IPin> pin = QueryGraphNode<IPin>(graph, L"Live:VideoCapturePin");
    const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph, L"Live:VideoCrossbar1");
    bool changed = false;
    const SIZE size = CurrentCaptureSize(graph, pin.Get());
    if (size.cx > 0 && size.cy > 0)
        changed = CheckCaptureInputResolution(&dlg, record, card.Get(), size.cx, size.cy) == 0;
    if (crossbar) changed = CheckRoutedInputSignal(&dlg, record, crossbar.Get(), card.Get()) == 0 || changed;
    return changed;
}

// Whether an item of the scene shows a source of that object id.
bool SceneShowsObject(const CVideoPlaceConfig* scene, const CString& id)
{
    if (!scene) return false;
    for (const ComPtr<CVideoItem>& item : scene->m_items) {
        CVideoSource* source = item ? item->GetSource() : nullptr;
        if (!source) continue;
        CString shown;
        source->MakeObjectId(shown);
        if (shown == id) return true;
    }
    return false;
}

} // namespace

bool CCorvixMavrenDlg::IsDeviceShown(const CString& id) const
{
    bool shown = false;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        shown = SceneShowsObject(&scene, id);
        return !shown;
    });
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        shown = shown || (view && SceneShowsObject(view->m_currentScene.Get(), id));
    return shown;
}

void CCorvixMavrenDlg::OnDeviceWatchdogTimer()
{
    bool marked = false;
    {
        ScopedLock lock(m_preloadedSourceLock);
        for (auto& [id, entry] : m_preloadedSources) {
            const ComPtr<IGraphBuilderEngine> graph = CVideoSource::DeviceEntryGraph(entry);
            if (entry.m_kind != L"moniker" || !graph) continue;
            RestartIfRendererDrifts(graph.Get());
            if (!IsDeviceShown(id) || !CardInputChanged(*this, graph.Get(), m_scenes.m_global.m_cameras[id])) continue;
            // The retry builds the graph again for what the card sends now, with
            // the device's settings as they are, and tries it even after a slow start.
            SetGraphText(graph.Get(), kGraphState, L"stopped");
            const auto record = m_scenes.m_global.m_cameras.find(id);
            if (record != m_scenes.m_global.m_cameras.end()) CVideoSource::CaptureDeviceSettings(entry, record->second);
            CVideoSource::UpdateHwEncoderPin(entry);
            for (int role : {ExtSourceEntry::kCaptureGraph, ExtSourceEntry::kReaderGraph, ExtSourceEntry::kFailedGraph,
                             ExtSourceEntry::kGrabEffect})
                entry.m_objects[role].Reset();
            entry.m_state = 4;
            entry.m_slow = false;
            m_preloadPending = true;
            marked = true;
        }
    }
    if (!marked) return;
    StartExternalSource();
    StartSourceGraph(nullptr);
}

void CCorvixMavrenDlg::StartExternalSource()
{
    ScopedLock lock(m_preloadedSourceLock);
    std::set<CString> visited;
    m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items) {
            CVideoSource* source = item ? item->GetSource() : nullptr;
            if (!source || CString(source->GetSourceKind()) != L"extsrc") continue;
            CString id;
            source->MakeObjectId(id);
            const auto found = m_preloadedSources.find(id);
            // Due: an entry whose connection was let go (a refresh, a dropped graph).
            if (!visited.insert(id).second || found == m_preloadedSources.end() ||
                found->second.m_objects[ExtSourceEntry::kEngineObject])
                continue;
            ExtSourceEntry& entry = found->second;
            entry.m_state = FAILED(StartDeviceSource(id, entry, *source)) ? 0 : entry.m_externalState;
            // Until the connection reports that it runs, the retry keeps an eye on it.
            if (entry.m_state != 1) m_preloadPending = true;
        }
        return true;
    });
}
