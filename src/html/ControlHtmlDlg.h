// CControlHtmlDlg: a dialog that hosts one HTML page, opened from a page or an
// item, or hidden behind a script context. It carries its page, its access level,
// the view it belongs to and two item attach slots, and its own UI event queue
// with the event that holds one queued page call or dialog task.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "html/ControlHtmlDlgCB.h"
#include "html/HtmlWindowParams.h"
#include "html/UIEvent.h"
#include "interfaces/BrowserHost.h"
#include "interfaces/CefBrowser.h"
#include "interfaces/ScriptPlugin.h"
#include "platform/BStr.h"
#include "platform/ComPtr.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CCorvixMavrenDlg;
class CVideoItem;

class CControlHtmlDlg : public CDialog, public CUIEventHandler {
public:
    static constexpr UINT kTemplateId = 181;
    // The index window: the HTML shell's top-level window.
    static constexpr UINT kIndexTemplateId = 202;
    static constexpr const wchar_t* kIndexWindowClass = L"CorvixMavrenShellMain";
    static constexpr DWORD kDefaultPageWaitMs = 10000;
    static constexpr UINT kFullAccess = 255;

    // One call from page script, or another dialog task, to run on the UI thread.
    class CHtmlUIEvent : public CUIEvent {
    public:
        // A new event with one reference in 'event' (what it held is released);
        // E_OUTOFMEMORY when it cannot be made.
        static HRESULT Create(ComPtr<CHtmlUIEvent>& event);
        // Runs the event's kind on its dialog.
        HRESULT Execute() override;

        // Destroyed in reverse: the frame name, the owned object, texts 4 to 1.
        BStr m_text1, m_text2, m_text3, m_text4;  // arguments; text 2 also carries a reply back
        int32_t m_number1 = 0, m_number2 = 0, m_number3 = 0;
        RECT m_rect{};
        uint64_t m_value = 0;                // 64-bit argument, such as a window handle
        CControlHtmlDlg* m_dialog = nullptr;  // whose queue carries it; set when posted or sent
        std::unique_ptr<CWnd> m_ownedObject;  // handed over with the event; the executor may take it
        int32_t m_asyncId = 0;               // echoed in the answer to the page
        BStr m_frameName;                    // the calling frame; answers run there
        uint64_t m_frameId = 0;

    private:
        friend class CUIEvent;
        CHtmlUIEvent() : CUIEvent(L"html event") {}
    };

    CControlHtmlDlg(CWnd* parent, CCorvixMavrenDlg* owner);
    ~CControlHtmlDlg() override;

    void SetPage(const CString& page) { m_page = page; }
    // Loads the page, waiting up to 'waitMs' for it. The page is kept for the
    // browser that the dialog hosts; without one there is nothing to load yet.
    HRESULT Navigate(DWORD waitMs);
    // Lets go of both attached items.
    void DetachItems();
    // Runs the script in the dialog's page; E_NOTIMPL without a browser.
    HRESULT ExecuteScriptBstr(BSTR script);

    // ---- Window options, the page's browser and the host context ----
    // The browser comes from this host when the window opens (none: no page).
    void SetBrowserHost(IBrowserHost* host) { m_browserHost = host; }
    void SetHostContext(ICorvixHostContext* context) { m_hostContext = context; }
    // Registers the index window's class, a copy of the system dialog class.
    static bool RegisterIndexWindowClass();
    CHtmlWindowParams m_params;
    bool m_closeEndsProgram = false;  // WM_CLOSE ends the message loop
    bool m_waitForPage = false;       // opening waits for the page to load
    ComPtr<IBrowserHost> m_browserHost;
    ComPtr<ICorvixHostContext> m_hostContext;
    ComPtr<CControlHtmlDlgCB> m_browserCallback;

    // ---- The dialog's UI event queue (message 0x411) ----
    // E_FAIL at once (the event untouched) while the dialog is being destroyed;
    // otherwise the event is given this dialog and queued on its handler.
    HRESULT PostUIEvent(CHtmlUIEvent* event);
    HRESULT SendUIEvent(CHtmlUIEvent* event);
    // Runs one queued page call by its kind.
    virtual HRESULT ExecuteUIEvent(CHtmlUIEvent* event);

    CCorvixMavrenDlg* const m_owner;
    CString m_page;                   // inline HTML, an address or a path
    UINT m_accessLevel = kFullAccess; // the page's level on the control surface
    int32_t m_auto = 0;               // an automatic dialog: modeless, with its own message loop
    int32_t m_pinned = 0;
    int32_t m_viewIndex = 0;
    ComPtr<CVideoItem> m_items[2];    // the attach slots
    ComPtr<ICefBrowser> m_browser;    // the page's browser; none until the dialog makes one
    std::atomic<int32_t> m_destroyed{0};  // set when destruction begins; read by any thread
    int32_t m_stopDraining = 0;           // set by the close sequence: the drain stops before the next event

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    HRESULT CreateBrowser();
};
