// The browser callback entries without a name, answered alike by the page
// callbacks of a page source and of an item's overlay: 4, 10 and 11 succeed,
// 14 and 16 decline.
#pragma once

#include "interfaces/CefBrowser.h"

struct CPageCallbackBase : public ICefBrowserCB {
    HRESULT STDMETHODCALLTYPE Reserved4() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved10() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved11() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved14() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Reserved16() override { return S_FALSE; }

protected:
    ~CPageCallbackBase() = default;
};
