// An output's graph: its description by target type, the objects bound into it,
// the writer's callback and metadata, the extra audio tracks of a multitrack
// recording, and the run state it starts in. The target text (which may carry a
// stream key) goes into the graph's "target\file" and nowhere else.
#include <strmif.h>

#include <algorithm>
#include <iterator>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/OutputFilters.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/KRMediaEnumDev.h"
#include "outputs/CorvixStreamingWriterCB.h"
#include "outputs/OutputGraphDocuments.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"
#include "sources/KRMediaEnum.h"

namespace {

constexpr wchar_t kStateRunning[] = L"running";
constexpr int64_t kRenderDeviceDelay = 1000000;  // 100 ms in 100-ns units

// What each rendering target type adds to the output graph.
struct TargetType {
    const wchar_t* type;
    const wchar_t* kind;
    HRESULT (*apply)(CKRXMLParser2& document, const CString& target);
};

HRESULT ApplyRenderDevice(CKRXMLParser2& document, const CString& target)
{
    RETURN_IF_FAILED(document.SetAttribute(L"target\\type", L"renderdev"));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\dev", target));
    RETURN_IF_FAILED(document.SetAttribute(L"audiostream\\native", L"0"));
    RETURN_IF_FAILED(outputdocs::AppendEffect(document, L"videostream", L"KRStreamDelayVideo"));
    RETURN_IF_FAILED(outputdocs::AppendEffect(document, L"videostream", L"KRStreamCorrInfo", L"KRStreamCorr"));
    RETURN_IF_FAILED(outputdocs::AppendEffect(document, L"videostream", L"KRYV12Decoder",
                                              L"{A2C6D397-3EAE-4337-A083-B14C703C6028}", true));
    return outputdocs::AppendEffect(document, L"audiostream", L"KRStreamDelayAudio");
}

HRESULT ApplyRenderClsid(CKRXMLParser2& document, const CString& target)
{
    const int bar = target.Find(L'|');
    RETURN_IF_FAILED(document.SetAttribute(L"target\\type", L"renderclsid"));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\clsid", bar < 0 ? target : target.Left(bar)));
    return document.SetAttribute(L"target\\file", bar < 0 ? CString() : target.Mid(bar + 1));
}

HRESULT ApplyReplay(CKRXMLParser2& document, const CString&)
{
    // The window's parts (graph control, renderer, sound device) are added by the caller.
    RETURN_IF_FAILED(document.SetAttribute(L"target\\type", L"render"));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\video", L"1"));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\audio", L"1"));
    RETURN_IF_FAILED(document.SetAttribute(L"videostream\\dx11rcaps", L"1"));
    RETURN_IF_FAILED(document.SetAttribute(L"videostream\\native", L"0"));
    RETURN_IF_FAILED(document.SetAttribute(L"audiostream\\native", L"0"));
    for (const wchar_t* id : {L"KRStreamDelayVideo", L"CorvixStreamScheduleVideo"})
        RETURN_IF_FAILED(outputdocs::AppendEffect(document, L"videostream", id));
    for (const wchar_t* id : {L"KRStreamDelayAudio", L"CorvixStreamScheduleAudio", L"PCMForCorvixStreamScheduleAudio"})
        RETURN_IF_FAILED(outputdocs::AppendEffect(document, L"audiostream", id));
    return S_OK;
}

HRESULT ApplyWriter(CKRXMLParser2& document, const CString& target, const CString& type)
{
    RETURN_IF_FAILED(document.SetAttribute(L"target\\filetype", type));
    return document.SetAttribute(L"target\\file", target);
}

const TargetType kTargetTypes[] = {
    {L"renderdev", L"renderdev", &ApplyRenderDevice},
    {L"renderclsid", L"renderclsid", &ApplyRenderClsid},
    {L"replay", L"replay", &ApplyReplay},
};

const TargetType* FindTargetType(const CString& type)
{
    for (const TargetType& row : kTargetTypes)
        if (type == row.type) return &row;
    return nullptr;  // a writer type
}

