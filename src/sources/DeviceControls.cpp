// The controls of a capture source's graph nodes as source queries: camera
// control and picture values, crossbars, extension units, stream formats and the
// capture card's own blocks.
// The platform headers want this order: strmif before ks before devicetopology.
#include <strmif.h>
#include <ks.h>
#include <devicetopology.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/PropertyTable.h"
#include "sources/CameraControl.h"
#include "sources/MediaTypes.h"
#include "sources/SourceQuery.h"
#include "sources/VideoSource.h"

namespace {

constexpr GUID kMediaTypeStream = corvix_uuid::Parse("E436EB83-524F-11CE-9F53-0020AF0BA770");

// A piece of a ':' list; empty past the end.
const CString& Part(const std::vector<CString>& parts, size_t index)
{
    static const CString kNone;
    return index < parts.size() ? parts[index] : kNone;
}

template <class Interface> HRESULT QueryNode(CVideoSource& source, const wchar_t* nodeName, ComPtr<Interface>& out)
{
    ComPtr<IUnknown> node;
    RETURN_IF_FAILED(GetSourceGraphNode(source, nodeName, node.Put()));
    return FAILED(node.As(out)) ? E_NOINTERFACE : S_OK;
}

// --- Camera control and picture values: both interfaces have the same shape.

template <class Control> HRESULT ControlValueQuery(SourceQuery& query, const wchar_t* command)
{
    ComPtr<Control> control;
    RETURN_IF_FAILED(QueryNode(query.source, L"Live:VideoSource", control));
    CString word, rest;
    SplitAtChar(word, rest, command, L':');
    if (!wcschr(command, L':')) return kPropertyNotFound;
    const long property = ParseLong(rest);
    if (word == L"range") {
        if (!query.get) return E_INVALIDARG;
        long minimum = 0, maximum = 0, delta = 0, defaultValue = 0, caps = 0;
        const HRESULT hr = control->GetRange(property, &minimum, &maximum, &delta, &defaultValue, &caps);
        query.value.Format(L"hr=%u,min=%d,max=%d,delta=%d,default=%d,caps=%d", unsigned(hr), int(minimum), int(maximum),
                           int(delta), int(defaultValue), int(caps));
        return S_OK;
    }
    if (word != L"value") return kPropertyNotFound;
    if (query.get) {
        long current = 0, flags = 0;
        RETURN_IF_FAILED(control->Get(property, &current, &flags));
        query.value.Format(L"%d,%d", int(current), int(flags));
        return S_OK;
    }
    if (query.value.IsEmpty()) return E_INVALIDARG;
    CString number, flags;
    SplitAtChar(number, flags, query.value, L',');
    return control->Set(property, ParseLong(number), ParseLong(flags));
}

// --- Crossbars.

HRESULT CrossbarRoute(SourceQuery& query, IAMCrossbar* crossbar, const std::vector<CString>& parts, int index)
{
    HRESULT result = S_OK;
    if (query.get) {
        if (parts.size() < 3) return E_INVALIDARG;
        query.value.Format(L"hr=%u", unsigned(crossbar->Route(ParseLong(parts[1]), ParseLong(parts[2]))));
    } else {
        if (parts.size() < 2) return E_INVALIDARG;
        result = crossbar->Route(ParseLong(parts[1]), ParseLong(query.value));
    }
    // The device's remembered settings follow the routing, whatever the route answered.
    if (wcscmp(query.source.GetSourceKind(), L"moniker") == 0)
        if (CVideoPlaceGlobalCam* record = query.source.GetDeviceSettings())
            FormatCrossbarRoutes(crossbar, index == 1 ? record->m_xbarRoute1 : record->m_xbarRoute2);
    return result;
}

HRESULT CrossbarGet(SourceQuery& query, IAMCrossbar* crossbar, const std::vector<CString>& parts)
{
    const CString& word = parts[0];
    if (word == L"pincounts") {
        long outputs = 0, inputs = 0;
        RETURN_IF_FAILED(crossbar->get_PinCounts(&outputs, &inputs));
        query.value.Format(L"output=%d,input=%d", int(outputs), int(inputs));
        return S_OK;
    }
    if (word == L"pininfo_output" || word == L"pininfo_input") {
        long related = 0, type = 0;
        const HRESULT hr = crossbar->get_CrossbarPinInfo(word == L"pininfo_input", ParseLong(Part(parts, 1)), &related, &type);
        query.value.Format(L"hr=%u,related=%d,type=%d", unsigned(hr), int(related), int(type));
        return S_OK;
    }
    if (word == L"routedto") {
        long input = 0;
        const HRESULT hr = crossbar->get_IsRoutedTo(ParseLong(Part(parts, 1)), &input);
        query.value.Format(L"hr=%u,input=%d", unsigned(hr), int(input));
        return S_OK;
    }
    // "canroute"
    if (parts.size() < 3) return E_INVALIDARG;
    query.value.Format(L"hr=%u", unsigned(crossbar->CanRoute(ParseLong(parts[1]), ParseLong(parts[2]))));
    return S_OK;
}

// --- Extension units.

// The topology node whose extension unit answers the property set; 0xFFFFFFFF
// when none answers but the last node is one; E_FAIL when the last is none.
HRESULT FindExtensionUnitNode(IKsControl* control, IKsTopologyInfo* topology, const GUID& set, ULONG& nodeId)
{
    DWORD count = 0;
    RETURN_IF_FAILED(topology->get_NumNodes(&count));
    bool lastIsUnit = false;
    for (DWORD index = 0; index < count; ++index) {
        GUID type{};
        lastIsUnit = SUCCEEDED(topology->get_NodeType(index, &type)) && type == kKsNodeTypeDevSpecific;
        if (!lastIsUnit) continue;
        KSP_NODE support{};
        support.Property.Set = set;
        support.Property.Flags = KSPROPERTY_TYPE_SETSUPPORT | KSPROPERTY_TYPE_TOPOLOGY;
        support.NodeId = index;
        ULONG returned = 0;
        if (SUCCEEDED(control->KsProperty(&support.Property, sizeof(support), nullptr, 0, &returned))) {
            nodeId = index;
            return S_OK;
        }
    }
    if (!lastIsUnit) return E_FAIL;
    nodeId = 0xFFFFFFFF;
    return S_OK;
}

// --- The capture card's blocks.

template <class T> T ReadAt(const BYTE* block, size_t offset)
{
    T value;
    memcpy(&value, block + offset, sizeof(value));
    return value;
}

// Whether the filter delivers a compressed stream on one of its output pins.
bool HasCompressedOutput(IBaseFilter* filter)
{
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Put())) || !pins) return false;
    bool compressed = false;
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_DIRECTION direction{};
        if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) continue;
        AM_MEDIA_TYPE type{};
        if (FAILED(pin->ConnectionMediaType(&type))) continue;
        compressed = compressed || type.majortype == kMediaTypeStream;
        CoTaskMemFree(type.pbFormat);
        if (type.pUnk) type.pUnk->Release();
    }
    return compressed;
}

