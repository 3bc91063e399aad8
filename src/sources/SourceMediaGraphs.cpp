// The last stage of a media-file or device source's engine object: the graph that
// feeds it. Files choose among the engine's own reader, system source filters and
// a renderer fallback; devices have one graph.
#include <d3d9.h>
#include <strmif.h>
#include <vmr9.h>

#include <algorithm>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/GraphAccess.h"
#include "sources/MediaTypes.h"
#include "sources/SourceAudio.h"
#include "sources/SourceObjectXml.h"
#include "sources/SourceSettingSeams.h"
#include "sources/VideoSource.h"

namespace {

constexpr GUID kSubtypePng = corvix_uuid::Parse("20676E70-0000-0010-8000-00AA00389B71");
constexpr GUID kSubtypeNoFallback = corvix_uuid::Parse("773C9AC0-3274-11D0-B724-00AA006C1A01");
// The option bits that allow the renderer fallback: the first class (the
// engine's {F9AF0098-...}) with 0x1 and 0x100, the second ({6FBC4561-...}) with 0x1 and 0x10.
constexpr uint32_t kFirstFallbackBits = 0x101;
constexpr uint32_t kSecondFallbackBits = 0x11;
constexpr uint32_t kWebmInternalBits = 0x801;

struct GraphDocuments {
    CString internal, external, fallback;
};

// Creates a graph of the class and configures it; empty when either fails.
ComPtr<IGraphBuilderEngine> ConfiguredGraph(REFCLSID graphClass, const CString& document)
{
    ComPtr<IGraphBuilderEngine> graph;
    if (FAILED(graph.CreateInstance(graphClass)) || FAILED(graph->Configure(BStr(document)))) graph.Reset();
    return graph;
}

LONG StreamCount(IGraphBuilderEngine* graph, bool audio)
{
    LONG count = 0;
    if (FAILED(audio ? graph->GetAudioStreamCount(&count) : graph->GetSourceStreamCount(&count))) return 0;
    return count;
}

// Entries of the graph's decoder lists, video and audio.
int DecoderCount(IGraphBuilderEngine* graph)
{
    int count = 0;
    for (const wchar_t* path : {L"videostream\\decoders", L"audiostream\\decoders"}) {
        const CString list = ReadGraphText(graph, path);
        if (!list.IsEmpty()) count += 1 + std::count(list.Str().begin(), list.Str().end(), L',');
    }
    return count;
}

// The engine object's face that graphs draw into; none without an object.
ComPtr<IVMRSurfaceAllocator9> VideoAllocatorOf(IRenderEngineObject* object)
{
    ComPtr<IVMRSurfaceAllocator9> allocator;
    if (object) object->QueryInterface(__uuidof(IVMRSurfaceAllocator9), allocator.PutVoid());
    return allocator;
}

} // namespace

// Binds the engine object as the graph's video allocator, sets the audio render
// device and builds; a missing allocator is E_FAIL.
HRESULT CVideoSource::BuildGraphForObject(IGraphBuilderEngine* graph, const CString& document, bool bindAllocator)
{
    if (bindAllocator) {
        const ComPtr<IVMRSurfaceAllocator9> allocator = VideoAllocatorOf(m_engineObject.Get());
        RETURN_HR_IF_NULL(E_FAIL, allocator);
        RETURN_IF_FAILED(graph->BindNode(BStr(L"Render:VMR9Allocator"), allocator.Get()));
    }
    RETURN_IF_FAILED(SetWasapiRenderDevice(m_owner, graph));
    return graph->Build(BStr(document));
}

HRESULT CVideoSource::BuildCaptureGraphDocument(uint32_t flags, CString& document) const
{
    const CaptureGraphSettings settings = m_owner ? m_owner->GetCaptureGraphSettings() : CaptureGraphSettings{};
    const HWND window = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    return BuildCaptureGraphXml(*this, document, settings, flags, uint64_t(reinterpret_cast<UINT_PTR>(window)),
                                kSourceGraphMessage, reinterpret_cast<intptr_t>(this));
}

