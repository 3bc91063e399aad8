// What the HTML dialog tests share: a dialog whose browser callbacks a test can
// call, browsers of the stand-in host, and a fake of the accelerated path's
// graphics calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "html/ControlHtmlDlg.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/String.h"
#include "platform/Variant.h"
#include "../common/ModalWindowDriver.h"
#include "../common/StandinAccess.h"

class CTestHtmlDlg : public CControlHtmlDlg {
public:
    explicit CTestHtmlDlg(CCorvixMavrenDlg* owner = nullptr) : CControlHtmlDlg(nullptr, owner) {}
    ICefBrowserCB* Callback() { return m_callback->BrowserCallback(); }
    ICefBrowserRenderCB* RenderCallback() { return m_callback->RenderCallback(); }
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

// A dialog the main window opened for a queued dialog event, as it showed: who
// its page acted as, and what "GetFileContent" of a file answered it.
struct OpenedDialog {
    CHtmlAccess access;
    HRESULT fileContent = E_UNEXPECTED;
};

// Runs the dialog events queued on the main window 'window'; each dialog is
// read once it shows, then closed. They are taken off the queue first, so that
// no dialog's message loop runs the next one inside it.
inline std::vector<OpenedDialog> RunQueuedDialogs(CUIEventHandler& window, const wchar_t* file)
{
    std::vector<ComPtr<CUIEvent>> queued;
    while (ComPtr<CUIEvent> event = window.PopEvent()) queued.push_back(std::move(event));
    std::vector<OpenedDialog> opened;
    for (const ComPtr<CUIEvent>& event : queued) {
        std::vector<HWND> before;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND shown, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(shown);
                return TRUE;
            },
            LPARAM(&before));
        const auto isNew = [&before](HWND shown) {
            return IsWindowOf<CControlHtmlDlg>(shown) && std::find(before.begin(), before.end(), shown) == before.end();
        };
        ModalWindowDriver driver(isNew, [&](HWND shown) {
            auto* dialog = dynamic_cast<CControlHtmlDlg*>(CWnd::FromHandlePermanent(shown));
            OpenedDialog seen{dialog->GetAccess()};
            Variant path(file), reply;
            seen.fileContent = dialog->OnExternalCall(L"GetFileContent", &path, 1, BStr(L"f"), 1, reply.Put());
            opened.push_back(seen);
            ::PostMessageW(shown, WM_CLOSE, 0, 0);
        });
        event->Execute();
    }
    return opened;
}
