// The capture graph of a preloaded device: built from its capture-graph document
// and the device's remembered settings, with the workarounds of known cards, the
// hardware encoder's set-up and the reader graph of a hardware dump.
#include <windows.h>
#include <d3d9.h>
#include <strmif.h>
#include <vmr9.h>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "interfaces/VideoGrab.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixPreloadedSourceIsoloate.h"
#include "model/VideoSourcePlace.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/CameraControl.h"
#include "sources/GraphAccess.h"
#include "sources/HdPvrEncoder.h"
#include "sources/KnownDeviceChecks.h"
#include "sources/MediaTypes.h"
#include "sources/SourceAudio.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kDeviceGraphMessage = 1033;
constexpr HRESULT kHardwareDumpNotReady = 0x00040267;
constexpr GUID kSubtypeH264 = corvix_uuid::Parse("34363248-0000-0010-8000-00AA00389B71");
constexpr GUID kIsolatedCaptureSource = corvix_uuid::Parse("65014ED9-3651-483A-94AA-0DDDE28B6154");
constexpr GUID kVendorSourceSet = corvix_uuid::Parse("0218F181-0635-466A-BFBB-44B844760DA6");
constexpr GUID kVendorEncoderSet = corvix_uuid::Parse("BAB32C5E-78CA-4F24-A3C6-50BBFC9408B7");
constexpr ULONG kVendorResetId = 12;

ComPtr<IUnknown>& Slot(ExtSourceEntry& entry, ExtSourceEntry::ObjectRole role) { return entry.m_objects[role]; }

ComPtr<IGraphBuilderEngine> GraphIn(ExtSourceEntry& entry, ExtSourceEntry::ObjectRole role)
{
    ComPtr<IGraphBuilderEngine> graph;
    if (Slot(entry, role)) Slot(entry, role).As(graph);
    return graph;
}

// The camera record's format and settings into the document.
HRESULT CompleteFromRecord(CKRXMLParser2& xml, const CVideoPlaceGlobalCam& record)
{
    if (record.m_width > 0 && record.m_height > 0) {
        RETURN_IF_FAILED(xml.SetAttributeInt(L"source\\videocx", record.m_width));
        RETURN_IF_FAILED(xml.SetAttributeInt(L"source\\videocy", record.m_height));
    }
    if (record.m_frameTime > 0) RETURN_IF_FAILED(xml.SetAttributeInt64(L"videostream\\params\\frametime", record.m_frameTime));
    if (record.m_videoSubtype != GUID_NULL) {
        CString subtype;
        FormatGuid(subtype, record.m_videoSubtype);
        RETURN_IF_FAILED(xml.SetAttribute(L"source\\videosubtype", subtype));
    }
    RETURN_IF_FAILED(xml.SetAttribute(L"source\\videointerlaceflags", FormatString(L"%u", record.m_videoInterlaceFlags)));
    if (!record.m_vPersist.IsEmpty()) RETURN_IF_FAILED(xml.SetAttribute(L"source\\videocfg", record.m_vPersist));
    if (!record.m_aPersist.IsEmpty()) RETURN_IF_FAILED(xml.SetAttribute(L"source\\audiocfg", record.m_aPersist));
    return xml.SetAttribute(L"videostream\\params\\cantcue", L"1");
}

// The grab effect's picture format, 24-bit RGB, and its callback: the entry's
// id object, which lends the frames to camera sharing.
ComPtr<IUnknown> SetUpGrabEffect(IGraphBuilderEngine* graph, const ExtSourceEntry& entry)
{
    ComPtr<IUnknown> effect;
    ComPtr<IGraphNodeParameters> parameters;
    if (FAILED(GetGraphEffect(graph, L"KRVideoGrab", effect)) || FAILED(effect.As(parameters))) return effect;
    parameters->SetIntParameter(BStr(L"bitmapinfoheader\\biCompression"), 0);
    parameters->SetIntParameter(BStr(L"bitmapinfoheader\\biBitCount"), 24);
    ComPtr<IKRVideoGrab> grab;
    ComPtr<IKRVideoGrabCB> callback;
    if (SUCCEEDED(effect.As(grab)) && SUCCEEDED(entry.m_objects[ExtSourceEntry::kPreloadedId].As(callback)))
        grab->SetCallback(callback.Get());
    return effect;
}

