#include "sources/KnownDeviceChecks.h"

#include <windows.h>

#include <vector>

#include "core/StringHelpers.h"
#include "interfaces/ElgatoCapture.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/VideoPlaceGlobal.h"
#include "model/VideoSourcePlace.h"
#include "platform/ComPtr.h"
#include "platform/HResult.h"
#include "sources/GraphAccess.h"
#include "sources/MediaTypes.h"
#include "sources/PnpDeviceIds.h"

namespace {

// Physical connector types of crossbar pins.
constexpr long kPhysVideoDecoder = 12;
constexpr long kPhysComponent = 5;
constexpr long kPhysSerialDigital = 6;
constexpr long kPhysAudioDecoder = 0x1009;
constexpr long kPhysSpdif = 0x1004;
constexpr long kFirstAudioType = 0x1000;

constexpr ULONGLONG kCleanTimestamps = 0x200000;
constexpr ULONGLONG kCheckTimestamps = 0x400000;

// An upper-cased filter name that starts with "AVERMEDIA" and names the model later.
bool IsAverMediaModel(IBaseFilter* filter, const wchar_t* model, const wchar_t* other = nullptr)
{
    FILTER_INFO info{};
    if (!filter || FAILED(filter->QueryFilterInfo(&info))) return false;
    if (info.pGraph) info.pGraph->Release();
    CString name(info.achName);
    name.MakeUpper();
    if (!StringStartsWith(name, L"AVERMEDIA")) return false;
    const CString rest = name.Mid(9);
    return rest.Find(model) >= 0 || (other && rest.Find(other) >= 0);
}

// The video capture pin carries uncompressed video.
bool IsUncompressedVideoPin(IGraphBuilderEngine* graph)
{
    MediaKind kind;
    if (FAILED(GetConnectionMediaKind(QueryGraphNode<IPin>(graph, L"Live:VideoCapturePin").Get(), kind))) return false;
    return kind.majortype == kMediaTypeVideo && !kind.temporalCompression;
}

HRESULT StoreSize(CVideoPlaceGlobalCam& record, int32_t width, int32_t height, int32_t currentWidth,
                  int32_t currentHeight)
{
    if (width == currentWidth && height == currentHeight) return 1;
    record.m_width = width;
    record.m_height = height;
    return 0;
}

// The output the crossbar routes 'input' to, with its related pair.
struct CrossbarRoute {
    long output = -1, input = -1, relatedOutput = -1, relatedInput = -1;
};

HRESULT Route(IAMCrossbar* crossbar, long output, long input)
{
    return output >= 0 && input >= 0 ? crossbar->Route(output, input) : S_FALSE;
}

bool IsLocked(IAMAnalogVideoDecoder* decoder)
{
    long locked = 0;
    return SUCCEEDED(decoder->get_HorizontalLocked(&locked)) && locked;
}

} // namespace

HRESULT SetStreamCorrectionMode(IGraphBuilderEngine* graph)
{
    ComPtr<IUnknown> audio;
    CString dump, interleaved;
    const bool clean = FAILED(GetGraphNode(graph, L"Live:AudioSource", audio)) &&
                       (FAILED(GetGraphText(graph, L"source\\hwdump", dump)) || dump.IsEmpty()) &&
                       SUCCEEDED(GetGraphText(graph, L"source\\interleaved", interleaved)) && !interleaved.IsEmpty() &&
                       ParseLong(interleaved) == 0 && IsUncompressedVideoPin(graph);
    OutputDebugStringW(clean ? L"cleanTS\n" : L"checkTS\n");
    ComPtr<IUnknown> effect;
    ComPtr<IKRFilterProp> control;
    if (SUCCEEDED(GetGraphEffect(graph, L"KRStreamCorr0", effect)) && SUCCEEDED(effect.As(control)))
        control->SetFlags(clean ? kCleanTimestamps : kCheckTimestamps);
    return S_OK;
}

HRESULT ConfigureCaptureAudioPins(IGraphBuilderEngine* graph)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    return SetStreamCorrectionMode(graph);
}

