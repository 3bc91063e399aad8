// The studio's audio graphs: the meters graph that measures and mixes every
// input, the split graph that hands the mix to the split target, the monitor
// graph, and the single-input graphs of multi-track recording.
#include <mmreg.h>

#include "app/CorvixMavrenProxy.h"
#include "interfaces/AudioMixer.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/AudioEndpoints.h"
#include "sources/AudioGraphDocuments.h"
#include "sources/SourceAudio.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr uint32_t kLineMicrophone = 0x1003;  // MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE
constexpr uint32_t kLineInput = 0x1002;       // MIXERLINE_COMPONENTTYPE_SRC_LINE
constexpr ULONGLONG kMeterFlags = 0x40000;

HRESULT SetState(IGraphBuilderEngine* graph, const wchar_t* state)
{
    return graph->SetParameter(BStr(L"state\\state"), BStr(state));
}

template <class T> ComPtr<T> EffectNode(IGraphBuilderEngine* graph, const CString& effect)
{
    return GraphNodeInterface<T>(graph, L"Effect:" + effect);
}

// Creates an engine into 'graph', configures it when asked, binds 'bindName' to
// 'bound' and builds it. 'graph' keeps the engine whatever fails later.
HRESULT BuildGraph(ComPtr<IGraphBuilderEngine>& graph, const CString& document, bool configure, const wchar_t* bindName,
                   IUnknown* bound)
{
    RETURN_IF_FAILED(graph.CreateInstance(CLSID_GraphBuilderEngine));
    const BStr text(document);
    if (configure) RETURN_IF_FAILED(graph->Configure(text));
    RETURN_IF_FAILED(graph->BindNode(BStr(bindName), bound));
    return graph->Build(text);
}

// The DirectShow audio-capture device that feeds the meters graph; empty for
// "empty" and when none is found.
CString ChooseMicrophone(const CString& name)
{
    if (name == L"empty") return CString();
    CKRMediaEnumASrc devices;
    if (!name.IsEmpty())
        for (const CKRMediaEnumDev& device : devices.Devices())
            if (device.m_name.CompareNoCase(name) == 0) return device.m_displayName;
    // The wave-in devices of the mixers' microphone lines, then of their line
    // inputs: a line-in device replaces a microphone.
    CString chosen;
    for (const uint32_t type : {kLineMicrophone, kLineInput}) {
        CLegacyAudioDeviceList lines;
        lines.componentType = type;
        EnumLegacyWaveDevices(lines);
        for (const CLegacyAudioDevice& line : lines.devices) {
            const CKRMediaEnumDev& device = devices.FindByName(line.deviceName, 0);
            if (!device.m_moniker) continue;
            chosen = device.m_displayName;
            break;
        }
    }
    if (!chosen.IsEmpty()) return chosen;
    for (const CKRMediaEnumDev& device : devices.Devices()) {
        CString upper = device.m_displayName;
        if (upper.MakeUpper().Left(11) == L"@DEVICE:CM:") return device.m_displayName;
    }
    return CString();
}

} // namespace

HRESULT CCorvixMavrenDlg::FreeAudioResources()
{
    // Automation clients let go of the audio devices while the graphs are rebuilt
    // and take them again afterwards, whatever the rebuild gave: they are told at
    // once, not through the pages' queue, which would tell them too late.
    const CAutomationHold automation(m_appEvents.GetConsumer());
    if (automation) automation->Fire_OnShowSettings(BStr(L"audio:freeresources"));
    const HRESULT rebuilt = InitAudioMeters();
    if (automation) automation->Fire_OnShowSettings(BStr(L"audio:ready"));
    return rebuilt;
}

void CCorvixMavrenDlg::ReleaseAudioGraphs()
{
    m_eventThread.Stop();
    m_audio.monitor = nullptr;
    m_audio.split = nullptr;
    m_audio.meters = nullptr;
    m_audio.inputGraphs.clear();
}

ComPtr<IUnknown> CCorvixMavrenDlg::AudioGraphClock() const
{
    // The composition thread's clock; the render engine keeps it until that
    // thread has one of its own.
    ComPtr<IReferenceClock> clock;
    if (m_renderEngine) m_renderEngine.As(clock);
    return ComPtr<IUnknown>(clock.Get());
}

