// The stream group of the control surface and its neighbours: the outputs'
// largest size, dropped frames, stream time and recording statistics, the
// virtual-camera connections, camera sharing, the graph-control texts, and the
// device lists pages ask for.
#include <cwchar>
#include <set>
#include <vector>

#include "app/CorvixMavrenAppXML.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "interfaces/DeckLinkDevices.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/AudioEndpoints.h"
#include "sources/KRMediaEnum.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

constexpr HRESULT kNoOutput = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// ---- The largest output size of an aspect ratio ----

// The size an output gives the ratio: fitted inside its usable area for the
// modes that keep the whole picture, covering it for the others. False when the
// output has no usable area.
bool OutputSizeForRatio(const CCorvixStreamingOutputSet& output, float ratio, SIZE& size)
{
    RECT area{0, 0, output.width, output.height};
    const RECT& pad = output.pad;
    if (pad.left < output.width - pad.right && pad.top < output.height - pad.bottom)
        area = {pad.left, pad.top, output.width - pad.right, output.height - pad.bottom};
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    CString mode = output.aspectMode;
    mode.MakeLower();
    const bool fit = mode == L"letterbox" || mode == L"smart" || mode == L"pad";
    const bool tall = float(height) * ratio > float(width);
    if (fit == tall)
        height = int(float(width) / ratio + 0.5f);
    else
        width = int(float(height) * ratio + 0.5f);
    size = {width, height};
    return true;
}

HRESULT GetLargestOutputSize(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString widthText, heightText;
    SplitAtChar(widthText, heightText, wcschr(request.name, L':') + 1, L',');
    const long w = ParseLong(widthText), h = ParseLong(heightText);
    RETURN_HR_IF(E_INVALIDARG, w < 1 || h < 1);
    const float ratio = float(w) / float(h);

    bool found = false;
    SIZE best{0, 0};
    ScopedLock lock(dlg.m_outputs.lock);
    for (const auto* outputs : {&dlg.m_outputs.streams, &dlg.m_outputs.vcams})
        for (const auto& [name, output] : *outputs) {
            // The output's picture as its view was set up.
            const CCorvixStreamingOutput* view = output.outputView.Get();
            if (!view || (view->kind != CCorvixStreamingOutputSet::kEngineObject &&
                          view->kind != CCorvixStreamingOutputSet::kScene))
                continue;
            SIZE size;
            if (!OutputSizeForRatio(*view, ratio, size)) continue;
            if (!found || size.cx > best.cx || size.cy > best.cy) best = size;
            found = true;
        }
    property_text::FormatSize(value, best);
    return found ? S_OK : kNoOutput;
}

// ---- Dropped frames and stream time ----

HRESULT GetDroppedFrames(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    value.Empty();
    ComPtr<IUnknown> object;
    if (FAILED(dlg.GetOutputDuplicationObject(SpelledArgument(request), object.Put())) || !object) return S_OK;
    ComPtr<IAMDroppedFrames> counters;
    ComPtr<IFileWriterInfo> writer;
    if (object.As(counters) == S_OK) {
        long dropped = 0, notDropped = 0;
        counters->GetNumDropped(&dropped);
        counters->GetNumNotDropped(&notDropped);
        value.Format(L"%d,%d", int(dropped), int(notDropped));
    } else if (object.As(writer) == S_OK) {
        LONGLONG written = 0;
        writer->GetInt64Value(&written);
        value.Format(L"0,%I64d", written);
    }
    return S_OK;
}

HRESULT GetStreamTime(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    value.Empty();
    ComPtr<IGraphBuilderEngine> graph;
    if (FAILED(dlg.GetOutputGraph(SpelledArgument(request), graph.Put())) || !graph) return S_OK;
    HANDLE time = nullptr;
    if (SUCCEEDED(graph->SetIntParameter(BStr(L"stats\\update"), 1)) &&
        SUCCEEDED(graph->GetHandleParameter(BStr(L"stats\\time2"), &time)))
        property_text::FormatInt64(value, int64_t(reinterpret_cast<INT_PTR>(time)));
    return S_OK;
}

HRESULT GetActiveVCamClients(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value.Empty();
    ScopedLock lock(dlg.m_outputs.lock);
    for (const auto& [name, client] : dlg.m_outputs.vcamClients) {
        if (!client.active) continue;
        if (!value.IsEmpty()) value += L',';
        value += FormatString(L"%u", client.number);
    }
    return S_OK;
}

