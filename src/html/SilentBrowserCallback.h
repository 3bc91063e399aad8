// The browser callback entries without a name (4, 10, 11, 14 and 16), answered
// with success and nothing done by the callbacks of the HTML dialog and of an
// overlay layer's page.
#pragma once

#include "interfaces/CefBrowser.h"

struct CSilentBrowserCallback : public ICefBrowserCB {
    HRESULT STDMETHODCALLTYPE Reserved4() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved10() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved11() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved14() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved16() override { return S_OK; }

protected:
    ~CSilentBrowserCallback() = default;
};