// Zero-filled vendor writes the drivers expect after a build.
void ResetVendorProperties(IGraphBuilderEngine* graph)
{
    BYTE zeros[32]{};
    if (const ComPtr<IKsPropertySet> source = QueryGraphNode<IKsPropertySet>(graph, L"Live:VideoSource"))
        source->Set(kVendorSourceSet, kVendorResetId, zeros, 20, zeros, 20);
    if (const ComPtr<IKsPropertySet> encoder = QueryGraphNode<IKsPropertySet>(graph, L"Live:HwVideoEncoder"))
        encoder->Set(kVendorEncoderSet, kVendorResetId, zeros, 8, zeros, 32);
}

// A classic HD PVR's encoder: prepared, then given the studio's parameters
// whatever prepare answered. The flag (and the entry's saved settings) follow a
// prepare that saved every setting: restore then gives them back even when a
// later write failed, and never writes settings that were not saved.
void PrepareHardwareEncoder(IGraphBuilderEngine* graph, ExtSourceEntry& entry, const CVideoSourcePlace& settings)
{
    entry.m_encoderPrepared = false;
    const ComPtr<IBaseFilter> encoder = QueryGraphNode<IBaseFilter>(graph, L"Live:HwVideoEncoder");
    if (IsNotClassicHdPvr(settings.m_item) || !encoder) return;
    HdPvrSavedSettings saved;
    bool settingsSaved = false;
    PrepareHdPvrEncoder(encoder.Get(), saved, &settingsSaved);
    SetHdPvrBitrates(encoder.Get(), 11000000, saved.legacy);
    SetHdPvrAudio(encoder.Get(), 1, 256000, 48000);
    SetHdPvrSingle(encoder.Get(), kHdPvrSingleE, 3);
    SetHdPvrSingle(encoder.Get(), kHdPvrSingle3, 1);
    SetHdPvrSingle(encoder.Get(), kHdPvrSingle2, 35);
    if (!settingsSaved) return;
    entry.m_encoderSettings = saved;
    entry.m_encoderPrepared = true;
}

// The source's smart-camera settings to the picture graph's effect and its
// device extension settings to the capture source.
void ApplyDeviceEffectSettings(IGraphBuilderEngine* capture, IGraphBuilderEngine* reader,
                               const CVideoSourcePlace& settings)
{
    IGraphBuilderEngine* picture = reader ? reader : capture;
    if (const ComPtr<IKsPropertySet> smartCam = QueryGraphNode<IKsPropertySet>(picture, L"Effect:TriDefSmartCam"))
        settings.ApplySmartCamSettings(smartCam.Get());
    ComPtr<IUnknown> source;
    if (SUCCEEDED(GetGraphNode(capture, L"Live:VideoSource", source))) settings.ApplyLiveSourceExt(source.Get());
}

// The reader document of a hardware dump: the capture document reading the
// transfer name back as a file.
HRESULT MakeReaderDocument(CKRXMLParser2& xml, const CString& transferName)
{
    const CString file = FormatString(L"krffio:%s*0", transferName);
    RETURN_IF_FAILED(xml.SetAttribute(L"source\\type", L"file"));
    RETURN_IF_FAILED(xml.SetAttribute(L"source\\videofile", file));
    RETURN_IF_FAILED(xml.SetAttribute(L"source\\audiofile", file));
    return xml.SetAttribute(L"source\\extreader", L"1");
}

HRESULT BindAllocator(IGraphBuilderEngine* graph, IVMRSurfaceAllocator9* allocator)
{
    return graph->BindNode(BStr(L"Render:VMR9Allocator"), allocator);
}

} // namespace