HRESULT CaptureCardDelay(SourceQuery& query, IUnknown* node)
{
    ComPtr<ICaptureCardDelay> delay;
    ComPtr<IBaseFilter> filter;
    if (FAILED(node->QueryInterface(__uuidof(ICaptureCardDelay), delay.PutVoid())) ||
        FAILED(node->QueryInterface(__uuidof(IBaseFilter), filter.PutVoid())))
        return E_NOINTERFACE;
    LONG milliseconds = 0;
    RETURN_IF_FAILED(delay->GetActualDelay(HasCompressedOutput(filter) ? TRUE : FALSE, &milliseconds));
    query.value.Format(L"%d", int(milliseconds));
    return S_OK;
}

HRESULT ReadCaptureCardInfo(IUnknown* node, std::vector<BYTE>& info)
{
    ComPtr<ICaptureCardHandle> handle;
    ComPtr<ICaptureCardInfo> device;
    if (FAILED(node->QueryInterface(__uuidof(ICaptureCardHandle), handle.PutVoid())) ||
        FAILED(node->QueryInterface(__uuidof(ICaptureCardInfo), device.PutVoid())))
        return E_NOINTERFACE;
    std::vector<BYTE> block(kCaptureCardBlockSize);
    RETURN_IF_FAILED(handle->GetDeviceBlock(block.data(), ULONG(block.size())));
    info.assign(kCaptureCardInfoSize, 0);
    return device->GetDeviceInfo(ReadAt<uint32_t>(block.data(), kCaptureCardDeviceOffset), info.data(),
                                 ULONG(info.size()));
}

