// The automation object's engine objects and interface requests, its script
// plug-in calls and the client's host context.
#include <cwchar>
#include <iterator>

#include "app/CorvixMavrenProxy.h"
#include "app/CorvixMavrenScriptDllCtxProxy.h"
#include "app/CorvixMavrenVideoItem.h"
#include "app/DuplicationCtx.h"
#include "interfaces/AudioProxy.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "outputs/CorvixMavrenWatermark.h"
#include "platform/BstrArray.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"

namespace {

// Hands out 'object' with a reference; none is a valid answer.
HRESULT HandOut(IUnknown* object, IUnknown** out)
{
    *out = object;
    if (object) object->AddRef();
    return S_OK;
}

// A duplicate's words and option keys are matched lower-case, but a scene's id
// keeps the client's case: keyed scenes are told apart by it.
CString DuplicateRequestText(const wchar_t* id, const CString& lower)
{
    constexpr wchar_t kScene[] = L"dupscene:";
    constexpr int kSceneLength = int(std::size(kScene)) - 1;
    if (lower.Left(kSceneLength) != kScene) return lower;
    const int sceneEnd = kSceneLength + int(wcscspn(id + kSceneLength, L",&"));
    return lower.Left(kSceneLength) + CString(id).Mid(kSceneLength, sceneEnd - kSceneLength) + lower.Mid(sceneEnd);
}

} // namespace

struct CCorvixMavrenProxy::InterfaceRequest {
    const wchar_t* id;  // as the client wrote it
    CString lower;
    int view = 0;       // the index after the word's ':', 0 without one
};

// How a row's word meets the lower-cased id.
enum class IdMatch {
    kExact,          // the word alone
    kPrefix,         // the word begins the id
    kExactOrIndexed  // the word alone, or the word, ':' and a view index
};

struct CCorvixMavrenProxy::InterfaceRow {
    const wchar_t* word;
    IdMatch match;
    HRESULT (CCorvixMavrenProxy::*handler)(const InterfaceRequest& request, IUnknown** out);
};

