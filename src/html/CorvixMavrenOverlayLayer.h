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
    // Whether a window.open target names an overlay layer or one of its named layers.
    static bool IsLayerTarget(const CString& target);
    // Opens the layer a page's new-window request names ('target') for the new
    // 'browser', under the main window's overlay lock: an "overlay"/"overlaym"
    // layer releases the main window's layer of that kind first, then creates the
    // component and attaches it to 'window' and the browser; a "layer_"/"layerm_"
    // name (the text after the first "_") replaces the named layer of that kind's
    // layer with a surface of its component (E_UNEXPECTED without one). The
    // browser is then created from its default configuration, with the frame-rate
    // and zoom switches of the popup's window options 'params' (flags 0 when it
    // has none), whose flags the layer keeps. E_INVALIDARG for another target or
    // an empty name; on any failure the new layer is dropped.
    static HRESULT Open(CCorvixMavrenDlg* owner, const CString& target, ICefBrowser* browser, HWND window,
                        ComPtr<CCorvixMavrenOverlayLayer>* opened = nullptr,
                        const CHtmlWindowParams& params = CHtmlWindowParams());
    // A named layer of the "layer_"/"layerm_" name 'target' that shows a render
    // 'duplicate' instead of a page, under the main window's overlay lock: it
    // replaces the named layer of that kind's layer and gets a surface of its
    // component. E_INVALIDARG for another target or an empty name, E_UNEXPECTED
    // without the kind's layer or its component.
    static HRESULT OpenDuplicate(CCorvixMavrenDlg* owner, const CString& target, IUnknown* duplicate);
    // The callback forgets the layer first: its later calls find none.
    ~CCorvixMavrenOverlayLayer() override;

    CORVIX_DECLARE_IUNKNOWN

    // Under the main window's overlay lock: a named layer of this one, with a reference.
    ComPtr<CCorvixMavrenOverlayLayer> FindNamedLayer(const CString& name);

    CCorvixMavrenDlg* m_owner = nullptr;
    CString m_name;         // empty for the "overlay" and "overlaym" layers
    uint32_t m_kind = 0;    // 0 "overlay" (and named layers), 1 "overlaym"
    uint32_t m_flags = 0;
    ComPtr<CCorvixMavrenOverlayCB> m_callback;
    ComPtr<ICefBrowser> m_browser;
    ComPtr<IHudOverlay> m_overlay;  // "overlay" and "overlaym" layers only
    ComPtr<IHudLayer> m_surface;    // named layers only
    ComPtr<IUnknown> m_duplicate;   // named layers: the render duplicate shown, alive while held
    std::map<CString, ComPtr<CCorvixMavrenOverlayLayer>> m_namedLayers;  // "overlay" and "overlaym" layers only
    // Input routing: the message time of the last mouse move handed to this
    // layer's page, and (top layers) the page that has the mouse.
    DWORD m_lastMoveTime = 0;
    ComPtr<ICefBrowser> m_hoveredBrowser;

private:
    CCorvixMavrenOverlayLayer() : CUnknown(L"overlay layer", nullptr) {}
    // A new layer of 'owner' serving 'browser', with its callback set on the browser.
    static HRESULT Create(CCorvixMavrenDlg* owner, ICefBrowser* browser, uint32_t windowFlags,
                          ComPtr<CCorvixMavrenOverlayLayer>& layer);
    // Creates the browser from its default configuration with the switches of 'windowFlags'.
    static HRESULT CreateBrowser(ICefBrowser* browser, uint32_t windowFlags);
};
