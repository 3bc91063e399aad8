// A source graph's clock, renderer device, audio output and effect settings.
#include "sources/SourceAudio.h"

#include <algorithm>
#include <cmath>

#include "core/KRXMLParser.h"
#include "interfaces/AudioMixer.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/RenderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/KnownCaptureDevices.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"

namespace {

const wchar_t* const kRenderTargetAttributes[] = {L"wasapi", L"DirectSound", L"WaveOut"};

CString EffectNodeName(const wchar_t* effect)
{
    CString name;
    name.Format(L"Effect:%s", effect);
    return name;
}

// The composition's clock; the render engine keeps it until the composition
// thread has its own.
ComPtr<IReferenceClock> CompositionClock(CCorvixMavrenDlg* owner)
{
    ComPtr<IReferenceClock> clock;
    if (owner && owner->m_renderEngine) owner->m_renderEngine.As(clock);
    return clock;
}

// S_FALSE without the node, E_NOINTERFACE when it lacks the parameters.
HRESULT EffectParameters(const CVideoSource& source, const wchar_t* effect, ComPtr<IGraphNodeParameters>& parameters)
{
    IGraphBuilderEngine* graph = source.GetRunningGraph();
    ComPtr<IUnknown> node;
    if (!graph || FAILED(graph->GetNode(BStr(EffectNodeName(effect)), node.Put())) || !node) return S_FALSE;
    return SUCCEEDED(node.As(parameters)) ? S_OK : E_NOINTERFACE;
}

} // namespace

HRESULT SetupSourceGraphRenderers(CCorvixMavrenDlg* owner, const CVideoSourcePlace& settings,
                                  IGraphBuilderEngine* graph, IReferenceClock** clock)
{
    RETURN_HR_IF(E_POINTER, !graph || !clock);
    *clock = nullptr;
    CString key = settings.m_item;
    key.MakeUpper();
    const KnownCaptureDeviceMap& devices = GetKnownCaptureDeviceMap();
    const auto known = devices.find(key);
    const uint32_t flags = known == devices.end() ? 0 : known->second.flags;
    ComPtr<IReferenceClock> chosen;
    const auto consider = [&chosen](ComPtr<IReferenceClock> candidate) {
        if (candidate) chosen = std::move(candidate);
    };
    if (flags & kDeviceAudioClock) consider(GraphNodeInterface<IReferenceClock>(graph, L"Render:AudioRenderer"));
    if (flags & kDeviceMasterClock) consider(CompositionClock(owner));
    consider(GraphNodeInterface<IReferenceClock>(graph, EffectNodeName(L"KRClockSync")));
    consider(GraphNodeInterface<IReferenceClock>(graph, L"Render:VideoRenderer"));
    *clock = chosen.Detach();
    return S_OK;
}

HRESULT SetWasapiRenderDevice(CCorvixMavrenDlg* owner, IGraphBuilderEngine* graph)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    ComPtr<IUnknown> device;
    ComPtr<IAudioMixer> mixer;
    if (owner && owner->m_audioRenderProxy && SUCCEEDED(owner->m_audioRenderProxy.As(mixer)))
        mixer->GetRenderDevice(device.Put());
    return graph->BindNode(BStr(L"Render:WASAPIDev"), device.Get());
}

const CString& SelectAudioOutput(const CVideoSourcePlace& settings, const CString (&outputs)[3])
{
    const int32_t index = settings.m_soundDev;
    return (index == 1 || index == 2) && !outputs[index].IsEmpty() ? outputs[index] : outputs[0];
}

HRESULT WriteAudioRenderTarget(const CVideoSourcePlace& settings, IGraphBuilderEngine* graph,
                               const CString (&outputs)[3])
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    CKRXMLParser2 target;
    if (FAILED(target.LoadXml(SelectAudioOutput(settings, outputs)))) return S_OK;
    for (const wchar_t* attribute : kRenderTargetAttributes) {
        const CString value = target.GetAttributeValue(attribute);
        if (value.IsEmpty()) continue;
        CString path;
        path.Format(L"target\\audio\\%s", attribute);
        graph->SetParameter(BStr(path), BStr(value));
    }
    return S_OK;
}

LONG VolumeLevel(uint32_t percent)
{
    if (percent == 100) return 0;
    if (percent == 0) return -10000;
    const double level = std::exp(3 * std::log(std::fabs(1 - percent / 100.0))) * -10000;
    return LONG(std::clamp(level, -10000.0, 0.0));
}

HRESULT CVideoSource::ApplyAudioDelay()
{
    ComPtr<IGraphNodeParameters> parameters;
    const HRESULT found = EffectParameters(*this, L"KRAudioDelay", parameters);
    if (found != S_OK) return found;
    parameters->SetInt64Parameter(BStr(L"delay"), m_audioDelay < 0 ? 0 : m_audioDelay);
    parameters->SetIntParameter(BStr(L"enable"), m_audioDelay > 0 ? 1 : 0);
    return S_OK;
}

HRESULT CVideoSource::ApplyAudioGain()
{
    ComPtr<IGraphNodeParameters> parameters;
    const HRESULT found = EffectParameters(*this, L"KRAudioGain", parameters);
    if (found != S_OK) return found;
    parameters->SetIntParameter(BStr(L"enable"), m_audioGainEnable ? 1 : 0);
    parameters->SetIntParameter(BStr(L"gain"), m_audioGain);
    parameters->SetIntParameter(BStr(L"latency"), m_audioGainLatency);
    return S_OK;
}

HRESULT CVideoSource::ApplyAudioRenderTarget()
{
    if (!m_owner) return S_OK;
    if (IGraphBuilderEngine* graph = GetRunningGraph()) WriteAudioRenderTarget(*this, graph, m_owner->m_audioOutputs);
    if (!m_engineObject) return S_OK;
    CKRXMLParser2 target;
    if (FAILED(target.LoadXml(SelectAudioOutput(*this, m_owner->m_audioOutputs)))) return S_OK;
    const CString wasapi = target.GetAttributeValue(L"wasapi");
    if (!wasapi.IsEmpty()) m_engineObject->SetParameter(BStr(L"audio\\wasapi"), BStr(wasapi));
    return S_OK;
}
