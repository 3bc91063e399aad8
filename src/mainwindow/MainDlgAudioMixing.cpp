// The audio inputs applied to the built audio graphs: each input's loopback-mix
// effect, the inputs' names, the microphone's mute and level, the outputs' mute,
// the application whose audio is captured, and the meters graph's events.
#include <strmif.h>
#include <audioclient.h>

#include <map>
#include <optional>

#include "core/StringHelpers.h"
#include "interfaces/AudioMixer.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/AudioEndpoints.h"
#include "sources/FilterPins.h"
#include "sources/GraphAccess.h"
#include "sources/SourceAudio.h"

namespace {

constexpr wchar_t kLoopbackMix[] = L"Effect:KRFilterLoopbackMix";
constexpr wchar_t kStreamRenderer[] = L"Corvix  Stream  Audio  Renderer";

enum class InputKind { kUnknown, kPlayback, kCapture, kStreamOnly };

// How an input id names its input, in the order the rules apply.
struct InputNameRule {
    const wchar_t* id;
    bool prefix;  // the id begins with the text; else it is the whole id
    InputKind kind;
};
constexpr InputNameRule kInputNameRules[] = {
    {L"default", false, InputKind::kPlayback},
    {L"default:0", true, InputKind::kPlayback},
    {L"default:1", true, InputKind::kCapture},
    {L"custom", false, InputKind::kStreamOnly},
};

// An endpoint id: the endpoint of that id decides; the endpoints are read once
// for all inputs, and a failed enumeration knows none.
InputKind KindOfEndpoint(const CString& id, std::optional<CEnumWASAPI>& endpoints)
{
    if (!endpoints) {
        endpoints.emplace();
        if (FAILED(EnumAudioEndpoints(*endpoints))) endpoints->m_devices.clear();
    }
    for (const CEnumWASAPI_dev& endpoint : endpoints->m_devices) {
        if (endpoint.m_id != id) continue;
        if (endpoint.m_name == kStreamRenderer) return InputKind::kStreamOnly;
        if (endpoint.m_dataFlow == L"Capture") return InputKind::kCapture;
        if (endpoint.m_dataFlow == L"Render") return InputKind::kPlayback;
        return InputKind::kUnknown;
    }
    return InputKind::kUnknown;
}

InputKind KindOfInput(const CString& id, std::optional<CEnumWASAPI>& endpoints)
{
    for (const InputNameRule& rule : kInputNameRules)
        if (rule.prefix ? StringStartsWith(id, rule.id) : id == rule.id) return rule.kind;
    return KindOfEndpoint(id, endpoints);
}

// The input's name, numbering playback and capture inputs apart.
CString InputName(const CString& id, int& playback, int& capture, std::optional<CEnumWASAPI>& endpoints)
{
    switch (KindOfInput(id, endpoints)) {
    case InputKind::kPlayback: return FormatString(L"Audio Playback #%d", playback++);
    case InputKind::kCapture: return FormatString(L"Audio Input #%d", capture++);
    case InputKind::kStreamOnly: return L"Stream Only Audio";
    default: return L"Unknown device";
    }
}

ComPtr<IUnknown> GraphNode(IGraphBuilderEngine* graph, const CString& name)
{
    ComPtr<IUnknown> node;
    if (graph && FAILED(graph->GetNode(BStr(name), node.Put()))) node.Reset();
    return node;
}

// The slider pair of a level word: the first channel (0 when absent) and the
// second (the first when absent), each in 0..127.
void MeterPair(uint32_t level, int pair[2])
{
    const uint32_t low = level & 0xFFFF, high = level >> 16;
    const uint32_t first = low == 0xFFFF ? 0 : low;
    pair[0] = int(first >> 8);
    pair[1] = int((high == 0xFFFF ? first : high) >> 8);
}

double ChannelFraction(uint32_t channel) { return channel == 0xFFFF ? -1.0 : channel / 32767.0; }

} // namespace

HRESULT CCorvixMavrenDlg::ApplyMixDeviceToFilter(IUnknown* node, CKRAudioInputMixDev& record, bool device)
{
    if (!node) return S_OK;
    const bool custom = record.m_id == L"custom";
    ComPtr<ILoopbackMixFilter> mix;
    if (SUCCEEDED(node->QueryInterface(__uuidof(ILoopbackMixFilter), mix.PutVoid()))) {
        ComPtr<IUnknown> capture;
        ComPtr<IAudioMixer> proxy;
        if (custom && m_audioCaptureProxy && SUCCEEDED(m_audioCaptureProxy.As(proxy)))
            proxy->GetCaptureDevice(capture.Put());
        mix->SetCaptureObject(capture.Get());
    }
    ComPtr<IFileSourceFilter> file;
    if (!custom && SUCCEEDED(node->QueryInterface(__uuidof(IFileSourceFilter), file.PutVoid())))
        file->Load(record.m_id, nullptr);
    ComPtr<IAMAudioInputMixer> mixer;
    if (SUCCEEDED(node->QueryInterface(__uuidof(IAMAudioInputMixer), mixer.PutVoid()))) {
        mixer->put_Enable(record.m_enable);
        mixer->put_MixLevel(record.m_level);
    }
    if (device) {
        ComPtr<ISimpleAudioVolume> volume;
        if (SUCCEEDED(node->QueryInterface(__uuidof(ISimpleAudioVolume), volume.PutVoid()))) {
            if (record.m_hwLevel >= 0) volume->SetMasterVolume(record.m_hwLevel, nullptr);
            if (record.m_hwEnable != 255) volume->SetMute(record.m_hwEnable == 0, nullptr);
        }
        // The device's own volume and mute are set once per list.
        record.m_hwLevel = -1.0f;
        record.m_hwEnable = 255;
    }
    if (mix) {
        mix->SetDelay(record.m_delay);
        mix->SetMixMode(record.m_mix);
    }
    return S_OK;
}

