// CCefDialog: a dialog that hosts one browser of the browser host. It makes the
// host and the browser, hands the browser its configuration and window, and
// turns every browser callback into a virtual operation of the dialog with a
// safe default. The page shows as a child window of the dialog, as a popup
// attached before the dialog has a window, or off-screen: frames then reach the
// render callback and are shown in the layered dialog from pixels or from a
// shared texture.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>

#include "core/CallbackOwner.h"
#include "html/AcceleratedPaint.h"
#include "html/SilentBrowserCallback.h"
#include "interfaces/BrowserHost.h"
#include "interfaces/CefBrowser.h"
#include "platform/ComPtr.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CCefDialog : public CDialog {
public:
    // The browser's callbacks, counted as COM counts: the browser may hold them
    // between calls and past the dialog. They reach the dialog through its
    // lifetime, held for each call, and answer E_UNEXPECTED once it has gone.
    // QueryInterface answers nothing; every call is forwarded to the dialog.
    class CCefDialogCB final : public CSilentBrowserCallback, public ICefBrowserRenderCB {
    public:
        explicit CCefDialogCB(std::shared_ptr<CallbackOwner<CCefDialog>> dialog) : m_dialog(std::move(dialog)) {}
        CCefDialogCB(const CCefDialogCB&) = delete;
        CCefDialogCB& operator=(const CCefDialogCB&) = delete;

        ICefBrowserCB* BrowserCallback() { return this; }
        ICefBrowserRenderCB* RenderCallback() { return this; }

        // Both interfaces share these three entries.
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
        ULONG STDMETHODCALLTYPE Release() override;

        HRESULT STDMETHODCALLTYPE GetExternalNames(BSTR* names) override;
        HRESULT STDMETHODCALLTYPE OnExternalCall(BSTR name, VARIANT* arguments, LONG count, BSTR frameName,
                                                 ULONGLONG frameId, VARIANT* result) override;
        HRESULT STDMETHODCALLTYPE OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName, LONG unused,
                                              BSTR frame) override;
        HRESULT STDMETHODCALLTYPE OnLoadStart(BSTR url) override;
        HRESULT STDMETHODCALLTYPE OnLoadEnd(BSTR url, LONG httpStatus) override;
        HRESULT STDMETHODCALLTYPE OnLoadError(BSTR url, LONG code, BSTR failedUrl, BSTR errorText) override;
        HRESULT STDMETHODCALLTYPE OnTitleChange(BSTR title) override;
        HRESULT STDMETHODCALLTYPE GetResource(BSTR url, BSTR* mimeType, BSTR* content) override;
        HRESULT STDMETHODCALLTYPE OnBeforeNavigation(BSTR url) override;
        HRESULT STDMETHODCALLTYPE OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath, LONG* mode) override;
        HRESULT STDMETHODCALLTYPE OnDownloadUpdate(ICefDownloadItem* download, LONG reserved1,
                                                   LONG reserved2) override;
        HRESULT STDMETHODCALLTYPE OnRefreshRequested() override { return 0; }
        HRESULT STDMETHODCALLTYPE OnRefreshRequested2() override { return 0; }
        HRESULT STDMETHODCALLTYPE OnCursorChange(LONG cursorType, HCURSOR cursor) override;

        HRESULT STDMETHODCALLTYPE OnPaint(const BYTE* pixels, LONG width, LONG height) override;
        HRESULT STDMETHODCALLTYPE OnAcceleratedPaint(HANDLE sharedTexture, LONG reserved, LONG width,
                                                     LONG height) override;
        // The render entries without a name: nothing to do.
        HRESULT STDMETHODCALLTYPE Reserved5() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE Reserved6() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE Reserved7() override { return S_OK; }

    private:
        ~CCefDialogCB() = default;
        const std::shared_ptr<CallbackOwner<CCefDialog>> m_dialog;
        std::atomic<ULONG> m_references{0};
    };

    CCefDialog(UINT templateId, CWnd* parent);
    ~CCefDialog() override;
    // The dialog's lifetime as its browser's calls from another thread hold it:
    // the dialog's end detaches it first and waits for them.
    const std::shared_ptr<CallbackOwner<CCefDialog>>& Lifetime() const { return m_lifetime; }

    // Keeps the browser, gives it the callbacks and creates it from its
    // configuration document; a document that cannot be built creates nothing.
    void AttachBrowser(ICefBrowser* browser);
    // Runs the script in the page (the top frame, or the named one; the name is
    // passed as it is). E_NOTIMPL without a browser.
    HRESULT ExecuteScript(const wchar_t* script);
    HRESULT ExecuteScriptInFrame(const wchar_t* script, BSTR frameName);
    HRESULT ExecuteScriptBstr(BSTR script);
    // Makes a popup browser window a child of the dialog; nothing once it is one.
    void ReparentBrowserWindow();
    // Hands the browser the screen's DPI scale.
    void UpdateScaleFactor();
    BOOL DestroyWindow() override;

    // The browser host, when set before the window opens, is used instead of a new one.
    ComPtr<IBrowserHost> m_browserHost;
    ComPtr<ICefBrowser> m_browser;
    int32_t m_offscreen = 0;        // windowless rendering; set before OnInitDialog
    int32_t m_layeredPainting = 0;  // show off-screen frames here; set before OnInitDialog
    HCURSOR m_pageCursor = nullptr;
    // The accelerated path's graphics calls; a test may replace them before the first frame.
    std::unique_ptr<IAcceleratedPaintDevice> m_graphics;

    // ---- What the browser's callbacks become; overridden by the HTML dialog ----
    virtual void GetHostSetupText(CString& text) { text.Empty(); }
    virtual void AmendBrowserConfiguration(CString&) {}
    virtual HRESULT GetExternalNames(CString&) { return S_FALSE; }
    virtual HRESULT OnExternalCall(const CString&, VARIANT*, LONG, BSTR, ULONGLONG, VARIANT*) { return S_FALSE; }
    virtual HRESULT OnNewWindow(BSTR, ICefBrowser*, BSTR, LONG, BSTR) { return S_FALSE; }
    virtual HRESULT OnLoadStart(const CString& url);
    virtual HRESULT OnLoadEnd(const CString&, LONG) { return 0; }
    virtual HRESULT OnLoadError(const CString&, LONG, const CString&, const CString&) { return 0; }
    virtual HRESULT OnTitleChange(const CString&) { return 0; }
    virtual HRESULT GetResource(const CString&, CString&, CString&) { return E_FAIL; }
    virtual HRESULT OnBeforeNavigation(const CString& url);
    virtual HRESULT OnDownloadBegin(ICefDownloadItem*, CString&, LONG*) { return S_FALSE; }
    virtual HRESULT OnDownloadUpdate(ICefDownloadItem*, LONG, LONG) { return S_FALSE; }
    virtual HRESULT OnCursorChange(HCURSOR cursor);
    virtual HRESULT OnPaint(const BYTE* pixels, LONG width, LONG height);
    virtual HRESULT OnAcceleratedPaint(HANDLE sharedTexture, LONG width, LONG height);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MessageMap* GetMessageMap() const override;
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);

    const std::shared_ptr<CallbackOwner<CCefDialog>> m_lifetime = std::make_shared<CallbackOwner<CCefDialog>>();
    const ComPtr<CCefDialogCB> m_callback{new CCefDialogCB(m_lifetime)};

private:
    void ReleaseBrowser();
    // The one way a script reaches the page: the top frame, or the frame given.
    HRESULT RunScript(BSTR script, bool inFrame, BSTR frameName);
    // Shows a frame from a device context in the layered window.
    void UpdateLayered(HDC source, LONG width, LONG height);
    // The accelerated path's steps up to an open shared texture.
    HRESULT OpenAcceleratedTexture(IAcceleratedPaintDevice& graphics, HANDLE sharedTexture);

    HANDLE m_lastSharedTexture = nullptr;
};

// The browser's configuration document: 'text' (its default, already amended)
// gets the window attributes. False when a step fails; 'text' is then unchanged.
bool AddBrowserWindowConfiguration(CString& text, HWND window, const RECT& client, bool offscreen);

// Copies rows of 'rowBytes' from top-first 'source' into a bottom-up image.
void FlipRowsInto(BYTE* bottomUp, const BYTE* topFirst, size_t rowBytes, LONG rows);