HRESULT CCorvixMavrenDlg::BuildCaptureGraph(const CString& key, ExtSourceEntry& entry, const CVideoSourcePlace& settings)
{
    CVideoPlaceGlobalCam& record = m_scenes.m_global.m_cameras[key];
    if (record.m_id.IsEmpty()) record.m_id = key;
    RETURN_IF_FAILED(StartIsolatedCapture(entry, settings));
    auto* isolation = static_cast<CCorvixPreloadedSourceIsoloate*>(Slot(entry, ExtSourceEntry::kIsolation).Get());

    CaptureGraphSettings graphSettings = GetCaptureGraphSettings();
    const uint32_t flags = graphSettings.flags | (entry.m_audioOnly ? uint32_t(kGraphAudioOnly) : 0u);
    CString document;
    RETURN_IF_FAILED(CVideoSource::BuildCaptureGraphXml(settings, document, graphSettings, flags,
                                                        uint64_t(reinterpret_cast<UINT_PTR>(GetSafeHwnd())),
                                                        kDeviceGraphMessage, intptr_t(entry.m_instance)));
    ComPtr<IVMRSurfaceAllocator9> allocator;
    RETURN_HR_IF(E_FAIL, FAILED(Slot(entry, ExtSourceEntry::kEngineObject).As(allocator)));

    CKRXMLParser2 xml;
    ComPtr<IGraphBuilderEngine> capture = GraphIn(entry, ExtSourceEntry::kCaptureGraph);
    if (!capture) {
        // The graph this one replaces gives its encoder's settings back first.
        if (Slot(entry, ExtSourceEntry::kFailedGraph)) CVideoSource::UpdateHwEncoderPin(entry);
        Slot(entry, ExtSourceEntry::kFailedGraph).Reset();
        Slot(entry, ExtSourceEntry::kReaderGraph).Reset();
        Slot(entry, ExtSourceEntry::kGrabEffect).Reset();
        entry.m_dumpText.Empty();
        ComPtr<IGraphBuilderEngine> graph;
        RETURN_IF_FAILED(graph.CreateInstance(CLSID_GraphBuilderEngine));
        if (!entry.m_audioOnly) RETURN_IF_FAILED(BindAllocator(graph.Get(), allocator.Get()));
        RETURN_IF_FAILED(SetWasapiRenderDevice(this, graph.Get()));
        RETURN_IF_FAILED(xml.LoadXml(document));
        RETURN_IF_FAILED(CompleteFromRecord(xml, record));
        if (isolation && !entry.m_audioOnly) {
            CString clsid;
            FormatGuid(clsid, kIsolatedCaptureSource);
            RETURN_IF_FAILED(xml.SetAttribute(L"source\\videoclsid", clsid));
            RETURN_IF_FAILED(xml.SetAttribute(L"source\\videodev", FormatString(L"CorvixMavrenCamCap_%s_VIDEO", isolation->m_runId)));
            RETURN_IF_FAILED(graph->BindNode(BStr(L"video_isolation_graph"), isolation->m_graph.Get()));
        }
        RETURN_IF_FAILED(xml.GetXml(document));
        HRESULT built = graph->Configure(BStr(document));
        LONG streams = 0;
        ComPtr<IPin> pin;
        MediaKind kind;
        if (SUCCEEDED(built) && SUCCEEDED(graph->GetSourceStreamCount(&streams)) && streams >= 1 &&
            SUCCEEDED(graph->GetSourceStreamPin(0, pin.Put())) && SUCCEEDED(GetConnectionMediaKind(pin.Get(), kind)) &&
            kind.subtype == kSubtypeH264) {
            RETURN_IF_FAILED(xml.SetAttribute(L"videostream\\native", L"1"));
            for (const wchar_t* path : {L"target\\video\\trydirect", L"target\\video\\trydecoder", L"target\\video\\extcopy"})
                RETURN_IF_FAILED(xml.SetAttribute(path, L"1"));
            RETURN_IF_FAILED(xml.GetXml(document));
        }
        if (SUCCEEDED(built)) built = graph->Build(BStr(document));
        if (SUCCEEDED(built)) {
            ComPtr<IUnknown> source;
            GetGraphNode(graph.Get(), L"Live:VideoSource", source);
            if (ApplyElgatoDeviceSetting(this, source.Get(), settings, entry.m_instance, record) == S_OK)
                built = graph->Rebuild(BStr(document));
        }
        ResetVendorProperties(graph.Get());
        PrepareHardwareEncoder(graph.Get(), entry, settings);
        const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph.Get(), L"Live:VideoCrossbar1");
        RouteLiveGamerHdSpdifAudio(this, settings.m_item, crossbar.Get());
        ComPtr<IReferenceClock> clock;
        if (SUCCEEDED(SetupSourceGraphRenderers(this, settings, graph.Get(), clock.Put())) && clock) {
            SetGraphText(graph.Get(), L"state\\state", L"running");
            SetGraphText(graph.Get(), L"state\\state", L"stopped");
            graph->BindNode(BStr(L"Graph:Clock"), clock.Get());
        }
        ApplyRememberedDeviceControls(graph.Get(), record);
        SetStreamCorrectionMode(graph.Get());
        if (FAILED(built)) {
            Slot(entry, ExtSourceEntry::kFailedGraph) = graph;
            entry.m_statusText.Format(L"graphinit:%d", int(built));
            return built;
        }
        Slot(entry, ExtSourceEntry::kCaptureGraph) = graph;
        capture = graph;
        if (settings.m_liveDetectSignal) SearchCrossbarForSignal(capture.Get());
        SetGraphText(capture.Get(), L"videostream\\params\\frametime", L"0");
        if (FAILED(GetGraphText(capture.Get(), L"source\\hwdump", entry.m_dumpText))) {
            entry.m_dumpText.Empty();
            Slot(entry, ExtSourceEntry::kGrabEffect) = SetUpGrabEffect(capture.Get(), entry);
        }
    } else {
        RETURN_IF_FAILED(xml.LoadXml(document));
    }
    return StartCaptureGraph(entry, settings, xml, allocator.Get());
}