HRESULT CCorvixMavrenDlg::BuildAudioMixDevices()
{
    if (!m_audio.meters) return E_UNEXPECTED;
    std::vector<CKRAudioInputMixDev>& list = m_audio.inputs.m_devices;
    const int button = m_audio.buttonMode;
    if (button < 2) {
        SetMicButtonState(m_settings.m_captureMic != 0);
        SetMicVolume(m_settings.m_micVolume);
    } else if (size_t(button - 2) < list.size()) {
        SetMicButtonState(list[size_t(button - 2)].m_enable != 0);
        SetMicVolume(int(list[size_t(button - 2)].m_level * 100));
    }
    if (button >= 1 && size_t(button - 1) < list.size()) {
        m_settings.m_captureSpeaker = list[size_t(button - 1)].m_enable;
        m_settings.m_speakerVolume = int32_t(list[size_t(button - 1)].m_level * 100);
    }
    SetSpeakerButtonState(m_settings.m_captureSpeaker != 0);
    SetSpeakerVolume(m_settings.m_speakerVolume);

    // The custom input asks a client's capture proxy, which may change the inputs
    // or apply them again inside: the walk goes over a copy of the inputs and the
    // graphs, and stops once an application that began inside has taken over.
    const uint32_t build = ++m_audio.mixBuilds;
    const auto superseded = [this, build] { return m_audio.mixBuilds != build; };
    std::vector<CKRAudioInputMixDev> records = list;
    const ComPtr<IGraphBuilderEngine> meters = m_audio.meters;
    const int inputCount = m_audio.inputCount;
    int playback = 0, capture = 0;
    std::optional<CEnumWASAPI> endpoints;
    const std::vector<ComPtr<IGraphBuilderEngine>> inputGraphs = m_audio.inputGraphs;
    const auto inputGraph = [&inputGraphs](size_t index) {
        return index < inputGraphs.size() ? inputGraphs[index].Get() : nullptr;
    };
    for (int a = 0; a < inputCount && !superseded(); ++a) {
        CKRAudioInputMixDev neutral;
        CKRAudioInputMixDev& record = size_t(a) < records.size() ? records[size_t(a)] : neutral;
        const ComPtr<IUnknown> mainNode = GraphNode(meters.Get(), FormatString(L"%s%d", kLoopbackMix, a));
        IGraphBuilderEngine* graph = inputGraph(size_t(a));
        const ComPtr<IUnknown> inputNode = GraphNode(graph, kLoopbackMix);
        if (graph) SetGraphText(graph, L"custom\\name", InputName(record.m_id, playback, capture, endpoints));
        ApplyMixDeviceToFilter(mainNode.Get(), record, true);
        if (!superseded()) ApplyMixDeviceToFilter(inputNode.Get(), record, false);
    }
    for (size_t a = size_t(std::max(inputCount, 0)); a < inputGraphs.size() && !superseded(); ++a) {
        CKRAudioInputMixDev neutral;
        if (IGraphBuilderEngine* graph = inputGraph(a)) ApplyMixDeviceToFilter(GraphNode(graph, kLoopbackMix).Get(), neutral, false);
    }
    if (!superseded()) KeepDeviceVolumesGiven(records);
    return S_OK;
}

void CCorvixMavrenDlg::KeepDeviceVolumesGiven(const std::vector<CKRAudioInputMixDev>& applied)
{
    // Found again by position and id: the inputs may have been replaced meanwhile.
    std::vector<CKRAudioInputMixDev>& list = m_audio.inputs.m_devices;
    for (size_t index = 0; index < std::min(list.size(), applied.size()); ++index) {
        if (list[index].m_id != applied[index].m_id) continue;
        list[index].m_hwLevel = applied[index].m_hwLevel;
        list[index].m_hwEnable = applied[index].m_hwEnable;
    }
}

