// Virtual-camera outputs: one output graph per client of the virtual-camera
// pipe server (or per "startstreamvcam"), copying an output view's picture into
// the split-process writer named for the client. They share the outputs lock,
// the started-output counter and the output views with the stream outputs.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenDlgUIEvent.h"
#include "outputs/ChannelDescription.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {

constexpr wchar_t kVCamGraph[] =
    L"<configure>\n\t<source type=\"graphsplitter\" />\n\t<target type=\"file\" filetype=\"KRSplitProc\" />\n"
    L"\t<videostream native=\"1\">\n\t\t<params copysample=\"0\" />\n\t</videostream>\n"
    L"\t<audiostream native=\"1\">\n\t\t<params copysample=\"1\" />\n\t</audiostream>\n"
    L"\t<params>\n\t\t<event />\n\t</params>\n</configure>";

// The picture-enable bit of a live source's output pin: set, the writer gets no picture.
constexpr ULONGLONG kPictureOffBit = 0x20000000000ull;

// The first output pin of a filter node.
ComPtr<IPin> FirstOutputPin(IUnknown* node)
{
    ComPtr<IBaseFilter> filter;
    ComPtr<IEnumPins> pins;
    if (!node || FAILED(node->QueryInterface(__uuidof(IBaseFilter), filter.PutVoid())) ||
        FAILED(filter->EnumPins(pins.Put())) || !pins)
        return nullptr;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK && pin) {
        PIN_DIRECTION direction = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT) return pin;
    }
    return nullptr;
}

} // namespace

HRESULT CCorvixMavrenDlg::StartStreamVCam(const wchar_t* documentText)
{
    RETURN_HR_IF_NULL(E_POINTER, documentText);
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(documentText));
    // The start document is a channel description without the encoder's parts;
    // its picture defaults to the studio's resolution, letterboxed.
    CChannelDescription description;
    const SIZE resolution = m_settings.RenderSize();
    RETURN_IF_FAILED(description.Read(document, L"", resolution));
    const CString target = document.GetAttributeValue(L"vcam", L"");
    RETURN_HR_IF(E_INVALIDARG, description.name.IsEmpty() || target.IsEmpty());
    RETURN_IF_FAILED(description.CheckStart());
    RETURN_IF_FAILED(document.GetAttribute(L"configuration\\video\\aspectmode", description.aspectMode, L"letterbox"));
    description.noise = 0;
    description.hwCodec.Empty();
    CCorvixStreamingOutputSet settings;
    ReadOutputViewSettings(description, settings);
    return StartVCamOutput(description.name, settings, target);
}

HRESULT CCorvixMavrenDlg::StartVCamOutput(const CString& name, const CCorvixStreamingOutputSet& settings,
                                          const CString& target)
{
    RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
    ScopedLock lock(m_outputs.lock);
    StopStreamVCam(name);
    COutputChannel output;
    output.name = name;
    output.instanceId = m_outputs.startedCounter++;
    const HRESULT built = BuildVCamOutputGraph(output, settings, target);
    if (FAILED(built)) {
        m_outputs.startedCounter = output.instanceId;
        return built;
    }
    m_outputs.vcams[name] = output;
    return S_OK;
}

HRESULT CCorvixMavrenDlg::BuildVCamOutputGraph(COutputChannel& output, const CCorvixStreamingOutputSet& settings,
                                               const CString& target)
{
    RETURN_IF_FAILED(GetOrCreateOutputView(&output.outputView, settings));
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(kVCamGraph));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\window",
                                           FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(GetSafeHwnd())))));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\message", FormatString(L"%d", 1047)));
    RETURN_IF_FAILED(document.SetAttribute(L"params\\event\\instdata", FormatString(L"%I64d", int64_t(output.instanceId))));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\file", target));
    CString text;
    RETURN_IF_FAILED(document.GetXml(text));
    RETURN_IF_FAILED(output.graph.CreateInstance(CLSID_GraphBuilderEngine));
    RETURN_IF_FAILED(output.graph->BindNode(BStr(L"Splitter:Source"), output.outputView->m_sceneObject.Get()));
    RETURN_IF_FAILED(output.graph->Configure(BStr(text)));
    return output.graph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
}

HRESULT CCorvixMavrenDlg::StopStreamVCam(const wchar_t* name)
{
    ScopedLock lock(m_outputs.lock);
    for (auto found = m_outputs.vcams.begin(); found != m_outputs.vcams.end();) {
        if (name && found->first != name) {
            ++found;
            continue;
        }
        StopOutput(found->second);
        found = m_outputs.vcams.erase(found);
    }
    return S_OK;
}

HRESULT CCorvixMavrenDlg::SetVCamSourceActive(const CString& name, int32_t active)
{
    ComPtr<IGraphBuilderEngine> graph;
    {
        ScopedLock lock(m_outputs.lock);
        const auto found = m_outputs.vcams.find(name);
        RETURN_HR_IF(E_INVALIDARG, found == m_outputs.vcams.end());
        RETURN_HR_IF(E_FAIL, !found->second.graph);
        graph = found->second.graph;
        ComPtr<IUnknown> node;
        ComPtr<IKRFilterProp> flags;
        const ComPtr<IPin> pin = SUCCEEDED(graph->GetNode(BStr(L"Live:VideoSource"), node.Put())) ? FirstOutputPin(node)
                                                                                                   : nullptr;
        if (!pin || FAILED(pin->QueryInterface(__uuidof(IKRFilterProp), flags.PutVoid()))) return S_OK;
        if (active)
            flags->ClearFlagBits(kPictureOffBit);
        else
            flags->SetFlagBits(kPictureOffBit);
    }
    return S_OK;
}

HRESULT CCorvixMavrenDlg::OnVCamUIEvent(CCorvixMavrenDlgUIEvent& event)
{
    event.m_item.Reset();
    const CString& client = event.m_text;
    switch (event.m_kind) {
    case CCorvixMavrenDlgUIEvent::kVCamStart: {
        {
            ScopedLock lock(m_outputs.lock);
            m_outputs.vcamClients[client] = {false, uint32_t(event.m_number)};
        }
        return StartVCamOutput(client, event.m_settings, event.m_secondText);
    }
    case CCorvixMavrenDlgUIEvent::kVCamStop: {
        {
            ScopedLock lock(m_outputs.lock);
            m_outputs.vcamClients.erase(client);
        }
        return StopStreamVCam(client);
    }
    case CCorvixMavrenDlgUIEvent::kVCamActivity: {
        {
            ScopedLock lock(m_outputs.lock);
            m_outputs.vcamClients[client].active = event.m_flag != 0;
        }
        if (HasEventSubscribers(L"")) {
            CString escaped;
            EscapeJsString(escaped, client);
            FireEvent(FormatString(L"OnVCamActivate('%s', %u, %u);", escaped.GetString(), unsigned(event.m_flag),
                                   unsigned(event.m_number)),
                      L"");
        }
        return SetVCamSourceActive(client, event.m_flag);
    }
    default:
        return E_INVALIDARG;
    }
}