HRESULT CCorvixMavrenDlg::StartCaptureGraph(ExtSourceEntry& entry, const CVideoSourcePlace& settings,
                                            CKRXMLParser2& xml, IVMRSurfaceAllocator9* allocator)
{
    const ComPtr<IGraphBuilderEngine> capture = GraphIn(entry, ExtSourceEntry::kCaptureGraph);
    ComPtr<IGraphBuilderEngine> reader = GraphIn(entry, ExtSourceEntry::kReaderGraph);
    if (!entry.m_dumpText.IsEmpty()) {
        CString dump;
        if (FAILED(GetGraphText(capture.Get(), L"source\\hwdump", dump))) dump = L"0";
        if (ParseInt64(dump) == 0) return kHardwareDumpNotReady;
        if (!reader) {
            RETURN_IF_FAILED(SetGraphText(capture.Get(), L"state\\state", L"running"));
            RETURN_IF_FAILED(MakeReaderDocument(xml, entry.m_dumpText));
            RETURN_IF_FAILED(xml.SetAttribute(L"target\\video\\extcopy", L"0"));
            CString document;
            RETURN_IF_FAILED(xml.GetXml(document));
            RETURN_IF_FAILED(reader.CreateInstance(CLSID_GraphBuilderEngine));
            RETURN_IF_FAILED(BindAllocator(reader.Get(), allocator));
            RETURN_IF_FAILED(SetWasapiRenderDevice(this, reader.Get()));
            if (FAILED(reader->Build(BStr(document)))) return kHardwareDumpNotReady;
            Slot(entry, ExtSourceEntry::kReaderGraph) = reader;
            Slot(entry, ExtSourceEntry::kGrabEffect) = SetUpGrabEffect(reader.Get(), entry);
        }
    } else if (SUCCEEDED(SetGraphText(capture.Get(), L"state\\state", L"running"))) {
        Slot(entry, ExtSourceEntry::kReaderGraph).Reset();
        reader.Reset();
    }  // a start that failed is told below, by the graph's state and its own run error
    ApplyDeviceEffectSettings(capture.Get(), reader.Get(), settings);
    if (reader) RETURN_IF_FAILED(SetGraphText(reader.Get(), L"state\\state", L"running"));
    const CString runError = ReadGraphText(capture.Get(), L"state\\runerror");
    if (!runError.IsEmpty()) entry.m_statusText.Format(L"graphrun:%s", runError);
    if (ReadGraphText(capture.Get(), L"state\\state") != L"running") return E_FAIL;
    entry.m_errorText.Empty();
    return S_OK;
}

