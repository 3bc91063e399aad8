// A running capture device's state read back into its camera record: the video
// format in use, the crossbar routes, the sources' saved states and the camera
// and picture values. Also the hand-back of a prepared hardware encoder.
#include <strmif.h>

#include <memory>

#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/ExtSourceEntry.h"
#include "model/KnownCaptureDevices.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"
#include "sources/CameraControl.h"
#include "sources/GraphAccess.h"
#include "sources/HdPvrEncoder.h"
#include "sources/VideoSource.h"

namespace {

constexpr ULONG kVideoInfoFrameTime = 40;   // AvgTimePerFrame, both headers
constexpr ULONG kVideoInfo2Interlace = 48;  // dwInterlaceFlags
constexpr ULONG kVideoInfoBitmap = 48;
constexpr ULONG kVideoInfo2Bitmap = 72;

template <class T> T ReadAt(const BYTE* block, ULONG offset)
{
    T value{};
    memcpy(&value, block + offset, sizeof(T));
    return value;
}

// The format fields of a video media type. A block shorter than its header gives
// none of them: nothing is read past the end of what the driver handed out.
void StoreVideoFormat(const AM_MEDIA_TYPE& type, CVideoPlaceGlobalCam& record)
{
    if (type.majortype != kMediaTypeVideo) return;
    record.m_videoSubtype = type.subtype;
    const bool first = type.formattype == kFormatVideoInfo || type.formattype == kFormatMpegVideo;
    const bool second = type.formattype == kFormatVideoInfo2 || type.formattype == kFormatMpeg2Video;
    if (!type.pbFormat || (!first && !second) || type.cbFormat < (first ? kVideoInfoSize : kVideoInfo2Size)) return;
    const BITMAPINFOHEADER header = ReadAt<BITMAPINFOHEADER>(type.pbFormat, first ? kVideoInfoBitmap : kVideoInfo2Bitmap);
    record.m_frameTime = ReadAt<REFERENCE_TIME>(type.pbFormat, kVideoInfoFrameTime);
    record.m_width = header.biWidth;
    record.m_height = header.biHeight;
    record.m_videoInterlaceFlags = second ? ReadAt<DWORD>(type.pbFormat, kVideoInfo2Interlace) : 0;
}

// The record of the source's device, looked up by object id (never created).
CVideoPlaceGlobalCam* FindDeviceRecord(const CVideoSource& source)
{
    if (!source.m_owner || wcscmp(ClassifySourcePath(source.m_type, source.m_item), L"moniker") != 0) return nullptr;
    CString objectId;
    source.MakeObjectId(objectId);
    auto& cameras = source.m_owner->m_scenes.m_global.m_cameras;
    const auto found = cameras.find(objectId);
    return found == cameras.end() ? nullptr : &found->second;
}

void StoreRoutes(IGraphBuilderEngine* graph, const wchar_t* node, CString& routes)
{
    if (const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph, node))
        FormatCrossbarRoutes(crossbar.Get(), routes);
}

// A state that cannot be saved keeps the text the record had.
void StorePersistState(IGraphBuilderEngine* graph, const wchar_t* node, CString& state)
{
    ComPtr<IUnknown> filter;
    if (FAILED(GetGraphNode(graph, node, filter))) return;
    CString saved;
    if (SUCCEEDED(SavePersistStreamAsBase64(filter.Get(), saved))) state = saved;
}

template <class Control> void StoreControlValues(IUnknown* filter, int count, CString& values)
{
    ComPtr<Control> control;
    if (filter && SUCCEEDED(filter->QueryInterface(__uuidof(Control), control.PutVoid())))
        FormatCameraControlValues(control.Get(), values, count);
}

} // namespace

HRESULT CaptureGraphDeviceSettings(IGraphBuilderEngine* graph, CVideoPlaceGlobalCam& record)
{
    RETURN_HR_IF_NULL(E_POINTER, graph);
    StoreRoutes(graph, L"Live:VideoCrossbar1", record.m_xbarRoute1);
    StoreRoutes(graph, L"Live:VideoCrossbar2", record.m_xbarRoute2);
    StorePersistState(graph, L"Live:VideoSource", record.m_vPersist);
    ComPtr<IUnknown> source;
    GetGraphNode(graph, L"Live:VideoSource", source);
    StoreControlValues<IAMCameraControl>(source.Get(), 20, record.m_camCtrl);
    StoreControlValues<IAMVideoProcAmp>(source.Get(), 10, record.m_vProcAmp);
    StorePersistState(graph, L"Live:AudioSource", record.m_aPersist);
    return S_OK;
}

