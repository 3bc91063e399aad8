// Stand-ins of the browser host and its browsers: they record the configuration
// texts, page loads and script runs (with their frames) and let a test raise the
// program's browser callbacks.
#pragma once

#include <objbase.h>

#include "interfaces/CefBrowser.h"

struct IWebBrowser2;

namespace standin {
HRESULT CreateBrowserHost(IUnknown* outer, REFIID iid, void** object);
// A new browser (the host's CreateBrowser, popups, "cef" and "3ds" engine objects).
HRESULT CreateBrowser(ICefBrowser** browser);
// The web-browser control of an "activex" engine object (StandinWebControl.cpp).
HRESULT CreateWebControl(IWebBrowser2** control);
} // namespace standin