HRESULT CreateConfiguredFilter(REFCLSID clsid, const CString& configuration, ComPtr<IUnknown>& filter)
{
    ComPtr<IEffectConfiguration> control;
    RETURN_IF_FAILED(control.CreateInstance(clsid));
    filter = control.Get();
    return control->SetConfiguration(BStr(configuration));
}

// Binds a configured filter of that class to each of the two effects.
HRESULT BindFilterPair(IGraphBuilderEngine& graph, REFCLSID clsid, const CString& configuration,
                       const wchar_t* videoEffect, const wchar_t* audioEffect)
{
    for (const wchar_t* effect : {videoEffect, audioEffect}) {
        ComPtr<IUnknown> filter;
        RETURN_IF_FAILED(CreateConfiguredFilter(clsid, configuration, filter));
        RETURN_IF_FAILED(graph.BindNode(BStr(outputdocs::EffectNode(effect)), filter.Get()));
    }
    return S_OK;
}

HRESULT FindPcmCompressor(ComPtr<IBaseFilter>& filter)
{
    CKRMediaEnumAEnc compressors;
    const CKRMediaEnumDev& device = compressors.FindByPropertyValue(L"AcmId", 1);
    RETURN_HR_IF(E_UNEXPECTED, !device.m_moniker);
    return device.m_moniker->BindToObject(nullptr, nullptr, __uuidof(IBaseFilter), filter.PutVoid());
}

bool GraphRunning(IGraphBuilderEngine* graph)
{
    BStr state;
    return graph && SUCCEEDED(graph->GetParameter(BStr(L"state\\state"), state.Put())) && state.Get() &&
           wcscmp(state.Get(), kStateRunning) == 0;
}

} // namespace

HRESULT SetWriterTrackName(IGraphBuilderEngine* graph, const wchar_t* name)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    ComPtr<IUnknown> node;
    RETURN_IF_FAILED(graph->GetNode(BStr(L"FileWriter"), node.Put()));
    ComPtr<IBaseFilter> filter;
    RETURN_IF_FAILED(node.As(filter));
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Put())) || !pins) return E_FAIL;
    ComPtr<IPin> list[512];
    ULONG count = 0;
    const HRESULT hr = pins->Next(ULONG(std::size(list)), reinterpret_cast<IPin**>(list), &count);
    if (count <= 2) return hr;
    // The writer keeps one free input last: the one before it was connected last.
    IPin* pin = list[count - 2].Get();
    AM_MEDIA_TYPE type{};
    if (SUCCEEDED(pin->ConnectionMediaType(&type))) {
        const bool audio = type.majortype == kMediaTypeAudio;
        if (type.cbFormat) CoTaskMemFree(type.pbFormat);
        if (type.pUnk) type.pUnk->Release();
        ComPtr<IWriterTrackName> track;
        if (audio && SUCCEEDED(ComPtr<IPin>(pin).As(track))) track->SetTrackName(BStr(name));
    }
    return hr;
}

