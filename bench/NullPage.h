// A browser page that does nothing, so that benchmarks time only our own work:
// it lives as long as the benchmark (no reference counting), accepts every
// call and counts the scripts it is given.
#pragma once

#include <objbase.h>

#include "interfaces/CefBrowser.h"
#include "scenes/CorvixMavrenEventHandlers.h"

class CNullPage : public ICefBrowser {
public:
    virtual ~CNullPage() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(ICefBrowser)) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Create(BSTR) override { return S_OK; }
    STDMETHODIMP GetDefaultConfiguration(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCallback(ICefBrowserCB*) override { return S_OK; }
    STDMETHODIMP SetRenderCallback(ICefBrowserRenderCB*) override { return S_OK; }
    STDMETHODIMP Resize(LONG, LONG) override { return S_OK; }
    STDMETHODIMP GetWindowHandle(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP LoadUrl(BSTR) override { return S_OK; }
    STDMETHODIMP LoadUrlWithHeaders(BSTR, BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP LoadHtml(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP GetRenderProcessId(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SendInputMessage(DWORD, UINT, WPARAM, LPARAM, DWORD) override { return S_OK; }
    STDMETHODIMP ExecuteScript(BSTR) override
    {
        ++m_scripts;
        return S_OK;
    }
    STDMETHODIMP ExecuteScriptInFrame(BSTR, BSTR) override
    {
        ++m_scripts;
        return S_OK;
    }
    STDMETHODIMP SetScaleFactor(float) override { return S_OK; }
    STDMETHODIMP GetScaleFactor(float*) override { return E_NOTIMPL; }
    STDMETHODIMP SendProcessMessage(BSTR, BSTR, SAFEARRAY*) override { return S_OK; }
    STDMETHODIMP LoadRequest(BSTR, BSTR, BSTR, BSTR) override { return S_OK; }

    long m_scripts = 0;
};

// A subscriber of events whose page is the given one; no reference counting.
class CNullPageSubscriber : public IEventSubscriber {
public:
    explicit CNullPageSubscriber(ICefBrowser* page) : m_page(page) {}
    virtual ~CNullPageSubscriber() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != __uuidof(IEventSubscriber)) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    void LockPage() override {}
    void UnlockPage() override {}
    ICefBrowser* GetPage() override { return m_page; }
    BOOL IsClosed() override { return FALSE; }

private:
    ICefBrowser* m_page;
};
