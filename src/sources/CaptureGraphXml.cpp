// The "<configure>" document of a file or live-device source for the graph-builder
// engine: one template with slots, then finished by path.
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "model/KnownCaptureDevices.h"
#include "platform/HResult.h"
#include "sources/CaptureGraphBuild.h"
#include "sources/KRMediaEnum.h"
#include "sources/VideoSource.h"

namespace {

// Slots in order: A graph control, B videofmt lines, C renderer configuration,
// D audio target, E-J video effects, K audio decoder.
constexpr wchar_t kTemplate[] =
    L"<configure>\r\n"
    L"%s\r\n"
    L"\t<source>\r\n"
    L"%s"
    L"\t</source>\r\n"
    L"\t<target type=\"render\" video=\"1\" audio=\"1\">\r\n"
    L"\t\t<video rendprior=\"VMR9R\" extcopy=\"1\">\r\n"
    L"\t\t\t%s\r\n"
    L"\t\t</video>\r\n"
    L"\t\t%s\r\n"
    L"\t</target>\r\n"
    L"\t<params>\r\n"
    L"\t\t<event />\r\n"
    L"\t</params>\r\n"
    L"\t<videostream vih2=\"1\">\r\n"
    L"\t\t<params />\r\n"
    L"%s%s%s%s%s%s"
    L"\t</videostream>\r\n"
    L"\t<audiostream>\n"
    L"%s"
    L"\t\t<effect id=\"KRAudioGain\" clsid=\"{B1367E5A-7B46-44F8-B8DD-AEA973561E75}\" optional=\"1\" />\n"
    L"\t\t<effect id=\"KRAudioDelay\" clsid=\"{C723ED1E-C0C8-4fe6-A5A4-493194303DB6}\" optional=\"1\" />\r\n"
    L"\t</audiostream>\n"
    L"</configure>";

constexpr wchar_t kDepthGreenScreenSource[] = L"{4D8A1B18-1868-4893-9692-8ABBB161649D}";
constexpr wchar_t kDeckLinkSource[] = L"{BD82B5E2-D4B5-4DD2-ACDF-3925A4A517E6}";
constexpr wchar_t kDeckLinkPrefix[] = L"@device:pnp:\\\\?\\decklink#avstream#";
constexpr int64_t kAudioTimeShift = 2000000;

struct PathValue {
    const wchar_t* path;
    const wchar_t* value;
};

// A file source: the engine checks and may skip the decoders and takes streams as they come.
constexpr PathValue kFileWrites[] = {
    {L"videostream\\checkdecoder", L"1"}, {L"audiostream\\checkdecoder", L"1"}, {L"videostream\\optional", L"1"},
    {L"audiostream\\optional", L"1"},     {L"videostream\\native", L"1"},       {L"target\\video\\trydirect", L"1"},
    {L"target\\video\\trydecoder", L"1"}, {L"target\\video\\extcopy", L"1"},    {L"videostream\\nostrm", L"1"},
};
constexpr PathValue kNetworkVideoWrites[] = {
    {L"audiostream\\capturelatency", L"100"}, {L"target\\video\\rendprior", L"DX11S"}};
// A live source: the writes of the card, or of a device without decoder or with the smart-camera effect.
constexpr PathValue kKnownCardWrites[] = {
    {L"videostream\\nodec", L"1"}, {L"audiostream\\nodec", L"1"}, {L"target\\video\\extcopy", L"0"}};
constexpr PathValue kNoDecoderWrites[] = {{L"videostream\\nodec", L"1"}, {L"target\\video\\extcopy", L"0"}};
constexpr PathValue kSmartCamWrites[] = {{L"target\\video\\extcopy", L"0"}};
constexpr PathValue kExternalSyncWrites[] = {{L"target\\video\\extsync", L"1"}};
constexpr PathValue kTryDirectWrites[] = {{L"target\\video\\trydirect", L"2"}};
constexpr PathValue kDirectOffWrites[] = {
    {L"target\\video\\trydirect", L"0"}, {L"target\\video\\trydecoder", L"0"}, {L"target\\video\\extcopy", L"1"}};
constexpr PathValue kLiveAudioWrites[] = {{L"source\\audioint", L"1"}, {L"audiostream\\capturelatency", L"100"}};

template <size_t N> HRESULT WriteAll(CKRXMLParser2& document, const PathValue (&writes)[N])
{
    for (const PathValue& write : writes) RETURN_IF_FAILED(document.SetAttribute(write.path, write.value));
    return S_OK;
}

const CString& AudioTarget(const CVideoSourcePlace& settings, const CaptureGraphSettings& graph)
{
    if (settings.m_soundDev == 2 && !graph.soundDevices[2].IsEmpty()) return graph.soundDevices[2];
    if (settings.m_soundDev == 1 && !graph.soundDevices[1].IsEmpty()) return graph.soundDevices[1];
    return graph.soundDevices[0];
}

CString RendererPriority(const CaptureGraphBuild& build, uint32_t type)
{
    CString priority = (build.flags & kGraphDx11)         ? L"DX11R"
                       : (build.flags & kGraphDx11Shared) ? L"DX11S"
                       : build.preferEvr                  ? L"EVR9R:VMR9R"
                                                          : L"VMR9R";
    if (type == kSourceMediaFile) priority += L":NULL";
    return priority;
}

// The options an RTSP address gets unless it names them: TCP transport and a timeout.
CString RtspDefaults(const CString& file)
{
    const int split = file.Find(L"\\\\");
    if (split < 0) return L"\\\\rtsp_transport:tcp&stimeout:3000000";
    const CString options = file.Mid(split + 2);
    auto names = [&](const wchar_t* name) {
        return StringStartsWith(options, name) || options.Find(CString(L"&") + name) >= 0;
    };
    CString added;
    if (!names(L"rtsp_transport:")) added += L"&rtsp_transport:tcp";
    if (!names(L"stimeout:")) added += L"&stimeout:3000000";
    return added;
}

HRESULT WriteFileSource(CKRXMLParser2& document, const CVideoSourcePlace& settings, const CaptureGraphSettings& graph,
                        uint32_t flags)
{
    RETURN_IF_FAILED(WriteAll(document, kFileWrites));
    if (StringStartsWith(settings.m_item, L"kvondi:")) RETURN_IF_FAILED(WriteAll(document, kNetworkVideoWrites));
    CString file, extra;
    SplitAtChar(file, extra, settings.m_item, L'*');
    const bool rtsp = StringStartsWith(CString(file).MakeLower(), L"rtsp://");
    CString options;
    if ((flags & kGraphExtReader) && rtsp) options = RtspDefaults(file);
    const CString path = FormatString(L"%s%s*0", file, options);
    RETURN_IF_FAILED(document.SetAttribute(L"source\\type", L"file"));
    RETURN_IF_FAILED(document.SetAttribute(L"source\\videofile", path));
    RETURN_IF_FAILED(document.SetAttribute(L"source\\audiofile", path));
    RETURN_IF_FAILED(document.SetAttribute(L"source\\extreader", (flags & kGraphExtReader) ? L"1" : L"0"));
    return document.SetAttributeInt(L"source\\intsplitter", graph.internalSplitter);
}

// A "clsid:{filter}:device" moniker names a filter and its device; others are the device.
void SplitFilterMoniker(const CString& moniker, CString& clsid, CString& device)
{
    clsid.Empty();
    device = moniker;
    if (!StringStartsWith(moniker, L"clsid:")) return;
    SplitAtChar(clsid, device, moniker.Mid(6), L':');
}

// The DeckLink capture device whose moniker matches, apart from its changing suffix.
CString CurrentDeckLinkMoniker(const CString& item)
{
    CString wanted(item);
    if (!NormalizeDeckLinkMoniker(wanted)) return item;
    CKRMediaEnumVSrc devices;
    for (const CKRMediaEnumDev& device : devices.Devices()) {
        CString name(device.m_displayName);
        NormalizeDeckLinkMoniker(name);
        if (name.CompareNoCase(wanted) == 0) return device.m_displayName;
    }
    return item;
}

HRESULT WriteDeviceAttributes(CKRXMLParser2& document, const CVideoSourcePlace& settings, const CaptureGraphBuild& build)
{
    CString video = CurrentDeckLinkMoniker(settings.m_item);
    if (build.smartCam == 2) video = FormatString(L"clsid:%s:%s", kDepthGreenScreenSource, video);
    if (settings.m_liveSrcMode == 1 && StartsWithNoCase(video, kDeckLinkPrefix))
        video = FormatString(L"clsid:%s:%s", kDeckLinkSource, video);
    CString videoClsid, videoDevice;
    SplitFilterMoniker(video, videoClsid, videoDevice);
    if (build.flags & kGraphAudioOnly) {
        RETURN_IF_FAILED(document.SetAttribute(L"source\\audioclsid", videoClsid));
        RETURN_IF_FAILED(document.SetAttribute(L"source\\audiodev", videoDevice));
        return document.SetAttributeInt64(L"audiostream\\timeshift", kAudioTimeShift);
    }
    RETURN_IF_FAILED(document.SetAttribute(L"source\\videoclsid", videoClsid));
    RETURN_IF_FAILED(document.SetAttribute(L"source\\videodev", videoDevice));
    const CString& audio = settings.m_itemAudio;
    if (audio == L"none") return document.SetAttribute(L"source\\audioint", L"0");
    if (!audio.IsEmpty()) {
        CString audioClsid, audioDevice;
        SplitFilterMoniker(audio, audioClsid, audioDevice);
        RETURN_IF_FAILED(document.SetAttribute(L"source\\audioclsid", audioClsid));
        RETURN_IF_FAILED(document.SetAttribute(L"source\\audiodev", audioDevice));
        RETURN_IF_FAILED(document.SetAttribute(L"source\\audioint", L"0"));
        return document.SetAttributeInt64(L"audiostream\\timeshift", kAudioTimeShift);
    }
    if (!videoClsid.IsEmpty()) return S_OK;
    // A software capture filter with a companion audio filter of its own.
    const KnownCaptureDeviceMap& known = GetKnownCaptureDeviceMap();
    const auto found = known.find(CString(videoDevice).MakeUpper());
    if (found == known.end() || found->second.audioClsid.IsEmpty()) return S_OK;
    RETURN_IF_FAILED(document.SetAttribute(L"source\\audioclsid", found->second.audioClsid));
    return document.SetAttribute(L"source\\audioformat", L"1");
}

HRESULT WriteLiveSource(CKRXMLParser2& document, const CVideoSourcePlace& settings, const CaptureGraphBuild& build)
{
    RETURN_IF_FAILED(document.SetAttribute(L"source\\type", L"live"));
    RETURN_IF_FAILED(document.SetAttribute(L"source\\specialtune", build.deviceName));
    if (build.forceStream) RETURN_IF_FAILED(document.SetAttribute(L"source\\forcestream", L"1"));
    if (!build.deviceName.IsEmpty()) RETURN_IF_FAILED(WriteAll(document, kKnownCardWrites));
    else if (build.noDecoder) RETURN_IF_FAILED(WriteAll(document, kNoDecoderWrites));
    else if (build.smartCam == 1) RETURN_IF_FAILED(WriteAll(document, kSmartCamWrites));
    if (settings.m_liveClockSync == 2) RETURN_IF_FAILED(WriteAll(document, kExternalSyncWrites));
    RETURN_IF_FAILED(WriteAll(document, kTryDirectWrites));
    if (build.directOff) RETURN_IF_FAILED(WriteAll(document, kDirectOffWrites));
    RETURN_IF_FAILED(document.SetAttributeInt64(L"videostream\\timeshift", build.timeShift));
    RETURN_IF_FAILED(WriteAll(document, kLiveAudioWrites));
    if (settings.m_item.IsEmpty()) return S_OK;
    return WriteDeviceAttributes(document, settings, build);
}

HRESULT WriteEvents(CKRXMLParser2& document, uint64_t window, uint32_t message, intptr_t instanceData)
{
    if (!window) return document.SetAttribute(L"params\\event\\enable", L"0");
    RETURN_IF_FAILED(document.SetAttributeInt64(L"params\\event\\window", int64_t(window)));
    RETURN_IF_FAILED(document.SetAttributeInt(L"params\\event\\message", int(message)));
    return document.SetAttributeInt64(L"params\\event\\instdata", int64_t(instanceData));
}

HRESULT BuildDocument(const CVideoSourcePlace& settings, CString& xml, const CaptureGraphSettings& graph,
                      uint32_t flags, uint64_t eventWindow, uint32_t eventMessage, intptr_t instanceData)
{
    CaptureGraphBuild build;
    build.flags = flags;
    build.preferEvr = (flags & kGraphPreferEvr) != 0;
    FillDefaultCaptureSlots(settings, build);
    if (settings.m_type == kSourceDevice) ApplyCaptureDeviceRules(settings, build);

    const CString* slots = build.slots;
    const CString text = FormatString(kTemplate, graph.graphControl, slots[kSlotVideoFormats], graph.rendererConfig,
                                      AudioTarget(settings, graph), slots[kSlotVideoDecoder], slots[kSlotStreamCorr0],
                                      slots[kSlotDelayChain], slots[kSlotStreamCorr], slots[kSlotSmartCam],
                                      slots[kSlotClockSync], slots[kSlotAudioDecoder]);
    CKRXMLParser2 document;
    RETURN_IF_FAILED(document.LoadXml(text));

    RETURN_IF_FAILED(document.SetAttribute(L"target\\video\\rendprior", RendererPriority(build, settings.m_type)));
    if (flags & kGraphDx11) RETURN_IF_FAILED(document.SetAttribute(L"videostream\\dx11rcaps", L"1"));
    else if (flags & kGraphDx11Shared) RETURN_IF_FAILED(document.SetAttribute(L"videostream\\dx11scaps", L"1"));
    RETURN_IF_FAILED(WriteEvents(document, eventWindow, eventMessage, instanceData));
    RETURN_IF_FAILED(document.CreatePath(L"target\\audio"));
    RETURN_IF_FAILED(document.SetAttribute(L"target\\audio\\NullRenderer", L"1"));
    if (settings.m_type == kSourceMediaFile) RETURN_IF_FAILED(WriteFileSource(document, settings, graph, flags));
    else if (settings.m_type == kSourceDevice) RETURN_IF_FAILED(WriteLiveSource(document, settings, build));

    CString finished;
    RETURN_IF_FAILED(document.GetXml(finished));
    xml = std::move(finished);
    return S_OK;
}

} // namespace

HRESULT CVideoSource::BuildCaptureGraphXml(const CVideoSourcePlace& settings, CString& xml,
                                           const CaptureGraphSettings& graph, uint32_t flags, uint64_t eventWindow,
                                           uint32_t eventMessage, intptr_t instanceData)
{
    return ComBoundary(
        [&] { return BuildDocument(settings, xml, graph, flags, eventWindow, eventMessage, instanceData); });
}