void ApplyRememberedDeviceControls(IGraphBuilderEngine* graph, const CVideoPlaceGlobalCam& record)
{
    if (!graph) return;
    if (const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph, L"Live:VideoCrossbar1"))
        ApplyCrossbarRoutes(crossbar.Get(), record.m_xbarRoute1);
    if (const ComPtr<IAMCrossbar> crossbar = QueryGraphNode<IAMCrossbar>(graph, L"Live:VideoCrossbar2"))
        ApplyCrossbarRoutes(crossbar.Get(), record.m_xbarRoute2);
    if (const ComPtr<IAMCameraControl> camera = QueryGraphNode<IAMCameraControl>(graph, L"Live:VideoSource"))
        ApplyCameraControlSettings(camera.Get(), record.m_camCtrl);
    if (const ComPtr<IAMVideoProcAmp> picture = QueryGraphNode<IAMVideoProcAmp>(graph, L"Live:VideoSource"))
        ApplyVideoProcAmpSettings(picture.Get(), record.m_vProcAmp);
}

HRESULT CVideoSource::SaveDeviceSettings()
{
    IGraphBuilderEngine* graph = GetRunningGraph();
    if (!graph) return E_UNEXPECTED;
    if (CVideoPlaceGlobalCam* record = FindDeviceRecord(*this)) CaptureGraphDeviceSettings(graph, *record);
    return S_OK;
}

HRESULT CVideoSource::SaveDeviceFormatAndSettings()
{
    IGraphBuilderEngine* graph = GetRunningGraph();
    if (!graph) return E_UNEXPECTED;
    CVideoPlaceGlobalCam* record = FindDeviceRecord(*this);
    if (!record) return S_OK;
    if (const ComPtr<IAMStreamConfig> config = QueryGraphNode<IAMStreamConfig>(graph, L"Live:VideoCapturePin")) {
        AM_MEDIA_TYPE* format = nullptr;
        if (SUCCEEDED(config->GetFormat(&format)) && format) {
            const std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter> held(format);
            StoreVideoFormat(*format, *record);
        }
    }
    return CaptureGraphDeviceSettings(graph, *record);
}

ComPtr<IGraphBuilderEngine> CVideoSource::DeviceEntryGraph(const ExtSourceEntry& entry)
{
    // The capture graph holds the device's nodes; a hardware dump's reader graph
    // stands in only while there is none.
    ComPtr<IGraphBuilderEngine> graph;
    for (int role : {ExtSourceEntry::kCaptureGraph, ExtSourceEntry::kReaderGraph}) {
        const ComPtr<IUnknown>& slot = entry.m_objects[role];
        if (slot && SUCCEEDED(slot.As(graph))) return graph;
    }
    return graph;
}

HRESULT CVideoSource::CaptureDeviceSettings(const ExtSourceEntry& entry, CVideoPlaceGlobalCam& record)
{
    return CaptureGraphDeviceSettings(DeviceEntryGraph(entry).Get(), record);
}

HRESULT CVideoSource::UpdateHwEncoderPin(ExtSourceEntry& entry)
{
    // A graph whose build failed after the encoder was prepared holds it too.
    ComPtr<IGraphBuilderEngine> graph = DeviceEntryGraph(entry);
    if (!graph && entry.m_objects[ExtSourceEntry::kFailedGraph]) entry.m_objects[ExtSourceEntry::kFailedGraph].As(graph);
    if (!graph || !entry.m_encoderPrepared) return S_FALSE;
    const ComPtr<IBaseFilter> encoder = QueryGraphNode<IBaseFilter>(graph.Get(), L"Live:HwVideoEncoder");
    return ConfigureHdPvrRocket(encoder.Get(), entry.m_encoderSettings);
}