void FormatCaptureCardCaps(CString& out, const BYTE* info)
{
    CString bus;
    const uint16_t vendor = ReadAt<uint16_t>(info, 1032), product = ReadAt<uint16_t>(info, 1034);
    switch (ReadAt<uint32_t>(info, 1028)) {
    case 0: bus.Format(L"bustype:usb2,vid:%u,pid:%u", unsigned(vendor), unsigned(product)); break;
    case 1:
        bus.Format(L"bustype:pci,vid:%u,pid:%u,subvid:%u,subpid:%u", unsigned(vendor), unsigned(product),
                   unsigned(ReadAt<uint16_t>(info, 1036)), unsigned(ReadAt<uint16_t>(info, 1038)));
        break;
    default: bus = L"bustype:unk"; break;
    }
    out.Format(L"type:%u,%s,raw:%u,compressed:%u", unsigned(ReadAt<uint32_t>(info, 1024)), bus,
               info[1040] ? 1u : 0u, info[1041] ? 1u : 0u);
}

} // namespace

HRESULT GetSourceGraphNode(CVideoSource& source, const wchar_t* nodeName, IUnknown** node)
{
    *node = nullptr;
    IGraphBuilderEngine* graph = source.GetRunningGraph();
    if (!graph) return E_INVALIDARG;
    RETURN_IF_FAILED(graph->GetNode(BStr(nodeName), node));
    return *node ? S_OK : E_NOINTERFACE;
}

HRESULT CameraControlQuery(SourceQuery& query, const wchar_t* command)
{
    return ControlValueQuery<IAMCameraControl>(query, command);
}

HRESULT VideoProcAmpQuery(SourceQuery& query, const wchar_t* command)
{
    return ControlValueQuery<IAMVideoProcAmp>(query, command);
}

HRESULT CrossbarQuery(SourceQuery& query, const wchar_t* command, int index)
{
    static const wchar_t* const kCommands[] = {L"pincounts", L"pininfo_output", L"pininfo_input", L"routedto",
                                               L"canroute", L"route"};
    std::vector<CString> parts;
    SplitToVector(parts, command, L':');
    if (std::none_of(std::begin(kCommands), std::end(kCommands), [&](const wchar_t* c) { return parts[0] == c; }))
        return kPropertyNotFound;
    CString nodeName;
    nodeName.Format(L"Live:VideoCrossbar%d", index);
    ComPtr<IUnknown> node;
    RETURN_IF_FAILED(GetSourceGraphNode(query.source, nodeName, node.Put()));
    ComPtr<IAMCrossbar> crossbar;
    RETURN_IF_FAILED(node.As(crossbar));
    if (parts[0] == L"route") return CrossbarRoute(query, crossbar, parts, index);
    if (!query.get) return E_INVALIDARG;
    return CrossbarGet(query, crossbar, parts);
}

