// The in-game overlay component (IHudOverlay) and the layer surfaces it makes
// (IHudLayer). Entry numbers count the three IUnknown entries.
//
// Choices where the numbering leaves the form open:
// - IHudOverlay::Attach (3) takes the window of the dialog whose page opened the
//   overlay and that page's browser; CreateLayer (14) takes a named layer's
//   browser (null for a layer that shows a render duplicate) and hands out its
//   surface. Entries 5 to 11 and 13 are reserved.
// - The id of IHudLayer is our own: the program never asks for it by id.
// - Where a screen point lies on an overlay is the component's matter: entry 4,
//   ScreenToOverlay, converts a screen point into the overlay's page coordinates
//   and answers the page's size (the coordinate converter of input routing).
// - IHudLayer::GetPosition answers the surface's left, top, right and bottom in
//   its overlay's page coordinates.
#pragma once

#include <objbase.h>

#include "interfaces/CefBrowser.h"
#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

struct IHudLayer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetOrder(LONG* order) = 0;                                  // 3
    virtual HRESULT STDMETHODCALLTYPE SetOrder(LONG order) = 0;                                   // 4
    virtual HRESULT STDMETHODCALLTYPE GetVisible(LONG* visible) = 0;                              // 5
    virtual HRESULT STDMETHODCALLTYPE SetVisible(LONG visible) = 0;                               // 6
    virtual HRESULT STDMETHODCALLTYPE GetTransparent(LONG* transparent) = 0;                      // 7
    virtual HRESULT STDMETHODCALLTYPE SetTransparent(LONG transparent) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE GetPosition(LONG* a, LONG* b, LONG* c, LONG* d) = 0;        // 9
    virtual HRESULT STDMETHODCALLTYPE SetPosition(LONG a, LONG b, LONG c, LONG d) = 0;            // 10
};
CORVIX_DECLARE_UUID(IHudLayer, "0E6B2D55-7A0C-4C39-9D5E-3B7F0C2E8A41")

struct IHudOverlay : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Attach(HWND window, ICefBrowser* browser) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE ScreenToOverlay(LONG x, LONG y, LONG* overlayX, LONG* overlayY, LONG* width,
                                                      LONG* height) = 0;                        // 4
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
    CORVIX_RESERVED_SLOT(8)
    CORVIX_RESERVED_SLOT(9)
    CORVIX_RESERVED_SLOT(10)
    CORVIX_RESERVED_SLOT(11)
    virtual HRESULT STDMETHODCALLTYPE GetFramerate(float* first, float* second) = 0;              // 12
    CORVIX_RESERVED_SLOT(13)
    virtual HRESULT STDMETHODCALLTYPE CreateLayer(ICefBrowser* browser, IHudLayer** layer) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE GetOriginalResolution(ULONG* width, ULONG* height) = 0;     // 15
    virtual HRESULT STDMETHODCALLTYPE GetFramerateLastUpdate(ULONG* first, ULONG* second) = 0;   // 16
    virtual HRESULT STDMETHODCALLTYPE Connect(BSTR text, ULONG first, ULONGLONG second, LONG kind, LONG zero1,
                                              LONG zero2, ULONGLONG none, BSTR prefix) = 0;       // 17
};
CORVIX_DECLARE_UUID(IHudOverlay, "5CCC509E-522E-4603-9A26-A11476D2EC3B")

inline constexpr CLSID CLSID_HudOverlay = corvix_uuid::Parse("5247CFAE-966E-4D7B-A795-C3094033BABD");