HRESULT CVideoSource::BuildFileGraph(const CString& path)
{
    if (path.Find(L"://") < 0) m_positionTracking = true;
    const uint32_t flags = m_owner ? m_owner->GetCaptureGraphSettings().flags : 0;
    const uint32_t options = m_owner ? m_owner->m_flags : 0;
    GraphDocuments documents;
    RETURN_IF_FAILED(BuildCaptureGraphDocument(flags | kGraphExtReader, documents.internal));
    RETURN_IF_FAILED(BuildCaptureGraphDocument(flags, documents.external));
    RETURN_IF_FAILED(BuildCaptureGraphDocument((flags & ~(kGraphDx11 | kGraphDx11Shared)) | kGraphPreferEvr, documents.fallback));

    ComPtr<IGraphBuilderEngine> internal = ConfiguredGraph(CLSID_GraphBuilderEngine, documents.internal);
    CString lower(path);
    lower.MakeLower();
    const bool rtsp = StringStartsWith(lower, L"rtsp://");
    const bool preferInternal = rtsp || EndsWith(lower, L".gif") ||
                                (EndsWith(lower, L".webm") && (options & kWebmInternalBits) == kWebmInternalBits);
    ComPtr<IGraphBuilderEngine> external;
    const CLSID* fallbackClass = nullptr;
    if (!internal || !preferInternal) {
        external = ConfiguredGraph(CLSID_GraphBuilderEngine, documents.external);
        if ((options & kFirstFallbackBits) == kFirstFallbackBits) fallbackClass = &CLSID_GraphBuilderEngineFallback2;
        else if ((options & kSecondFallbackBits) == kSecondFallbackBits) fallbackClass = &CLSID_GraphBuilderEngineFallback1;
        ComPtr<IPin> pin;
        MediaKind kind;
        if (external && SUCCEEDED(external->GetSourceStreamPin(0, pin.Put())) &&
            SUCCEEDED(GetConnectionMediaKind(pin.Get(), kind))) {
            if (kind.subtype == kSubtypePng) external.Reset();
            else if (kind.subtype == kSubtypeNoFallback) fallbackClass = nullptr;
        }
    }
    if (fallbackClass) {
        ComPtr<IGraphBuilderEngine> fallback = ConfiguredGraph(*fallbackClass, documents.fallback);
        // No graph can draw into an object that offers no allocator: the build ends here.
        RETURN_HR_IF(E_FAIL, fallback && !VideoAllocatorOf(m_engineObject.Get()));
        if (fallback && SUCCEEDED(BuildGraphForObject(fallback.Get(), documents.fallback, true))) {
            const LONG video = StreamCount(fallback.Get(), false);
            if (video + StreamCount(fallback.Get(), true) != 0) {
                SetSourceGraph(fallback.Get());
                if (!video) m_audioOnly = true;
                return S_OK;
            }
        }
    }

    bool externalFirst = false;
    if (internal && external) {
        const int internalCount = DecoderCount(internal.Get()), externalCount = DecoderCount(external.Get());
        externalFirst = externalCount > internalCount || (externalCount == internalCount && !rtsp);
    } else {
        externalFirst = external && !internal;
    }
    struct Attempt {
        ComPtr<IGraphBuilderEngine>* graph;
        const CString* document;
        const wchar_t* mode;
    };
    Attempt attempts[2] = {{&internal, &documents.internal, L"i"}, {&external, &documents.external, L"e"}};
    if (externalFirst) std::swap(attempts[0], attempts[1]);
    HRESULT result = E_FAIL;
    for (const Attempt& attempt : attempts) {
        SetSourceGraph(attempt.graph->Get());
        result = E_FAIL;
        if (!m_sourceGraph) continue;
        const LONG video = StreamCount(m_sourceGraph.Get(), false);
        if (!video && !StreamCount(m_sourceGraph.Get(), true)) {
            SetSourceGraph(nullptr);
            continue;
        }
        if (!video) m_audioOnly = true;
        result = BuildGraphForObject(m_sourceGraph.Get(), *attempt.document, true);
        if (SUCCEEDED(result)) {
            LogPrintf(L"Graph mode: %s\n", attempt.mode);
            return result;
        }
    }
    SetSourceGraph(nullptr);
    return result;
}

HRESULT CVideoSource::BuildDeviceGraph()
{
    const uint32_t flags =
        (m_owner ? m_owner->GetCaptureGraphSettings().flags : 0) | (m_audioOnly ? uint32_t(kGraphAudioOnly) : 0u);
    CString document;
    RETURN_IF_FAILED(BuildCaptureGraphDocument(flags, document));
    ComPtr<IGraphBuilderEngine> graph;
    RETURN_IF_FAILED(graph.CreateInstance(CLSID_GraphBuilderEngine));
    SetSourceGraph(graph.Get());
    const HRESULT built = BuildGraphForObject(m_sourceGraph.Get(), document, !m_audioOnly);
    if (FAILED(built)) SetSourceGraph(nullptr);
    return built;
}

HRESULT CVideoSource::BuildSourceGraph(uint32_t type, const CString& path)
{
    const int star = path.Find(L'*');
    const CString working = star < 0 ? path : path.Left(star);
    RETURN_IF_FAILED(type == kSourceMediaFile ? BuildFileGraph(working) : BuildDeviceGraph());
    source_settings::ApplyStreamDelay(*this);
    source_settings::ApplyAudioDelay(*this);
    source_settings::ApplyAudioGain(*this);
    RETURN_HR_IF_NULL(E_FAIL, m_sourceGraph);
    if (type == kSourceDevice || !m_positionTracking)
        RETURN_IF_FAILED(SetGraphText(m_sourceGraph.Get(), L"state\\state", L"running"));
    if (m_positionTracking) {
        const ComPtr<CVideoSync> group(m_syncGroup.Get());
        if (group) {
            m_syncGroup.Join(nullptr);
            const bool running = group->IsAnyRunning();
            if (running) group->PauseAll();
            m_syncGroup.Join(group.Get());
            if (running) group->RunAll();
        }
    }
    CheckVideoRendererRange();
    return S_OK;
}

HRESULT CVideoSource::CheckVideoRendererRange()
{
    IGraphBuilderEngine* graph = GetRunningGraph();
    if (!graph) return S_FALSE;
    ComPtr<IUnknown> renderer;
    RETURN_IF_FAILED(GetGraphNode(graph, L"Render:VideoRenderer", renderer));
    ComPtr<IStudioRangeRenderer> studioRange;
    if (FAILED(renderer.As(studioRange))) return E_NOINTERFACE;
    m_limitedRangeVideo = true;
    for (CVideoItem* item : m_itemList) item->UpdateColorMatrices();
    return S_OK;
}
