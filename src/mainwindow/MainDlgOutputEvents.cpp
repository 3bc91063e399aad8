// The events of the output graphs (1043 encoder, 1047 output graph, 1052 replay
// object) and of the device-output graph (1044), and the device output that
// follows its setting. wParam is only a key: the output is found again by
// instance id under the outputs lock, and an event for one that is gone does
// nothing.
#include <functional>
#include <vector>

#include "app/CorvixMavrenProxy.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainMenuIds.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/FilterPins.h"
#include "sources/GraphAccess.h"
#include "sources/VideoSource.h"

namespace {

constexpr LONG kErrorAbort = 3;            // EC_ERRORABORT
constexpr LONG kStreamErrorStopped = 6;    // EC_STREAM_ERROR_STOPPED
constexpr LONG kClientsChanged = 0x8001;   // device output: first parameter is the client count
constexpr LONG kFrameRateReset = 0x8003;
constexpr LONG kVideoCodec = LONG(0x8004025D), kAudioCodec = LONG(0x8004025C);
constexpr LONG kRestartNewFile = LONG(0x8004022B), kRestartNetwork = LONG(0x80072775);
constexpr ULONGLONG kNoClientsBit = 0x20000000000ull;  // bit 41 of the filter flag word

ComPtr<IUnknown> GraphNode(IGraphBuilderEngine* graph, const wchar_t* name)
{
    ComPtr<IUnknown> node, identity;
    if (FAILED(graph->GetNode(BStr(name), node.Put())) || !node) return nullptr;
    node->QueryInterface(IID_IUnknown, identity.PutVoid());
    return identity;
}

} // namespace

COutputChannel* CCorvixMavrenDlg::FindOutput(const std::function<bool(const COutputChannel&)>& match)
{
    for (auto* map : {&m_outputs.streams, &m_outputs.vcams})
        for (auto& [name, output] : *map)
            if (match(output)) return &output;
    return nullptr;
}

LRESULT CCorvixMavrenDlg::OnEncoderEvent(WPARAM key, LPARAM)
{
    std::vector<CString> events;
    CString name, share;
    {
        ScopedLock lock(m_outputs.lock);
        COutputChannel* output = FindOutput([key](const COutputChannel& candidate) {
            return candidate.encoderEventId == int32_t(key) && (candidate.encode || candidate.encoderGraph);
        });
        if (!output) return 0;
        name = output->name;
        share = output->contextShareId;
        if (output->encode)
            events.push_back(L"streaming:hardware_video_codec_error");
        else
            DrainGraphEvents(output->encoderGraph.Get(), [&](LONG code, LONG_PTR, LONG_PTR) {
                if (code == kErrorAbort) events.push_back(L"streaming:sysmem_video_codec_error");
            });
    }
    for (const CString& event : events) m_appEvents.FireAppOnEvent(event, name, share);
    return 0;
}

LRESULT CCorvixMavrenDlg::OnOutputGraphEvent(WPARAM key, LPARAM)
{
    const int32_t instance = int32_t(key);
    bool videoCodec = false, audioCodec = false, frameRateReset = false, restart = false;
    int32_t newFileFlags = 1;
    CString name, file;
    ComPtr<IGraphBuilderEngine> graph;
    {
        ScopedLock lock(m_outputs.lock);
        COutputChannel* output = FindOutput([instance](const COutputChannel& candidate) {
            return candidate.instanceId == instance && candidate.graph;
        });
        if (!output) return 0;
        DrainGraphEvents(output->graph.Get(), [&](LONG code, LONG_PTR first, LONG_PTR) {
            const LONG reason = LONG(first);
            if (code == kStreamErrorStopped && reason == kVideoCodec) videoCodec = true;
            if (code == kStreamErrorStopped && reason == kAudioCodec) audioCodec = true;
            if (code == kStreamErrorStopped && reason == kRestartNewFile) {
                restart = true;
                newFileFlags = 0x20001;
            }
            if (code == kErrorAbort && reason == kRestartNetwork) restart = true;
            if (code == kFrameRateReset) frameRateReset = true;
        });
        name = output->name;
        file = output->currentFile;
        graph = output->graph;
    }
    // Nothing of the outputs is held from here on: an automation sink may stop
    // this very output from its handler.
    if (videoCodec) m_appEvents.FireAppOnEvent(L"streaming:unsupported_video_codec", name, nullptr);
    if (audioCodec) m_appEvents.FireAppOnEvent(L"streaming:unsupported_audio_codec", name, nullptr);
    if (frameRateReset) m_appEvents.FireAppOnEvent(L"streaming:framerate_mode_reset", name, nullptr);
    if (!restart) return 0;
    const CAutomationHold automation(m_appEvents.GetConsumer());
    if (automation) automation->Fire_OnEvent(BStr(L"streaming:restart"), BStr(name), BStr(L""));
    SetGraphState(graph.Get(), L"stopped");
    if (automation && !file.IsEmpty()) automation->Fire_OnNewFile(BStr(file), newFileFlags, 0, BStr(name));
    // Only an output still there with the same graph runs again.
    ScopedLock lock(m_outputs.lock);
    if (FindOutput([&](const COutputChannel& candidate) {
            return candidate.instanceId == instance && candidate.graph.Get() == graph.Get();
        }))
        SetGraphState(graph.Get(), L"running");
    return 0;
}