HRESULT CCorvixMavrenDlg::InitAudioMeters()
{
    ReleaseAudioGraphs();
    // The level displays start from their floors with the new graphs.
    for (const ComPtr<CCorvixMavrenView>& view : m_views)
        if (view && view->m_created) {
            view->m_micVolume.SetMeterLevels(nullptr);
            view->m_speakerVolume.SetMeterLevels(nullptr);
        }
    if (CControlHtmlDlg* panel = FirstViewPanelPage()) panel->ExecuteScript(L"OnMetersInit();");
    if (m_appEventHandlers.HasEventHandlers(L"")) FireEvent(L"OnMetersInit();", L"");
    {
        ScopedLock lock(m_audio.lock);
        m_audio.meterTable.clear();
    }
    ComPtr<IAudioMixer> mixer;
    if (m_audioRenderProxy && SUCCEEDED(m_audioRenderProxy.As(mixer))) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        format.nChannels = WORD(m_audio.channels ? m_audio.channels : 2);
        format.nSamplesPerSec = m_audio.sampleRate ? m_audio.sampleRate : 44100;
        format.wBitsPerSample = 32;
        format.nBlockAlign = WORD(format.nChannels * 4);
        format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
        mixer->SetFormat(&format);
    }
    AudioGraphSettings settings;
    settings.graphControl = m_audio.graphControl;
    settings.microphone = ChooseMicrophone(m_audio.microphone);
    settings.sampleRate = m_audio.sampleRate;
    settings.channels = m_audio.channels;
    settings.captureLatency = m_audio.captureLatency;
    settings.inputCount = m_audio.inputCount;
    settings.noiseSuppression = m_audio.noiseSuppressionEnabled;
    settings.secondDsp = m_audio.secondDspEnabled;

    const ComPtr<IUnknown> clock = AudioGraphClock();
    RETURN_IF_FAILED(BuildGraph(m_audio.meters, MetersGraphDocument(settings), true, L"Graph:Clock", clock));
    // Held: applying the inputs may call a client, who may have the graphs built again.
    const ComPtr<IGraphBuilderEngine> meters = m_audio.meters;
    if (auto node = EffectNode<INoiseSuppressionSettings>(meters.Get(), L"NoiseSuppression"))
        node->SetSettings(BStr(m_audio.noiseSuppressionConfiguration));
    const std::pair<const wchar_t*, const CString*> configurations[] = {
        {L"KRAudioGain", &m_audio.gainConfiguration},
        {L"KRAudioDSP", &m_audio.dspConfiguration},
        {L"KRAudioDSPSox", &m_audio.secondDspConfiguration}};
    for (const auto& [effect, configuration] : configurations)
        if (auto node = EffectNode<IGraphNodeParameters>(meters.Get(), effect)) node->SetConfiguration(BStr(*configuration));

    if (m_audio.multiTrack) {
        const CString document = InputGraphDocument(settings);
        m_audio.inputGraphs.resize(size_t(std::max(m_audio.inputCount, 0)));
        for (ComPtr<IGraphBuilderEngine>& input : m_audio.inputGraphs) {
            const HRESULT built = BuildGraph(input, document, true, L"Graph:Clock", clock);
            if (FAILED(built)) {
                input = nullptr;
                return built;
            }
        }
    }
    BuildAudioMixDevices();
    // A rebuild inside it has started its own graphs; these are let go of.
    if (m_audio.meters != meters) return S_OK;
    {
        ScopedLock lock(m_audio.lock);
        for (int index = -1; index < m_audio.inputCount; ++index) {
            const CString effect = index < 0 ? CString(L"KRVolumeMeter") : FormatString(L"KRFilterLoopbackMix%d", index);
            ComPtr<IBaseFilter> filter = EffectNode<IBaseFilter>(meters.Get(), effect);
            if (!filter) continue;
            m_audio.meterTable[filter.Get()] = {filter, index};
            if (auto control = EffectNode<IKRFilterProp>(meters.Get(), effect)) control->SetFlags(kMeterFlags);
        }
    }
    HANDLE event = nullptr;
    if (SUCCEEDED(meters->GetHandleParameter(BStr(L"params\\event\\handle"), &event)))
        m_eventThread.Start(event, GetSafeHwnd(), kMetersMessage, 0, 0);

    SetState(meters.Get(), L"running");
    for (const ComPtr<IGraphBuilderEngine>& input : m_audio.inputGraphs) SetState(input, L"running");
    BStr state;
    if (FAILED(meters->GetParameter(BStr(L"state\\state"), state.Put())) || state.ToString() != L"running") {
        SetState(meters.Get(), L"stopped");
        ::PostMessageW(GetSafeHwnd(), kMetersMessage, 0, LPARAM(E_FAIL));
    }
    RETURN_IF_FAILED(BuildGraph(m_audio.split, SplitGraphDocument(m_audio.graphControl, m_channelName, GetSafeHwnd()),
                                false, L"Splitter:Source", meters));
    UpdateMixSourceMute();
    SetState(m_audio.split, L"running");
    UpdateVCamState();
    SetAudioInputMute();
    BuildAudioRenderGraph();
    return S_OK;
}

HRESULT CCorvixMavrenDlg::BuildLoopbackMixGraph()
{
    m_audio.applicationTrackGraph = nullptr;
    if (!m_audio.multiTrack || !m_audio.applicationTrack) return S_OK;
    AudioGraphSettings settings;
    settings.graphControl = m_audio.graphControl;
    settings.sampleRate = m_audio.sampleRate;
    settings.channels = m_audio.channels;
    settings.captureLatency = m_audio.captureLatency;
    ComPtr<IGraphBuilderEngine> graph;
    RETURN_IF_FAILED(BuildGraph(graph, InputGraphDocument(settings), true, L"Graph:Clock", AudioGraphClock()));
    m_audio.applicationTrackGraph = graph;
    SetupApplicationAudioCapture();
    SetState(graph, L"running");
    return S_OK;
}

HRESULT CCorvixMavrenDlg::BuildAudioRenderGraph()
{
    m_audio.monitor = nullptr;
    if (!m_audio.meters) return S_FALSE;
    if (m_audio.monitorTarget.IsEmpty()) return S_OK;
    RETURN_IF_FAILED(BuildGraph(m_audio.monitor, MonitorGraphDocument(m_audio.monitorTarget), false, L"Splitter:Source",
                                m_audio.meters));
    SetState(m_audio.monitor, L"running");
    return S_OK;
}