HRESULT CheckCaptureInputResolution(CCorvixMavrenDlg* owner, CVideoPlaceGlobalCam& record, IKsPropertySet* card,
                                    int32_t width, int32_t height)
{
    RETURN_HR_IF_NULL(E_POINTER, card);
    const SIZE output = owner ? owner->m_settings.RenderSize() : SIZE{0, 0};
    const int64_t frameTime = owner ? owner->m_frameTime : 0;
    uint32_t format[4] = {2, uint32_t(output.cx), uint32_t(output.cy),
                          frameTime >= 0 && frameTime <= 0xFFFFFFFF ? uint32_t(frameTime) : 0};
    card->Set(kCardOutputFormatSet, 0, format, sizeof(format), format, sizeof(format));
    DWORD returned = 0;
    const HRESULT read = card->Get(kCardOutputFormatSet, 0, format, sizeof(format), format, sizeof(format), &returned);
    if (FAILED(read)) {
        BYTE input[14]{};
        RETURN_IF_FAILED(card->Get(kCardInputFormatSet, 20, nullptr, 0, input, sizeof(input), &returned));
        uint16_t kind = 0, inputWidth = 0, inputHeight = 0;
        memcpy(&kind, input, 2);
        memcpy(&inputWidth, input + 4, 2);
        memcpy(&inputHeight, input + 6, 2);
        RETURN_HR_IF(E_FAIL, kind != 2 || !inputWidth || !inputHeight);
        return StoreSize(record, inputWidth, inputHeight, width, height);
    }
    int32_t inputWidth = int32_t(format[1]), inputHeight = int32_t(format[2]);
    RETURN_HR_IF(E_FAIL, inputWidth <= 0 || inputHeight <= 0);
    // The C985 reports 1080 lines while it sends 720 to a smaller output.
    ComPtr<IBaseFilter> filter;
    if (inputWidth == 1920 && inputHeight == 1080 && (output.cx < 1281 || output.cy <= 720) &&
        SUCCEEDED(card->QueryInterface(__uuidof(IBaseFilter), filter.PutVoid())) && IsAverMediaModel(filter.Get(), L"C985")) {
        inputWidth = 1280;
        inputHeight = 720;
    }
    return StoreSize(record, inputWidth, inputHeight, width, height);
}

HRESULT CheckRoutedInputSignal(CCorvixMavrenDlg*, CVideoPlaceGlobalCam& record, IAMCrossbar* crossbar, IKsPropertySet* card)
{
    RETURN_HR_IF(E_POINTER, !crossbar || !card);
    long outputs = 0, inputs = 0;
    RETURN_IF_FAILED(crossbar->get_PinCounts(&outputs, &inputs));
    for (long output = 0; output < outputs; ++output) {
        long related = 0, type = 0;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, output, &related, &type)) || type != kPhysVideoDecoder) continue;
        long input = -1;
        RETURN_IF_FAILED(crossbar->get_IsRoutedTo(output, &input));
        RETURN_IF_FAILED(crossbar->get_CrossbarPinInfo(TRUE, input, &related, &type));
        RETURN_HR_IF(E_FAIL, type != kPhysComponent && type != kPhysSerialDigital);
        BYTE value[20]{};
        DWORD returned = 0;
        RETURN_IF_FAILED(card->Get(kCardSignalSet, type == kPhysComponent ? 1 : 2, nullptr, 0, value, sizeof(value), &returned));
        int32_t signal = 0;
        memcpy(&signal, value, sizeof(signal));
        if (record.m_runtimeState == -1) {
            record.m_runtimeState = signal;
            return 1;
        }
        if (signal != 0 && signal != record.m_runtimeState) {
            record.m_runtimeState = signal;
            return 0;
        }
        return 1;
    }
    return E_FAIL;
}

HRESULT RouteLiveGamerHdSpdifAudio(CCorvixMavrenDlg*, const wchar_t* moniker, IAMCrossbar* crossbar)
{
    CString vendor, device;
    if (FAILED(ParsePciIds(moniker, vendor, device)) || vendor != L"1af2" || device != L"a001") return E_FAIL;
    RETURN_HR_IF_NULL(E_POINTER, crossbar);
    long outputs = 0, inputs = 0;
    RETURN_IF_FAILED(crossbar->get_PinCounts(&outputs, &inputs));
    for (long output = 0; output < outputs; ++output) {
        long related = 0, type = 0;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, output, &related, &type)) || type != kPhysAudioDecoder) continue;
        long routed = -1;
        if (SUCCEEDED(crossbar->get_IsRoutedTo(output, &routed)) && routed >= 0 &&
            SUCCEEDED(crossbar->get_CrossbarPinInfo(TRUE, routed, &related, &type)))
            return 1;
        for (long input = 0; input < inputs; ++input) {
            if (FAILED(crossbar->get_CrossbarPinInfo(TRUE, input, &related, &type)) || type != kPhysSpdif) continue;
            const HRESULT routedNow = crossbar->Route(output, input);
            OutputDebugStringW(L"Live Gamer HD route SPDIF -> Audio\n");
            return routedNow;
        }
        return E_NOINTERFACE;
    }
    return E_NOINTERFACE;
}