// ---- Recording statistics ----

// The statistics element of an output's writer ("<stat ... />", or nothing) and
// the writer's own text.
void ReadWriterStatistics(IGraphBuilderEngine* graph, CString& stat, CString& text)
{
    ComPtr<IUnknown> node;
    ComPtr<IFileWriterControl> writer;
    if (FAILED(graph->GetNode(BStr(L"FileWriter"), node.Put())) || !node || node.As(writer) != S_OK) return;
    CString attributes;
    LONGLONG video = 0, audio = 0, output = 0;
    if (writer->GetRecordingStat(&video, &audio, &output) == S_OK)
        attributes += FormatString(L"video=\"%I64d\" audio=\"%I64d\" output=\"%I64d\" ", video, audio, output);
    BStr body;
    if (SUCCEEDED(writer->GetStreamStat(body.Put()))) text = body.ToString();
    ComPtr<IAMDroppedFrames> counters;
    if (node.As(counters) == S_OK) {
        long count = 0;
        if (SUCCEEDED(counters->GetNumDropped(&count))) attributes += FormatString(L"frmdropped=\"%d\" ", int(count));
        if (SUCCEEDED(counters->GetNumNotDropped(&count))) attributes += FormatString(L"frmcoded=\"%d\" ", int(count));
    }
    if (!attributes.IsEmpty()) stat.Format(L"<stat %s />", attributes.GetString());
}

HRESULT GetRecordingStatistics(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value = L"<stat>";
    ScopedLock lock(dlg.m_outputs.lock);
    for (const auto& [name, output] : dlg.m_outputs.streams) {
        if (!output.graph) continue;
        CString stat, text;
        ReadWriterStatistics(output.graph.Get(), stat, text);
        CKRXMLParser2 channel;
        CString xml;
        if (SUCCEEDED(channel.LoadXml(FormatString(L"<channel name=\"\">%s%s%s</channel>", stat.GetString(),
                                                   text.GetString(), output.extraXml.GetString()))) &&
            SUCCEEDED(channel.SetAttribute(L"name", output.name.IsEmpty() ? name : output.name)) &&
            SUCCEEDED(channel.GetXml(xml)))
            value += xml;
    }
    value += L"</stat>";
    return S_OK;
}

// ---- Camera sharing ----

HRESULT GetCameraShare(Dlg& dlg, CString& value, const PropertyRequest&)
{
    ScopedLock lock(dlg.m_outputs.cameraShareLock);
    property_text::FormatFlag(value, dlg.m_outputs.cameraShare != nullptr);
    return S_OK;
}

// The server starts on the first free port from 2000 on; turning it off also
// ends the devices' frame grabbing for it. It listens on the loopback interface
// unless the settings file's "camshare_anyhost" is non-zero.
HRESULT SetCameraShare(Dlg& dlg, CString& value, const PropertyRequest&)
{
    constexpr uint16_t kFirstPort = 2000, kLastPort = 2999;
    const bool on = property_text::ParseInt(value) != 0;
    CString anyHost;
    GetAppSetting(L"camshare_anyhost", anyHost, L"0");
    {
        ScopedLock lock(dlg.m_outputs.cameraShareLock);
        std::unique_ptr<CCamerasShare>& server = dlg.m_outputs.cameraShare;
        if (on != (server != nullptr)) server.reset();
        for (uint16_t port = kFirstPort; on && !server && port <= kLastPort; ++port) {
            auto candidate = std::make_unique<CCamerasShare>(&dlg);
            if (SUCCEEDED(candidate->Start(port, _wtoi(anyHost) != 0))) server = std::move(candidate);
        }
    }
    if (!on) dlg.EnableSharedCameras({});
    return S_OK;
}

// ---- Device lists ----

// The devices as the numbered children of the list's element.
struct DeviceListRecord {
    CKRMediaEnum& devices;
    bool Serialize(CXMLSerializeContext& context) { return devices.Exchange(context); }
};