HRESULT CCorvixMavrenDlg::BuildOutputGraph(COutputChannel& output, CKRXMLParser2& channel)
{
    CChannelDescription description;
    RETURN_IF_FAILED(description.Read(channel, L"", m_settings.RenderSize()));
    const int64_t window = int64_t(reinterpret_cast<intptr_t>(GetSafeHwnd()));
    outputdocs::OutputGraphInput input;
    if (FAILED(channel.GetNodeXml(L"configuration\\graphcontrol", TRUE, input.head)) || input.head.IsEmpty())
        input.head = m_outputs.graphControlStream;
    input.nativeVideo = !output.hwCodec.IsEmpty() || output.encoderGraph;
    input.encoderGraph = bool(output.encoderGraph);
    input.frameRateConverter = bool(output.frameRateConverter);
    input.window = window;
    input.instanceId = output.instanceId;
    CKRXMLParser2 document;
    RETURN_IF_FAILED(outputdocs::OutputGraph(description, channel, input, document));

    output.currentFile = description.file;
    CString target, type;
    RETURN_IF_FAILED(ResolveOutputTarget(output, target, type));
    const TargetType* rendering = FindTargetType(type);
    output.type = rendering ? rendering->kind : L"file";
    const bool replay = output.type == L"replay";
    if (rendering) {
        RETURN_IF_FAILED(rendering->apply(document, target));
    } else {
        RETURN_IF_FAILED(ApplyWriter(document, target, type));
    }
    if (replay) RETURN_IF_FAILED(AddReplayParts(document, description.soundDevice));

    CString text;
    RETURN_IF_FAILED(document.GetXml(text));
    ComPtr<IGraphBuilderEngine> graph;
    RETURN_IF_FAILED(graph.CreateInstance(CLSID_GraphBuilderEngine));
    output.graph = graph;
    RETURN_IF_FAILED(graph->BindNode(BStr(L"Splitter:Source"), output.sourceObject.Get()));
    // The main audio graph carries the mix whatever the device output does; the
    // split graph's source is muted when neither the device output nor the
    // output audio is on.
    if (!(replay && description.audioEnable == 0) && GraphRunning(m_audio.meters.Get()))
        RETURN_IF_FAILED(graph->BindNode(BStr(L"Splitter:SourceAudioGraph"), m_audio.meters.Get()));
    if (replay) {
        RETURN_HR_IF_NULL(E_UNEXPECTED, m_renderEngine);
        const CString object = outputdocs::ReplayVideoObject(window, output.instanceId, output.replayObjectId);
        RETURN_IF_FAILED(m_renderEngine->CreateObject(BStr(object), nullptr, output.replayObject.Put()));
        RETURN_IF_FAILED(graph->BindNode(BStr(L"Render:VMR9Allocator"), output.replayObject.Get()));
    }
    RETURN_IF_FAILED(
        graph->BindNode(BStr(outputdocs::EffectNode(L"KRFrameRateConv")), output.frameRateConverter.Get()));
    if (output.type == L"renderdev" || replay) {
        const int64_t delay = replay ? description.replayTime : kRenderDeviceDelay;
        if (replay) output.scheduledDuration = delay;
        RETURN_IF_FAILED(BindFilterPair(*graph.Get(), CLSID_StreamDelayFilter,
                                        FormatString(L"<configuration enable=\"1\" delay=\"%I64d\" />", delay),
                                        L"KRStreamDelayVideo", L"KRStreamDelayAudio"));
    }
    if (replay) {
        RETURN_IF_FAILED(BindFilterPair(*graph.Get(), CLSID_StreamScheduleFilter, L"<configuration enable=\"1\" />",
                                        L"CorvixStreamScheduleVideo", L"CorvixStreamScheduleAudio"));
        ComPtr<IBaseFilter> pcm;
        RETURN_IF_FAILED(FindPcmCompressor(pcm));
        RETURN_IF_FAILED(graph->BindNode(BStr(outputdocs::EffectNode(L"PCMForCorvixStreamScheduleAudio")), pcm.Get()));
        output.streamSchedule = 1;
    }
    RETURN_IF_FAILED(graph->Build(BStr(text)));
    SetWriterTrackName(graph.Get(), L"Mixed Audio");

    if (rendering) {
        if (replay) graph->SetIntParameter(BStr(L"target\\audio\\volume"), 0);
        // A graph that cannot run fails the start rather than leaving an output
        // that claims to run.
        RETURN_IF_FAILED(graph->SetParameter(BStr(L"state\\state"), BStr(kStateRunning)));
        output.startTick = m_timers.clock.Now();
        return S_OK;
    }
    if (description.multitrack != 0 && m_audio.multiTrack)
        RETURN_IF_FAILED(AddExtraAudioTracks(output, description));
    ComPtr<IUnknown> writerNode;
    RETURN_IF_FAILED(graph->GetNode(BStr(L"FileWriter"), writerNode.Put()));
    ComPtr<IFileWriterControl> writer;
    if (writerNode && SUCCEEDED(writerNode.As(writer))) {
        ComPtr<CCorvixStreamingWriterCB> callback;
        RETURN_IF_FAILED(CCorvixStreamingWriterCB::CreateInstance(output.name, &m_appEvents, callback));
        output.writerCallback = callback.Get();
        RETURN_IF_FAILED(writer->SetCallback(output.writerCallback.Get()));
        const CString meta = outputdocs::ElementXml(channel, L"meta");
        if (!meta.IsEmpty()) RETURN_IF_FAILED(writer->ExtraMeta(BStr(meta)));
    }
    return SetOutputRunState(output, description.run);
}