HRESULT CCorvixMavrenDlg::RebuildDeviceGraphs(ExtSourceEntry& entry, const CVideoSourcePlace& settings)
{
    const ComPtr<IGraphBuilderEngine> capture = GraphIn(entry, ExtSourceEntry::kCaptureGraph);
    const ComPtr<IGraphBuilderEngine> reader = GraphIn(entry, ExtSourceEntry::kReaderGraph);
    RETURN_HR_IF_NULL(E_UNEXPECTED, capture);
    const CaptureGraphSettings graphSettings = GetCaptureGraphSettings();
    const uint32_t flags = graphSettings.flags | (entry.m_audioOnly ? uint32_t(kGraphAudioOnly) : 0u);
    CString document;
    RETURN_IF_FAILED(CVideoSource::BuildCaptureGraphXml(settings, document, graphSettings, flags,
                                                        uint64_t(reinterpret_cast<UINT_PTR>(GetSafeHwnd())),
                                                        kDeviceGraphMessage, intptr_t(entry.m_instance)));
    if (reader) {
        // The dump goes on being written while the reader takes its new document.
        CKRXMLParser2 xml;
        RETURN_IF_FAILED(xml.LoadXml(document));
        RETURN_IF_FAILED(MakeReaderDocument(xml, entry.m_dumpText));
        CString readerDocument;
        RETURN_IF_FAILED(xml.GetXml(readerDocument));
        RETURN_IF_FAILED(SetGraphState(capture.Get(), L"stopped"));
        RETURN_IF_FAILED(SetGraphState(reader.Get(), L"stopped"));
        RETURN_IF_FAILED(SetGraphState(reader.Get(), L"running"));
        RETURN_IF_FAILED(SetWasapiRenderDevice(this, reader.Get()));
        RETURN_IF_FAILED(reader->Rebuild(BStr(readerDocument)));
        RETURN_IF_FAILED(SetGraphState(reader.Get(), L"stopped"));
        RETURN_IF_FAILED(SetGraphState(capture.Get(), L"running"));
        RETURN_IF_FAILED(SetGraphState(reader.Get(), L"running"));
    } else {
        RETURN_IF_FAILED(SetGraphState(capture.Get(), L"stopped"));
        RETURN_IF_FAILED(SetWasapiRenderDevice(this, capture.Get()));
        RETURN_IF_FAILED(capture->Rebuild(BStr(document)));
        // The renderers' clock, or none (unbound) when they give none.
        ComPtr<IReferenceClock> clock;
        if (FAILED(SetupSourceGraphRenderers(this, settings, capture.Get(), clock.Put()))) clock.Reset();
        capture->BindNode(BStr(L"Graph:Clock"), clock.Get());
        ConfigureCaptureAudioPins(capture.Get());
        RETURN_IF_FAILED(SetGraphState(capture.Get(), L"running"));
    }
    ApplyDeviceEffectSettings(capture.Get(), reader.Get(), settings);
    return S_OK;
}
