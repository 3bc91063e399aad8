// CCorvixMavrenOverlayLayer: one overlay layer, the page that a page opened with
// the target "overlay" or "overlaym" (the layer with the in-game overlay
// component) or "layer_<name>" / "layerm_<name>" (a named layer under it, drawn
// on a surface the component made). The main window keeps one layer per kind
// and guards the layers and the named-layer maps with its overlay lock.
#pragma once

#include <map>

#include "html/CorvixMavrenOverlayCB.h"
#include "html/HtmlWindowParams.h"
#include "interfaces/CefBrowser.h"
#include "interfaces/HudOverlay.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Unknown.h"

class CCorvixMavrenDlg;

class CCorvixMavrenOverlayLayer : public IUnknown, public CUnknown {
public:
    // Opens the layer a page's new-window request names ('target') for the new
    // 'browser': an "overlay"/"overlaym" layer creates the component, attaches it
    // to 'window' and the browser and replaces the main window's layer of that
    // kind; a "layer_"/"layerm_" name makes a surface of that layer's component
    // (E_UNEXPECTED without one) and joins its map. E_INVALIDARG for another target.
    // 'params' is the popup's window-options record (flags 0 when it has none);
    // the layer keeps its flags.
    static HRESULT Open(CCorvixMavrenDlg* owner, const CString& target, ICefBrowser* browser, HWND window,
                        ComPtr<CCorvixMavrenOverlayLayer>* opened = nullptr,
                        const CHtmlWindowParams& params = CHtmlWindowParams());
    // The callback forgets the layer first: its later calls find none.
    ~CCorvixMavrenOverlayLayer() override;

    CORVIX_DECLARE_IUNKNOWN

    // Under the main window's overlay lock: a named layer of this one, with a reference.
    ComPtr<CCorvixMavrenOverlayLayer> FindNamedLayer(const CString& name);

    CCorvixMavrenDlg* m_owner = nullptr;
    CString m_name;
    uint32_t m_kind = 0;    // 0 "overlay" (and named layers), 1 "overlaym"
    uint32_t m_flags = 0;
    ComPtr<CCorvixMavrenOverlayCB> m_callback;
    ComPtr<ICefBrowser> m_browser;
    ComPtr<IHudOverlay> m_overlay;  // "overlay" and "overlaym" layers only
    ComPtr<IHudLayer> m_surface;    // named layers only
    std::map<CString, ComPtr<CCorvixMavrenOverlayLayer>> m_namedLayers;  // "overlay" and "overlaym" layers only

private:
    CCorvixMavrenOverlayLayer() : CUnknown(L"overlay layer", nullptr) {}
};
