// What the HTML dialog tests share: a dialog whose browser callbacks a test can
// call, browsers of the stand-in host, and a fake of the accelerated path's
// graphics calls.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "html/ControlHtmlDlg.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Variant.h"
#include "../common/StandinAccess.h"

class CTestHtmlDlg : public CControlHtmlDlg {
public:
    explicit CTestHtmlDlg(CCorvixMavrenDlg* owner = nullptr) : CControlHtmlDlg(nullptr, owner) {}
    ICefBrowserCB* Callback() { return m_callback.BrowserCallback(); }
    ICefBrowserRenderCB* RenderCallback() { return m_callback.RenderCallback(); }
};

// A new browser of the stand-in host, before anything is attached.
inline ComPtr<ICefBrowser> NewStandinBrowser()
{
    ComPtr<IBrowserHost> host;
    host.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_INPROC_SERVER);
    ComPtr<ICefBrowser> browser;
    if (host) host->CreateBrowser(browser.Put());
    return browser;
}

// Runs what the calling thread's queue holds, queued page calls included.
inline void PumpMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A monitor DPI source of 144 (1.5 times 96), for SetMonitorDpiFunction.
inline HRESULT WINAPI MonitorDpi144(HMONITOR, int, UINT* x, UINT* y)
{
    *x = *y = 144;
    return S_OK;
}

inline HRESULT FireStandin(IStandinControl* control, const wchar_t* what, std::vector<Variant> arguments,
                           VARIANT* result = nullptr)
{
    return control->Fire(BStr(what), LONG(arguments.size()), arguments.empty() ? nullptr : &arguments[0], result);
}
