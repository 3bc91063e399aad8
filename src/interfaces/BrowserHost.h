// The browser host: the process's outside browser component, which is set up
// once and makes the browsers (ICefBrowser). Entry numbers count the three
// IUnknown entries.
//
// Choices where the numbering leaves the form open:
// - Entry 4 (no arguments, called once before the host is released) is named
//   Shutdown.
// - NeedsInitialize (5) answers nonzero while the host still needs its set-up
//   text; CreateBrowser is 6; 8 is reserved.
// - The cookie entries take three texts, each possibly null; the first is the
//   address of the site whose cookies they change.
#pragma once

#include <objbase.h>

#include "interfaces/CefBrowser.h"
#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

inline constexpr CLSID CLSID_BrowserHost = corvix_uuid::Parse("17E25DBD-F869-46CB-AF7D-C000C0AD9453");

struct IBrowserHost : public IUnknown {
    // The set-up XML text ("<configuration cmd=... />").
    virtual HRESULT STDMETHODCALLTYPE Initialize(BSTR configuration) = 0;                 // 3
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;                                     // 4
    virtual BOOL STDMETHODCALLTYPE NeedsInitialize() = 0;                                 // 5
    virtual HRESULT STDMETHODCALLTYPE CreateBrowser(ICefBrowser** browser) = 0;           // 6
    virtual HRESULT STDMETHODCALLTYPE CookieDelete(BSTR text1, BSTR text2, BSTR text3) = 0; // 7
    CORVIX_RESERVED_SLOT(8)
    virtual HRESULT STDMETHODCALLTYPE GetVersion(BSTR* version) = 0;                      // 9
    virtual HRESULT STDMETHODCALLTYPE CookieSet(BSTR text1, BSTR text2, BSTR text3) = 0;  // 10
};
CORVIX_DECLARE_UUID(IBrowserHost, "B1EF70B1-5679-473E-B403-D8C265AA7935")