HRESULT CCorvixMavrenDlg::AddReplayParts(CKRXMLParser2& document, int32_t soundDevice)
{
    if (!m_outputs.graphControlReplay.IsEmpty()) {
        if (document.GetCount(L"graphcontrol") > 0) {
            RETURN_IF_FAILED(document.Parser().ReplaceXml(L"graphcontrol", m_outputs.graphControlReplay));
        } else {
            RETURN_IF_FAILED(document.AppendXml(L"graphcontrol", m_outputs.graphControlReplay));
        }
    }
    const wchar_t* renderer = (m_flags & kFlagDx11Renderer) ? L"DX11R" : L"DX11S";
    RETURN_IF_FAILED(document.AppendXml(
        L"target", FormatString(L"<video rendprior=\"%s\" trydirect=\"1\" trydecoder=\"1\" extcopy=\"1\" />", renderer)));
    const int index = (soundDevice == 1 || soundDevice == 2) && !m_audioOutputs[soundDevice].IsEmpty() ? soundDevice : 0;
    if (!m_audioOutputs[index].IsEmpty()) RETURN_IF_FAILED(document.AppendXml(L"target", m_audioOutputs[index]));
    return S_OK;
}

HRESULT CCorvixMavrenDlg::AddExtraAudioTracks(COutputChannel& output, const CChannelDescription& description)
{
    std::vector<ComPtr<IGraphBuilderEngine>> candidates = m_audio.inputGraphs;
    if (m_audio.applicationTrack) candidates.push_back(m_audio.applicationTrackGraph);
    // The copy of the mixed track goes with other extra tracks only: an input or
    // application graph that is not there is no track.
    const bool duplicate = description.multitrack == 2 &&
                           std::any_of(candidates.begin(), candidates.end(), [](const auto& graph) { return bool(graph); });
    if (duplicate) candidates.push_back(m_audio.meters);
    output.extraAudioTracks.assign(candidates.size(), nullptr);
    const CString text = outputdocs::ExtraTrackGraph(m_outputs.graphControlStream, description.audioBitrate,
                                                     description.audioFormat);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i]) continue;
        ComPtr<IGraphBuilderEngine> track;
        RETURN_IF_FAILED(track.CreateInstance(CLSID_GraphBuilderEngine));
        ComPtr<IUnknown> writer;
        RETURN_IF_FAILED(output.graph->GetNode(BStr(L"FileWriter"), writer.Put()));
        RETURN_IF_FAILED(track->BindNode(BStr(L"Render:CustomA"), writer.Get()));
        ComPtr<IBaseFilter> filter;
        RETURN_IF_FAILED(writer.As(filter));
        FILTER_INFO info{};
        RETURN_IF_FAILED(filter->QueryFilterInfo(&info));
        ComPtr<IFilterGraph> filterGraph;
        filterGraph.Attach(info.pGraph);
        RETURN_HR_IF_NULL(E_POINTER, filterGraph);
        RETURN_IF_FAILED(track->BindNode(BStr(L"Graph"), filterGraph.Get()));
        RETURN_IF_FAILED(track->BindNode(BStr(L"Splitter:SourceAudioGraph"), candidates[i].Get()));
        RETURN_IF_FAILED(track->Build(BStr(text)));
        BStr name;
        if (!(duplicate && i + 1 == candidates.size())) candidates[i]->GetParameter(BStr(L"custom\\name"), name.Put());
        SetWriterTrackName(output.graph.Get(),
                           duplicate && i + 1 == candidates.size() ? L"Mixed Audio (Duplicate Fix for WMP)"
                                                                    : (name.Get() ? name.Get() : L""));
        output.extraAudioTracks[i] = track;
    }
    return S_OK;
}