LRESULT CCorvixMavrenDlg::OnReplayObjectEvent(WPARAM key, LPARAM what)
{
    if (what != 3) return 0;
    ScopedLock lock(m_outputs.lock);
    COutputChannel* output = FindOutput([key](const COutputChannel& candidate) {
        return candidate.instanceId == int32_t(key) && candidate.replayObject && candidate.type == L"replay";
    });
    if (!output) return 0;
    {
        ScopedLock sceneLock(m_videoThread.m_sceneLock);
        if (output->graph) output->graph->SetIntParameter(BStr(L"target\\video\\update"), 1);
    }
    for (const ComPtr<CVideoSource>& source : FindReplaySources(output->name)) {
        for (CVideoItem* item : std::vector<CVideoItem*>(source->m_itemList)) item->UpdateTransform();
        RefreshScenesOfSource(*source);
    }
    return 0;
}

LRESULT CCorvixMavrenDlg::OnDeviceOutputEvent(WPARAM, LPARAM)
{
    ComPtr<IGraphBuilderEngine> graph = m_outputs.vcamGraph;
    if (!graph) return 0;
    const ComPtr<IUnknown> writer = GraphNode(graph.Get(), L"FileWriter");
    bool changed = false;
    DrainGraphEvents(graph.Get(), [&](LONG code, LONG_PTR first, LONG_PTR second) {
        // The second parameter is only compared with the writer node, never used.
        if (code != kClientsChanged || !writer || second != reinterpret_cast<LONG_PTR>(writer.Get())) return;
        m_outputs.vcamState = int32_t(first);
        m_appEvents.FireAppOnEvent(L"propupdate", L"vcamconn", FormatString(L"%d", int(m_outputs.vcamState)));
        changed = true;
    });
    if (!changed) return 0;
    ComPtr<IBaseFilter> source;
    const ComPtr<IUnknown> node = GraphNode(graph.Get(), L"Live:VideoSource");
    if (!node || FAILED(node->QueryInterface(__uuidof(IBaseFilter), source.PutVoid()))) return 0;
    ComPtr<IKRFilterProp> flags;
    const ComPtr<IPin> pin = GetOutputPin(source.Get(), 0);
    if (!pin || FAILED(pin->QueryInterface(__uuidof(IKRFilterProp), flags.PutVoid()))) return 0;
    if (m_outputs.vcamState > 0)
        flags->ClearFlagBits(kNoClientsBit);
    else
        flags->SetFlagBits(kNoClientsBit);
    return 0;
}

HRESULT CCorvixMavrenDlg::UpdateVCamState()
{
    if (m_outputs.vcamGraph) {
        SetGraphState(m_outputs.vcamGraph.Get(), L"stopped");
        m_outputs.vcamGraph.Reset();
    }
    m_outputs.vcamState = 0;
    m_appEvents.FireAppOnEvent(L"propupdate", L"vcamconn", L"0");
    HRESULT result = S_OK;
    if (m_settings.m_enableDevOut) {
        result = BuildVCamWatermarkGraph();
        if (FAILED(result)) {
            SetGraphState(m_outputs.vcamGraph.Get(), L"stopped");
            m_outputs.vcamGraph.Reset();
            m_settings.m_enableDevOut = 0;
        }
    }
    // The check mark follows the setting on every path, the built one included.
    HMENU menu = m_hWnd ? ::GetMenu(m_hWnd) : nullptr;
    if (!m_createdForAutomation && menu)
        ::CheckMenuItem(menu, main_menu::kDevOutCommand, MF_BYCOMMAND | (m_settings.m_enableDevOut ? MF_CHECKED : MF_UNCHECKED));
    UpdateMixSourceMute();
    return result;
}
