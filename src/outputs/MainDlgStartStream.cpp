// Starting a stream or recording: the record, its output view and encoder part,
// then its output graph. A start stores a whole record or nothing. The
// description carries the stream key: no log line or error text repeats it.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/OutputFilters.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/OutputGraphDocuments.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

HRESULT CCorvixMavrenDlg::StartStream(const wchar_t* descriptionText)
{
    RETURN_HR_IF_NULL(E_POINTER, descriptionText);
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(descriptionText));
    CChannelDescription description;
    RETURN_IF_FAILED(description.Read(document, L"", m_settings.RenderSize()));
    RETURN_HR_IF(E_INVALIDARG, description.name.IsEmpty());

    ScopedLock lock(m_outputs.lock);
    StopStream(description.name);
    COutputChannel output;
    output.name = description.name;
    output.configuration = descriptionText;
    output.instanceId = m_outputs.startedCounter++;
    const HRESULT hr = CreateOutput(output, document);
    if (FAILED(hr)) {
        m_outputs.startedCounter = output.instanceId;
    } else {
        COutputChannel& stored = m_outputs.streams[output.name];
        stored = output;
        if (stored.outputView && stored.outputView->noise) {
            ScopedLock sceneLock(m_videoThread.m_sceneLock);
            m_outputs.noiseRegistry[stored.outputView->m_sceneObjectId] = stored.outputView->m_sceneObject;
        }
    }
    if (output.type == L"replay") SyncReplaySources(output.name);
    return hr;
}

HRESULT CCorvixMavrenDlg::CreateOutput(COutputChannel& output, CKRXMLParser2& document)
{
    output.contextShareId = document.GetAttributeValue(L"configuration\\ctxshareid", L"");
    if (!output.contextShareId.IsEmpty()) {
        for (auto& [name, other] : m_outputs.streams) {
            if (other.contextShareId != output.contextShareId || !other.outputView) continue;
            output.outputView = other.outputView;
            output.encoderEventId = other.encoderEventId;
            output.hwCodec = other.hwCodec;
            output.encode = other.encode;
            output.frameRateConverter = other.frameRateConverter;
            output.encoderContext = other.encoderContext;
            output.encoderGraph = other.encoderGraph;
            output.sourceObject = other.sourceObject;
        }
    }
    const bool shared = bool(output.outputView);
    if (!shared) RETURN_IF_FAILED(BuildEncoderWorkspace(output, document));
    RETURN_IF_FAILED(BuildOutputGraph(output, document));
    // Writer outputs start a shared encoder through their run state.
    if (!shared && output.encoderGraph && output.type != L"file")
        output.encoderGraph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
    return S_OK;
}

namespace {

HRESULT SetupFrameRateConverter(const CChannelDescription& description, ComPtr<IUnknown>& converter)
{
    ComPtr<IFrameRateConverter> control;
    RETURN_IF_FAILED(control.CreateInstance(CLSID_FrameRateConverter));
    converter = control.Get();
    RETURN_IF_FAILED(control->SetEnable(1));
    RETURN_IF_FAILED(control->SetFrameTime(description.frameTime));
    RETURN_IF_FAILED(control->SetMode(description.frameTimeMode));
    RETURN_IF_FAILED(control->SetModeReset(description.frameTimeModeReset));
    return control->SetFlags(0x8003);
}

} // namespace

HRESULT CCorvixMavrenDlg::BuildEncoderWorkspace(COutputChannel& output, CKRXMLParser2& document)
{
    CChannelDescription description;
    RETURN_IF_FAILED(description.Read(document, L"", m_settings.RenderSize()));
    RETURN_HR_IF(E_INVALIDARG, description.hasView && description.ViewIndex() < 0);
    output.encoderEventId = output.instanceId;
    output.hwCodec = description.hwCodec;

    CCorvixStreamingOutputSet settings;
    ReadOutputViewSettings(description, settings);
    RETURN_IF_FAILED(GetOrCreateOutputView(&output.outputView, settings));
    ComPtr<IUnknown> source = output.outputView->m_sceneObject.Get();
    CString sourceId = output.outputView->m_sceneObjectId;

    const int64_t window = int64_t(reinterpret_cast<intptr_t>(GetSafeHwnd()));
    if (!description.hwCodec.IsEmpty()) {
        CString objectId;
        const CString text = outputdocs::EncodeObject(description, sourceId, window, output.encoderEventId, objectId);
        ComPtr<IRenderEngineObject> encode;
        RETURN_HR_IF_NULL(E_UNEXPECTED, m_renderEngine);
        RETURN_IF_FAILED(m_renderEngine->CreateObject(BStr(text), nullptr, encode.Put()));
        output.encode = encode.Get();
        source = encode.Get();
        sourceId = objectId;
    }
    if (description.frameTime > 0 && description.hwCodec.IsEmpty())
        RETURN_IF_FAILED(SetupFrameRateConverter(description, output.frameRateConverter));
    if (output.contextShareId.IsEmpty() || !description.hwCodec.IsEmpty()) {
        output.sourceObject = source;
        return S_OK;
    }

    ComPtr<IEncoderContext> context;
    RETURN_IF_FAILED(context.CreateInstance(CLSID_EncoderContext));
    output.encoderContext = context.Get();
    const outputdocs::EncoderOptions options = outputdocs::MakeEncoderOptions(
        description.videoCodec, description.bitrate,
        description.keyFrameRate);
    RETURN_IF_FAILED(context->SetCodec(BStr(options.codec)));
    RETURN_IF_FAILED(context->SetOptions(BStr(options.options)));

    ComPtr<IGraphBuilderEngine> graph;
    RETURN_IF_FAILED(graph.CreateInstance(CLSID_GraphBuilderEngine));
    output.encoderGraph = graph;
    const CString text = outputdocs::EncoderGraph(m_outputs.graphControlStream, bool(output.frameRateConverter),
                                                  window, output.encoderEventId);
    RETURN_IF_FAILED(graph->BindNode(BStr(L"Splitter:Source"), source.Get()));
    RETURN_IF_FAILED(graph->BindNode(BStr(outputdocs::EffectNode(L"KRFrameRateConv")), output.frameRateConverter.Get()));
    RETURN_IF_FAILED(graph->BindNode(BStr(outputdocs::EffectNode(L"VideoEncoder")), context.Get()));
    RETURN_IF_FAILED(graph->Build(BStr(text)));
    output.sourceObject = graph.Get();
    return S_OK;
}