// In the order the ids are tested; the first match decides.
const CCorvixMavrenProxy::InterfaceRow CCorvixMavrenProxy::kInterfaceRows[] = {
    {L"mixerengine", IdMatch::kExact, &CCorvixMavrenProxy::GetMixerEngine},
    {L"videoitem", IdMatch::kExact, &CCorvixMavrenProxy::GetCurrentVideoItem},
    {L"videoitem:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetVideoItemAtPath},
    {L"htmloverlay", IdMatch::kExact, &CCorvixMavrenProxy::GetHtmlOverlay},
    {L"workspace", IdMatch::kExactOrIndexed, &CCorvixMavrenProxy::GetWorkspace},
    {L"workspace_wm", IdMatch::kExactOrIndexed, &CCorvixMavrenProxy::GetWatermarkWorkspace},
    {L"dupworkspace", IdMatch::kPrefix, &CCorvixMavrenProxy::GetRenderDuplicate},  // "_wm" and ":" forms too
    {L"dupscene:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetRenderDuplicate},
    {L"dupvideoitem:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetRenderDuplicate},
    {L"dupvideosource:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetRenderDuplicate},
    {L"streamdrops:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetOutputObject},
    {L"streamhwenc:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetOutputObject},
    {L"streamgraph:", IdMatch::kPrefix, &CCorvixMavrenProxy::GetOutputObject},
    {L"audiosourcegraph", IdMatch::kPrefix, &CCorvixMavrenProxy::GetAudioSourceGraph},
    {L"newwmfilter", IdMatch::kExact, &CCorvixMavrenProxy::GetNewWatermarkFilter},
    {L"audioproxy:capture", IdMatch::kExact, &CCorvixMavrenProxy::GetAudioProxy},
    {L"audioproxy:render", IdMatch::kExact, &CCorvixMavrenProxy::GetAudioProxy},
};

HRESULT CCorvixMavrenProxy::OnGetInterface(BSTR id, IUnknown** out)
{
    RETURN_HR_IF_NULL(E_POINTER, id);
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    if (!m_mainWindow) return E_UNEXPECTED;
    return ComBoundary([&] {
        InterfaceRequest request{id, CString(id)};
        request.lower.MakeLower();
        for (const InterfaceRow& row : kInterfaceRows) {
            const size_t length = wcslen(row.word);
            const wchar_t* rest = request.lower.GetString() + length;
            if (wcsncmp(request.lower.GetString(), row.word, length) != 0) continue;
            if (row.match == IdMatch::kExact && *rest) continue;
            if (row.match == IdMatch::kExactOrIndexed && *rest) {
                if (*rest != L':') continue;
                request.view = _wtoi(rest + 1);
            }
            return (this->*row.handler)(request, out);
        }
        return E_INVALIDARG;
    });
}

HRESULT CCorvixMavrenProxy::GetMixerEngine(const InterfaceRequest&, IUnknown** out)
{
    return HandOut(m_mainWindow->m_renderEngine.Get(), out);
}

HRESULT CCorvixMavrenProxy::GetCurrentVideoItem(const InterfaceRequest&, IUnknown** out)
{
    return GetVideoItem(out);
}

HRESULT CCorvixMavrenProxy::GetVideoItemAtPath(const InterfaceRequest& request, IUnknown** out)
{
    ComPtr<CVideoItem> item;
    RETURN_IF_FAILED(m_mainWindow->ResolveItemPath(request.lower, item));
    return CCorvixMavrenVideoItem::CreateInstance(item.Get(), IID_IUnknown, reinterpret_cast<void**>(out));
}

HRESULT CCorvixMavrenProxy::GetHtmlOverlay(const InterfaceRequest&, IUnknown** out)
{
    const auto& views = m_mainWindow->m_views;
    const ComPtr<CCorvixMavrenView> view = views.empty() ? nullptr : views.front();
    if (!view || !view->m_overlayItem) return E_UNEXPECTED;
    return CCorvixMavrenVideoItem::CreateInstance(view->m_overlayItem.Get(), IID_IUnknown, reinterpret_cast<void**>(out));
}

HRESULT CCorvixMavrenProxy::GetWorkspace(const InterfaceRequest& request, IUnknown** out)
{
    const auto& views = m_mainWindow->m_views;
    if (request.view < 0 || size_t(request.view) >= views.size()) return E_INVALIDARG;
    const ComPtr<CCorvixMavrenView>& view = views[size_t(request.view)];
    return HandOut(view ? view->m_video.m_objects.workspace.Get() : nullptr, out);
}

HRESULT CCorvixMavrenProxy::GetWatermarkWorkspace(const InterfaceRequest& request, IUnknown** out)
{
    const auto& views = m_mainWindow->m_views;
    if (request.view < 0 || size_t(request.view) >= views.size()) return E_INVALIDARG;
    const ComPtr<CCorvixMavrenView>& view = views[size_t(request.view)];
    return HandOut(view ? view->m_video.m_objects.watermarkWorkspace.Get() : nullptr, out);
}

// The duplicate keeps this object, and with it the main window, alive.
HRESULT CCorvixMavrenProxy::GetRenderDuplicate(const InterfaceRequest& request, IUnknown** out)
{
    ComPtr<CDuplicationCtx> duplicate;
    RETURN_IF_FAILED(
        CreateRenderDuplicate(m_mainWindow.get(), duplicate, DuplicateRequestText(request.id, request.lower)));
    duplicate->m_owner = ComPtr<IUnknown>(GetOwner());
    return HandOut(duplicate->GetNonDelegatingUnknown(), out);
}

HRESULT CCorvixMavrenProxy::GetOutputObject(const InterfaceRequest& request, IUnknown** out)
{
    const wchar_t* channel = wcschr(request.id, L':') + 1;  // the channel keeps its case
    if (request.lower.Left(12) == L"streamdrops:") return m_mainWindow->GetOutputDuplicationObject(channel, out);
    if (request.lower.Left(12) == L"streamhwenc:") return m_mainWindow->GetOutputSourceCtx(channel, out);
    return m_mainWindow->GetOutputGraph(channel, reinterpret_cast<IGraphBuilderEngine**>(out));
}

HRESULT CCorvixMavrenProxy::GetAudioSourceGraph(const InterfaceRequest&, IUnknown** out)
{
    return HandOut(m_mainWindow->m_audio.meters.Get(), out);
}

HRESULT CCorvixMavrenProxy::GetNewWatermarkFilter(const InterfaceRequest&, IUnknown** out)
{
    return OnCreateWatermarkFilter(out);
}

HRESULT CCorvixMavrenProxy::GetAudioProxy(const InterfaceRequest& request, IUnknown** out)
{
    const bool capture = request.lower == L"audioproxy:capture";
    return HandOut(capture ? m_mainWindow->m_audioCaptureProxy.Get() : m_mainWindow->m_audioRenderProxy.Get(), out);
}

HRESULT CCorvixMavrenProxy::OnPutInterface(BSTR id, IUnknown* object)
{
    RETURN_HR_IF_NULL(E_POINTER, id);
    return ComBoundary([&] {
        CString lower(id);
        lower.MakeLower();
        ComPtr<IUnknown>* slot = lower == L"audioproxy:capture" ? &m_audioCaptureProxy
                                 : lower == L"audioproxy:render" ? &m_audioRenderProxy
                                                                 : nullptr;
        if (!slot) return E_INVALIDARG;
        slot->Reset();
        if (object) object->QueryInterface(IID_ICorvixAudioProxy, slot->PutVoid());
        return S_OK;
    });
}

HRESULT CCorvixMavrenProxy::OnGetVideoMixer(IUnknown** out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    if (!m_mainWindow) return E_UNEXPECTED;
    const auto& views = m_mainWindow->m_views;
    return HandOut(!views.empty() && views[0] ? views[0]->m_video.m_objects.watermarkWorkspace.Get() : nullptr, out);
}

HRESULT CCorvixMavrenProxy::OnCreateWatermarkFilter(IUnknown** out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    return ComBoundary([&] {
        ComPtr<IBaseFilter> filter;
        RETURN_IF_FAILED(CCorvixMavrenWatermark::Create(filter));
        return filter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    });
}

HRESULT CCorvixMavrenProxy::OnGetStreamDrops(BSTR channel, IUnknown** out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    if (!m_mainWindow) return E_UNEXPECTED;
    return m_mainWindow->GetOutputDuplicationObject(channel, out);
}

HRESULT CCorvixMavrenProxy::OnGetVideoMixerEngine(IUnknown** out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    *out = nullptr;
    if (!m_mainWindow) return E_UNEXPECTED;
    return HandOut(m_mainWindow->m_renderEngine.Get(), out);
}

HRESULT CCorvixMavrenProxy::OnCallScriptDll(BSTR scriptId, VARIANT_BOOL scriptEx, IUnknown* context, BSTR func,
                                            SAFEARRAY* params, BSTR* reply)
{
    RETURN_HR_IF_NULL(E_POINTER, reply);
    *reply = nullptr;
    if (!m_mainWindow) return E_UNEXPECTED;
    return ComBoundary([&] {
        // A named list is only looked up: a client's call never makes one.
        ComPtr<CGlobalScriptContext> list;
        if (FAILED(m_mainWindow->GetScriptDllContext(list, scriptId, false, scriptEx != VARIANT_FALSE)) || !list)
            return E_INVALIDARG;

        // The context the plug-ins answer through: one the program made itself,
        // else a proxy to the client's own.
        ComPtr<ICorvixScriptDllContext> answer;
        ComPtr<ICorvixMavrenScriptDllContext> clientContext;
        if (context && FAILED(context->QueryInterface(__uuidof(ICorvixScriptDllContext), answer.PutVoid())) &&
            SUCCEEDED(context->QueryInterface(IID_ICorvixMavrenScriptDllContext, clientContext.PutVoid()))) {
            ComPtr<CCorvixMavrenScriptDllCtxProxy> proxy;
            RETURN_IF_FAILED(CCorvixMavrenScriptDllCtxProxy::CreateInstance(proxy, clientContext.Get()));
            answer = proxy.Get();
        }
        BstrArrayView strings;
        RETURN_IF_FAILED(strings.Open(params));
        const int answered = list->CallPlugins(answer.Get(), func, strings.Strings(), strings.Count(), reply);
        return answered ? S_OK : RPC_E_INVALIDMETHOD;
    });
}

HRESULT CCorvixMavrenProxy::OnGetHostContext(ICorvixMavrenHostContext** out)
{
    RETURN_HR_IF_NULL(E_POINTER, out);
    return m_hostContext.CopyTo(out);
}

HRESULT CCorvixMavrenProxy::OnPutHostContext(ICorvixMavrenHostContext* context)
{
    m_hostContext = context;
    return m_mainWindow ? InstallHostContext() : S_OK;
}
