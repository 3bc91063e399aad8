#include "html/CorvixMavrenOverlayLayer.h"

#include <new>

#include "core/StringHelpers.h"
#include "html/CorvixMavrenOverlayCB.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/HResult.h"

namespace {
constexpr DWORD kOverlayContext = 23;  // in-process, handler and local server
} // namespace

HRESULT CCorvixMavrenOverlayLayer::Open(CCorvixMavrenDlg* owner, const CString& target, ICefBrowser* browser,
                                        HWND window, ComPtr<CCorvixMavrenOverlayLayer>* opened,
                                        const CHtmlWindowParams& params)
{
    RETURN_HR_IF(E_POINTER, !owner || !browser);
    const bool topLayer = target == L"overlay" || target == L"overlaym";
    const wchar_t* prefix = StringStartsWith(target, L"layerm_") ? L"layerm_"
                            : StringStartsWith(target, L"layer_") ? L"layer_"
                                                                   : nullptr;
    RETURN_HR_IF(E_INVALIDARG, !topLayer && !prefix);
    ComPtr<CCorvixMavrenOverlayLayer> layer(new (std::nothrow) CCorvixMavrenOverlayLayer);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, layer);
    layer->m_owner = owner;
    layer->m_browser = browser;
    layer->m_flags = params.flags;
    RETURN_IF_FAILED(CCorvixMavrenOverlayCB::Create(layer->m_callback));
    layer->m_callback->SetLayer(layer.Get());
    RETURN_IF_FAILED(browser->SetCallback(layer->m_callback.Get()));

    if (topLayer) {
        layer->m_name = target;
        layer->m_kind = target == L"overlaym" ? 1 : 0;
        RETURN_IF_FAILED(CoCreateInstance(CLSID_HudOverlay, nullptr, kOverlayContext, __uuidof(IHudOverlay),
                                          layer->m_overlay.PutVoid()));
        RETURN_IF_FAILED(layer->m_overlay->Attach(window, browser));
        ScopedLock hold(owner->m_overlayLock);
        owner->m_overlayLayers[layer->m_kind] = layer;
    } else {
        layer->m_name = target.Mid(int(wcslen(prefix)));
        ScopedLock hold(owner->m_overlayLock);
        const ComPtr<CCorvixMavrenOverlayLayer>& parent = owner->m_overlayLayers[wcscmp(prefix, L"layerm_") == 0];
        RETURN_HR_IF(E_UNEXPECTED, !parent || !parent->m_overlay);
        RETURN_IF_FAILED(parent->m_overlay->CreateLayer(browser, layer->m_surface.Put()));
        parent->m_namedLayers[layer->m_name] = layer;
    }
    if (opened) *opened = layer;
    return S_OK;
}

CCorvixMavrenOverlayLayer::~CCorvixMavrenOverlayLayer()
{
    if (m_callback) m_callback->SetLayer(nullptr);
}

ComPtr<CCorvixMavrenOverlayLayer> CCorvixMavrenOverlayLayer::FindNamedLayer(const CString& name)
{
    if (!m_owner) return nullptr;
    ScopedLock hold(m_owner->m_overlayLock);
    const auto found = m_namedLayers.find(name);
    return found != m_namedLayers.end() ? found->second : nullptr;
}