HRESULT CCorvixMavrenDlg::SetupApplicationAudioCapture()
{
    IGraphBuilderEngine* graph = m_audio.applicationTrackGraph.Get();
    RETURN_HR_IF_NULL(E_UNEXPECTED, graph);
    CKRAudioInputMixDev record;
    if (m_applicationAudioProcess) {
        record.m_id = FormatString(L"pid:%u", unsigned(m_applicationAudioProcess));
        record.m_level = 1.0;
        record.m_enable = 1;
    }
    const ComPtr<IUnknown> node = GraphNode(graph, kLoopbackMix);
    SetGraphText(graph, L"custom\\name", L"Application Audio");
    return ApplyMixDeviceToFilter(node.Get(), record, false);
}

HRESULT CCorvixMavrenDlg::SetAudioInputMute()
{
    IGraphBuilderEngine* meters = m_audio.meters.Get();
    if (!meters) return S_FALSE;
    meters->SetIntParameter(BStr(L"source\\mute"), m_settings.m_captureMic == 0 ? 1 : 0);
    const ComPtr<IBaseFilter> filter = GraphNodeInterface<IBaseFilter>(meters, L"Live:AudioSource");
    if (!filter) return S_OK;
    const double level = m_settings.m_micVolume / 100.0;
    bool accepted = false;
    for (int index = 0;; ++index) {
        const ComPtr<IPin> pin = GetInputPin(filter.Get(), index);
        if (!pin) break;
        ComPtr<IAMAudioInputMixer> mixer;
        BOOL enabled = FALSE;
        if (FAILED(pin.As(mixer)) || FAILED(mixer->get_Enable(&enabled)) || !enabled) continue;
        accepted = SUCCEEDED(mixer->put_MixLevel(level)) || accepted;
    }
    ComPtr<IAMAudioInputMixer> own;
    if (!accepted && SUCCEEDED(filter.As(own))) own->put_MixLevel(level);
    return S_OK;
}

HRESULT CCorvixMavrenDlg::UpdateMixSourceMute()
{
    if (m_audio.split)
        m_audio.split->SetIntParameter(BStr(L"source\\mute"), !m_settings.m_enableDevOut && !m_options.outputAudio ? 1 : 0);
    return S_OK;
}

LRESULT CCorvixMavrenDlg::OnMetersEvent(WPARAM, LPARAM result)
{
    IGraphBuilderEngine* meters = m_audio.meters.Get();
    if (!meters) return 0;
    bool abort = false;
    uint32_t abortCode = 0;
    CString abortText;
    std::map<int, uint32_t> levels;  // by input index, ascending
    LONG code = 0;
    LONG_PTR first = 0, second = 0;
    while (result == 0 && meters->TakeEvent(&code, &first, &second) == S_OK) {
        switch (code) {
        case 3:  // EC_ERRORABORT
            abort = true;
            abortCode = uint32_t(first);
            break;
        case 0x45:
            abort = true;
            abortCode = uint32_t(first);
            abortText = second ? reinterpret_cast<const wchar_t*>(second) : L"";
            break;
        case 1:
        case 2: abort = true; break;
        case 0x8001: {
            ScopedLock lock(m_audio.lock);
            const auto meter = m_audio.meterTable.find(reinterpret_cast<IBaseFilter*>(second));
            if (meter == m_audio.meterTable.end()) break;
            const int index = meter->second.second;
            if (m_audio.metersWindow && m_audio.metersMessage > 0)
                ::PostMessageW(HWND(intptr_t(m_audio.metersWindow)), UINT(m_audio.metersMessage), WPARAM(index),
                               LPARAM(first));
            const uint32_t level = uint32_t(first);
            if (!(level & 0x80000000u) || (level >> 16) == 0xFFFF) levels[index] = level;
            break;
        }
        default: break;
        }
    }

    for (int k = 0; k < 2; ++k) {
        const auto level = levels.find(m_audio.buttonMode + k - 2);
        if (level == levels.end()) continue;
        int pair[2];
        MeterPair(level->second, pair);
        for (const ComPtr<CCorvixMavrenView>& view : std::vector(m_views))
            if (view && view->m_created) (k == 0 ? view->m_micVolume : view->m_speakerVolume).SetMeterLevels(pair);
    }

    CControlHtmlDlg* panel = FirstViewPanelPage();
    if (!levels.empty() && (panel || m_appEventHandlers.HasEventHandlers(L""))) {
        CString updates, updates2;
        for (const auto& [index, level] : levels) {
            updates += FormatString(L"OnMetersUpdate(%d, %I64d, %d);", index,
                                    int64_t((((level >> 24) << 8) | ((level >> 8) & 0xFF)) & 0xFFFF),
                                    int(m_audio.buttonMode));
            updates2 += FormatString(L"OnMetersUpdate2(%d, '%f,%f', %d);", index, ChannelFraction(level & 0xFFFF),
                                     ChannelFraction(level >> 16), int(m_audio.buttonMode));
        }
        if (panel) panel->ExecuteScript(updates + updates2);
        FireEvent(updates, L"meters-update");
        FireEvent(updates2, L"meters-update2");
    }

    if (abort) SetGraphText(meters, L"state\\state", L"stopped");
    if (abort || result) m_appEvents.NotifySoundInputAbort(result ? uint32_t(result) : abortCode, abortText);
    return 0;
}