HRESULT ExtensionUnitQuery(SourceQuery& query)
{
    std::vector<CString> parts;
    SplitToVector(parts, query.name, L':');
    if (parts.size() < 3) return E_INVALIDARG;
    GUID set{};
    RETURN_IF_FAILED(IIDFromString(parts[1], &set));
    const ULONG id = ParseULong(parts[2]);

    ComPtr<IUnknown> node;
    RETURN_IF_FAILED(GetSourceGraphNode(query.source, L"Live:VideoSource", node.Put()));
    ComPtr<IKsControl> control;
    ComPtr<IKsTopologyInfo> topology;
    RETURN_IF_FAILED(node.As(control));
    RETURN_IF_FAILED(node.As(topology));
    ULONG nodeId = 0;
    RETURN_IF_FAILED(FindExtensionUnitNode(control, topology, set, nodeId));

    KSP_NODE property{};
    property.Property.Set = set;
    property.Property.Id = id;
    property.Property.Flags = (query.get ? KSPROPERTY_TYPE_GET : KSPROPERTY_TYPE_SET) | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = nodeId;
    LONG data = query.get ? 0 : LONG(property_text::ParseInt(query.value));
    ULONG returned = 0;
    RETURN_IF_FAILED(control->KsProperty(&property.Property, sizeof(property), &data, sizeof(data), &returned));
    if (query.get) query.value.Format(L"%d", int(data));
    return S_OK;
}

HRESULT StreamFormatsQuery(SourceQuery& query)
{
    if (query.source.m_type != kSourceDevice) return E_UNEXPECTED;
    if (!query.get) return E_NOTIMPL;
    ComPtr<IUnknown> node;
    RETURN_IF_FAILED(GetSourceGraphNode(query.source, L"Live:VideoCapturePin", node.Put()));
    ComPtr<IAMStreamConfig> config;
    RETURN_IF_FAILED(node.As(config));
    int count = 0, size = 0;
    RETURN_IF_FAILED(config->GetNumberOfCapabilities(&count, &size));
    std::vector<BYTE> caps(size_t(std::max(size, 128)));
    CString formats, subtype;
    for (int index = 0; index < count; ++index) {
        AM_MEDIA_TYPE* raw = nullptr;
        const HRESULT hr = config->GetStreamCaps(index, &raw, caps.data());
        const std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter> type(raw);
        if (FAILED(hr) || !type) continue;
        const BITMAPINFOHEADER* header = nullptr;
        REFERENCE_TIME frameTime = 0;
        if (const VIDEOINFOHEADER* info = GetVideoInfoHeader(*type)) {
            header = &info->bmiHeader;
            frameTime = info->AvgTimePerFrame;
        } else if (const VIDEOINFOHEADER2* info2 = GetVideoInfoHeader2(*type)) {
            header = &info2->bmiHeader;
            frameTime = info2->AvgTimePerFrame;
        }
        if (!header) continue;
        FormatGuid(subtype, type->subtype);
        formats.AppendFormat(L"width:%d,height:%d,frametime:%I64d,subtype:%s|", int(header->biWidth),
                             int(header->biHeight), int64_t(frameTime), subtype);
    }
    query.value = formats.Trim(L"|");
    return S_OK;
}

HRESULT CaptureCardQuery(SourceQuery& query)
{
    const CString name(query.name);
    const bool delay = name == L"elgatoactualdelay";
    if (!delay && name != L"elgato:devname" && name != L"elgato:devcaps") return kPropertyNotFound;
    if (!query.get) return E_INVALIDARG;
    ComPtr<IUnknown> node;
    RETURN_IF_FAILED(GetSourceGraphNode(query.source, L"Live:VideoSource", node.Put()));
    if (delay) return CaptureCardDelay(query, node);
    std::vector<BYTE> info;
    RETURN_IF_FAILED(ReadCaptureCardInfo(node, info));
    if (name == L"elgato:devcaps") {
        FormatCaptureCardCaps(query.value, info.data());
        return S_OK;
    }
    constexpr size_t kNameOffset = 512, kNameLength = (1024 - kNameOffset) / sizeof(wchar_t);
    const auto* text = reinterpret_cast<const wchar_t*>(info.data() + kNameOffset);
    query.value = CString(text, int(wcsnlen(text, kNameLength)));
    return S_OK;
}