// The playout devices of the cards' component, with their formats.
void EnumPlayoutDevices(CKRMediaEnum& devices)
{
    ComPtr<IDeckLinkDeviceInfo> component;
    ComPtr<IUnknown> list;
    ComPtr<IEnumMoniker> monikers;
    if (FAILED(component.CreateInstance(CLSID_DeckLinkDeviceInfo)) ||
        FAILED(component->GetPlayoutDevices(list.Put())) || list.As(monikers) != S_OK)
        return;
    devices.EnumMonikers(monikers.Get());
    devices.EnumAllFormats();
}

HRESULT GetDirectShowDevices(Dlg&, CString& value, const PropertyRequest& request)
{
    CString category(wcschr(request.name, L':') + 1);
    category.MakeLower();
    CLSID id = kCategoryVideoInput;
    if (category == L"asrc")
        id = kCategoryAudioInput;
    else if (category == L"decklinkplayout")
        id = CLSID_DeckLinkDeviceInfo;
    else if (category != L"vsrc")
        RETURN_IF_FAILED(IIDFromString(category, &id));
    CKRMediaEnum devices;
    // The play-out devices' class lists through its own object, whichever way it was named.
    if (IsEqualGUID(id, CLSID_DeckLinkDeviceInfo))
        EnumPlayoutDevices(devices);
    else if (IsEqualGUID(id, kCategoryVideoInput))
        EnumVideoInputDevices(devices);
    else
        devices.EnumCategory(id);
    DeviceListRecord record{devices};
    return WriteRecordXml(record, L"list", value);
}

HRESULT GetAudioEndpoints(Dlg&, CString& value, const PropertyRequest&)
{
    CEnumWASAPI endpoints;
    const HRESULT enumerated = EnumAudioEndpoints(endpoints);
    RETURN_IF_FAILED(WriteRecordXml(endpoints, L"list", value));
    return FAILED(enumerated) ? enumerated : S_OK;
}

// The pruned list keeps games that have paused their drawing: a page lists what can be
// added, while only a target search needs a game that is drawing now.
HRESULT GetGameSources(Dlg& dlg, CString& value, const PropertyRequest&)
{
    CCorvixGameSourceXML games;
    dlg.PruneGameSourceList(games, false);
    return WriteRecordXml(games, L"configuration", value);
}

// ---- Plain values ----

template <class Kind, auto Member> using OutputsField = PropertyRecordField<Dlg, &Dlg::m_outputs, Kind, Member>;

const Row kStreamRows[] = {
    OutputsField<IntText, &MainDlgOutputs::streamsConnected>::Row(L"streamsconnected"),
    {L"streamsmaxres:", &GetLargestOutputSize, nullptr},
    {L"streamdrops:", &GetDroppedFrames, nullptr},
    {L"streamtime:", &GetStreamTime, nullptr},
    {L"streamvcamconn", &GetActiveVCamClients, nullptr},
    Row{L"camshare", &GetCameraShare, &SetCameraShare}.Takes(value_kind::Flag()),
    PropertyField<Dlg, PlainText, &Dlg::m_graphControl>::Row(L"graphcontrol"),
    OutputsField<PlainText, &MainDlgOutputs::graphControlStream>::Row(L"graphcontrolstream"),
    OutputsField<PlainText, &MainDlgOutputs::graphControlReplay>::Row(L"graphcontrolreplay"),
    PropertyField<Dlg, PlainText, &Dlg::m_graphRendererConfig>::Row(L"graphrendererconfig"),
    {L"vcamconn", &OutputsField<IntText, &MainDlgOutputs::vcamState>::Get, nullptr},
    {L"recstat", &GetRecordingStatistics, nullptr},
    {L"gsenum", &GetGameSources, nullptr},
    {L"dshowenum:", &GetDirectShowDevices, nullptr},
    {L"wasapienum", &GetAudioEndpoints, nullptr},
    {L"swgfx", &PropertyField<Dlg, IntText, &Dlg::m_softwareGraphics>::Get, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> StreamPropertyRows() { return kStreamRows; }

// Runs on the capture engine's threads; the lock keeps the server alive meanwhile.
// A broadcast that fails is the sharing's business, not the capture's.
HRESULT CCorvixMavrenDlg::ShareCameraFrame(const CString& id, CCamerasShareMsg* message)
{
    ScopedLock lock(m_outputs.cameraShareLock);
    if (m_outputs.cameraShare) m_outputs.cameraShare->Broadcast(id, message);
    return S_OK;
}