HRESULT ApplyElgatoDeviceSetting(CCorvixMavrenDlg*, IUnknown* filter, const CVideoSourcePlace& settings, uint64_t,
                                 CVideoPlaceGlobalCam& record)
{
    ComPtr<IElgatoDevice> device;
    if (!filter || FAILED(filter->QueryInterface(__uuidof(IElgatoDevice), device.PutVoid()))) return 1;
    if (record.m_runtimeValue == 0) record.m_runtimeValue = 16;
    std::vector<CString> parts;
    SplitToVector(parts, settings.m_item, L':');
    // A source that names its device keeps the device's own setting: the record
    // is for the device the filter chose, and writing it could change another one.
    if (parts.size() >= 3 && !parts[2].IsEmpty()) return 1;
    ComPtr<IElgatoDeviceSettings> store;
    RETURN_IF_FAILED(filter->QueryInterface(__uuidof(IElgatoDeviceSettings), store.PutVoid()));
    BYTE block[kElgatoSettingsRecordSize]{};
    RETURN_IF_FAILED(store->GetSettings(block));
    const int32_t value = record.m_runtimeValue, one = 1;
    memcpy(block + 520, &value, sizeof(value));
    memcpy(block + 556, &one, sizeof(one));
    return store->SetSettings(block);
}

bool IsNotClassicHdPvr(const wchar_t* moniker)
{
    CString lower(moniker ? moniker : L"");
    lower.MakeLower();
    if (StringStartsWith(lower, L"@device:pnp:\\\\?\\root#hcwd1cap#")) return false;
    CString vendor, product;
    if (SUCCEEDED(ParseUsbIds(lower, vendor, product)) && vendor == L"2040" && product != L"f810") return false;
    return true;
}

HRESULT SearchCrossbarForSignal(IGraphBuilderEngine* graph)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    const ComPtr<IAMAnalogVideoDecoder> decoder = QueryGraphNode<IAMAnalogVideoDecoder>(graph, L"Live:VideoSource");
    const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph, L"Live:VideoCrossbar1");
    if (!decoder || !crossbar) return 1;
    if (IsAverMediaModel(QueryGraphNode<IBaseFilter>(graph, L"Live:VideoSource").Get(), L"C985", L"C875")) return 1;
    if (IsLocked(decoder.Get())) return 0;

    long outputs = 0, inputs = 0;
    RETURN_IF_FAILED(crossbar->get_PinCounts(&outputs, &inputs));
    CrossbarRoute saved;
    for (long output = 0; output < outputs && saved.output < 0; ++output) {
        long related = 0, type = 0;
        if (FAILED(crossbar->get_CrossbarPinInfo(FALSE, output, &related, &type)) || type < 1 || type >= kFirstAudioType)
            continue;
        saved.output = output;
        saved.relatedOutput = related;
        crossbar->get_IsRoutedTo(output, &saved.input);
        if (related >= 0) crossbar->get_IsRoutedTo(related, &saved.relatedInput);
    }
    if (saved.output < 0) return 1;
    for (long input = 0; input < inputs; ++input) {
        long related = -1, type = 0;
        if (FAILED(crossbar->get_CrossbarPinInfo(TRUE, input, &related, &type)) || type < 1 || type >= kFirstAudioType ||
            crossbar->CanRoute(saved.output, input) != S_OK)
            continue;
        const bool pair = related >= 0 && saved.relatedOutput >= 0;
        if (pair && crossbar->CanRoute(saved.relatedOutput, related) != S_OK) continue;
        Route(crossbar.Get(), saved.output, input);
        if (pair) Route(crossbar.Get(), saved.relatedOutput, related);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt) Sleep(250);
            if (IsLocked(decoder.Get())) return 0;
        }
    }
    Route(crossbar.Get(), saved.output, saved.input);
    Route(crossbar.Get(), saved.relatedOutput, saved.relatedInput);
    return 1;
}

HRESULT ApplyAverMediaCrossbarFix(IGraphBuilderEngine* graph)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    if (!IsAverMediaModel(QueryGraphNode<IBaseFilter>(graph, L"Live:VideoSource").Get(), L"C985", L"C875"))
        return S_FALSE;
    const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph, L"Live:VideoCrossbar1");
    RETURN_HR_IF_NULL(E_NOINTERFACE, crossbar);
    long outputs = 0, inputs = 0;
    RETURN_IF_FAILED(crossbar->get_PinCounts(&outputs, &inputs));
    for (long output = 0; output < outputs; ++output) {
        long input = -1;
        if (crossbar->get_IsRoutedTo(output, &input) == S_OK) Route(crossbar.Get(), output, input);
    }
    return S_OK;
}
