#include "html/CorvixMavrenOverlayLayer.h"

#include <new>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "html/CorvixMavrenOverlayCB.h"
#include "html/HtmlWindowParams.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "platform/HResult.h"

namespace {
constexpr DWORD kOverlayContext = 23;  // in-process, handler, local and remote server
} // namespace

bool CCorvixMavrenOverlayLayer::IsLayerTarget(const CString& target)
{
    return target == L"overlay" || target == L"overlaym" || StringStartsWith(target, L"layer_") ||
           StringStartsWith(target, L"layerm_");
}

HRESULT CCorvixMavrenOverlayLayer::Create(CCorvixMavrenDlg* owner, ICefBrowser* browser, uint32_t windowFlags,
                                          ComPtr<CCorvixMavrenOverlayLayer>& layer)
{
    layer = ComPtr<CCorvixMavrenOverlayLayer>(new (std::nothrow) CCorvixMavrenOverlayLayer);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, layer);
    layer->m_owner = owner;
    layer->m_browser = browser;
    layer->m_flags = windowFlags;
    RETURN_IF_FAILED(CCorvixMavrenOverlayCB::Create(layer->m_callback));
    layer->m_callback->SetLayer(layer.Get());
    return browser->SetCallback(layer->m_callback.Get());
}

HRESULT CCorvixMavrenOverlayLayer::CreateBrowser(ICefBrowser* browser, uint32_t windowFlags)
{
    BStr defaults;
    RETURN_IF_FAILED(browser->GetDefaultConfiguration(defaults.Put()));
    CKRXMLParser2 configuration;
    RETURN_IF_FAILED(configuration.LoadXml(defaults.ToString()));
    if (windowFlags & kWindowFrameRate60) RETURN_IF_FAILED(configuration.SetAttribute(L"windowless_frame_rate", L"60"));
    if (windowFlags & kWindowExclusiveZoom) RETURN_IF_FAILED(configuration.SetAttribute(L"exclusivezoom", L"1"));
    CString text;
    RETURN_IF_FAILED(configuration.GetXml(text));
    return browser->Create(BStr(text));
}

HRESULT CCorvixMavrenOverlayLayer::Open(CCorvixMavrenDlg* owner, const CString& target, ICefBrowser* browser,
                                        HWND window, ComPtr<CCorvixMavrenOverlayLayer>* opened,
                                        const CHtmlWindowParams& params)
{
    const uint32_t windowFlags = params.flags;
    RETURN_HR_IF(E_POINTER, !owner || !browser);
    RETURN_HR_IF(E_INVALIDARG, !IsLayerTarget(target));
    ComPtr<CCorvixMavrenOverlayLayer> layer;
    ScopedLock hold(owner->m_overlayLock);
    if (target == L"overlay" || target == L"overlaym") {
        const uint32_t kind = target == L"overlaym" ? 1 : 0;
        owner->m_overlayLayers[kind].Reset();  // a failure below leaves no layer of this kind
        RETURN_IF_FAILED(Create(owner, browser, windowFlags, layer));
        layer->m_kind = kind;
        RETURN_IF_FAILED(CoCreateInstance(CLSID_HudOverlay, nullptr, kOverlayContext, __uuidof(IHudOverlay),
                                          layer->m_overlay.PutVoid()));
        RETURN_IF_FAILED(layer->m_overlay->Attach(window, browser));
        RETURN_IF_FAILED(CreateBrowser(browser, windowFlags));
        owner->m_overlayLayers[kind] = layer;
    } else {
        const CString name = target.Mid(target.Find(L'_') + 1);
        RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
        const ComPtr<CCorvixMavrenOverlayLayer> parent = owner->m_overlayLayers[StringStartsWith(target, L"layerm_")];
        RETURN_HR_IF(E_UNEXPECTED, !parent || !parent->m_overlay);
        parent->m_namedLayers.erase(name);
        RETURN_IF_FAILED(Create(owner, browser, windowFlags, layer));
        layer->m_name = name;
        RETURN_IF_FAILED(parent->m_overlay->CreateLayer(browser, layer->m_surface.Put()));
        RETURN_IF_FAILED(CreateBrowser(browser, windowFlags));
        parent->m_namedLayers[name] = layer;
    }
    if (opened) *opened = layer;
    return S_OK;
}

HRESULT CCorvixMavrenOverlayLayer::OpenDuplicate(CCorvixMavrenDlg* owner, const CString& target, IUnknown* duplicate)
{
    RETURN_HR_IF(E_POINTER, !owner || !duplicate);
    const bool second = StringStartsWith(target, L"layerm_");
    RETURN_HR_IF(E_INVALIDARG, !second && !StringStartsWith(target, L"layer_"));
    const CString name = target.Mid(target.Find(L'_') + 1);
    RETURN_HR_IF(E_INVALIDARG, name.IsEmpty());
    ScopedLock hold(owner->m_overlayLock);
    const ComPtr<CCorvixMavrenOverlayLayer> parent = owner->m_overlayLayers[second ? 1 : 0];
    RETURN_HR_IF(E_UNEXPECTED, !parent || !parent->m_overlay);
    parent->m_namedLayers.erase(name);
    ComPtr<CCorvixMavrenOverlayLayer> layer(new (std::nothrow) CCorvixMavrenOverlayLayer);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, layer);
    layer->m_owner = owner;
    layer->m_name = name;
    layer->m_duplicate = duplicate;
    // A surface without a page: the duplicate is what the layer shows.
    RETURN_IF_FAILED(parent->m_overlay->CreateLayer(nullptr, layer->m_surface.Put()));
    parent->m_namedLayers[name] = layer;
    return S_OK;
}

CCorvixMavrenOverlayLayer::~CCorvixMavrenOverlayLayer()
{
    if (m_callback) m_callback->SetLayer(nullptr);
    // The duplicate's engine object goes before the surface it is shown on.
    m_duplicate.Reset();
}

ComPtr<CCorvixMavrenOverlayLayer> CCorvixMavrenOverlayLayer::FindNamedLayer(const CString& name)
{
    if (!m_owner) return nullptr;
    ScopedLock hold(m_owner->m_overlayLock);
    const auto found = m_namedLayers.find(name);
    return found != m_namedLayers.end() ? found->second : nullptr;
}
