// The browser component: a page (ICefBrowser) hosted by the browser host, the
// callbacks the page makes into the program (ICefBrowserCB, ICefBrowserRenderCB)
// and its download objects (ICefDownloadItem). Entry numbers count the three
// IUnknown entries. Strings are BSTRs.
//
// Choices where the numbering leaves the form open:
// - ICefBrowser has 42 entries. Create (3), GetDefaultConfiguration (4) and
//   SetCallback (5) come first; SetRenderCallback, Resize and GetWindowHandle
//   follow at 6 to 8. Entry 9 takes one argument and means entry 10 with two
//   more of 0; entry 10 means entry 41 with a fourth of 0; entry 11 passes its
//   first argument and, as the fourth, its second to 41. We read that family as
//   page loads: LoadUrl (9), LoadUrlWithHeaders (10: address, referrer, extra
//   headers), LoadHtml (11: base address, HTML text) and LoadRequest (41:
//   address, referrer, extra headers, HTML content).
// - ICefBrowser entry 12, which answers the page's render process id, is
//   GetRenderProcessId.
// - ICefBrowser::SendInputMessage (21) takes the message time, the message,
//   wParam, lParam and a reserved 0.
// - ICefBrowser::SendProcessMessage (38) takes the message name, the command
//   and a SAFEARRAY of BSTR (lower bound 0) that the caller keeps and frees.
// - ICefBrowserCB entries 19 and 20 (refresh requests) take no arguments; the
//   unnamed entries 4, 10, 11, 14 and 16 are reserved. Entry 18 carries two
//   reserved values after the download object. Entry 21's first argument (not
//   read by the program) is a cursor type.
// - ICefBrowserRenderCB has 8 entries: OnPaint (3), OnAcceleratedPaint (4) and
//   three reserved ones.
// - The ids of ICefBrowserRenderCB and ICefDownloadItem are our own: the program
//   never asks for them by id.
#pragma once

#include <objbase.h>

#include "interfaces/ReservedSlot.h"
#include "platform/ComUuid.h"

struct ICefBrowserCB;
struct ICefBrowserRenderCB;

struct ICefDownloadItem : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE IsValid(LONG* value) = 0;                       // 3
    virtual HRESULT STDMETHODCALLTYPE IsInProgress(LONG* value) = 0;                  // 4
    virtual HRESULT STDMETHODCALLTYPE IsComplete(LONG* value) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE IsCanceled(LONG* value) = 0;                    // 6
    virtual HRESULT STDMETHODCALLTYPE GetCurrentSpeed(LONGLONG* value) = 0;           // 7
    virtual HRESULT STDMETHODCALLTYPE GetPercentComplete(LONG* value) = 0;            // 8
    virtual HRESULT STDMETHODCALLTYPE GetTotalBytes(LONGLONG* value) = 0;             // 9
    virtual HRESULT STDMETHODCALLTYPE GetReceivedBytes(LONGLONG* value) = 0;          // 10
    virtual HRESULT STDMETHODCALLTYPE GetStartTime(ULONGLONG* value) = 0;             // 11
    virtual HRESULT STDMETHODCALLTYPE GetEndTime(ULONGLONG* value) = 0;               // 12
    virtual HRESULT STDMETHODCALLTYPE GetFullPath(BSTR* value) = 0;                   // 13
    virtual HRESULT STDMETHODCALLTYPE GetId(ULONG* value) = 0;                        // 14
    virtual HRESULT STDMETHODCALLTYPE GetUrl(BSTR* value) = 0;                        // 15
    virtual HRESULT STDMETHODCALLTYPE GetSuggestedFileName(BSTR* value) = 0;          // 16
    virtual HRESULT STDMETHODCALLTYPE GetContentDisposition(BSTR* value) = 0;         // 17
    virtual HRESULT STDMETHODCALLTYPE GetMimeType(BSTR* value) = 0;                   // 18
};
CORVIX_DECLARE_UUID(ICefDownloadItem, "56920DFF-84B4-486D-90C6-74BB88CCEFDD")

struct ICefBrowser : public IUnknown {
    // Creates the page view from a configuration XML text.
    virtual HRESULT STDMETHODCALLTYPE Create(BSTR configuration) = 0;                                 // 3
    virtual HRESULT STDMETHODCALLTYPE GetDefaultConfiguration(BSTR* configuration) = 0;               // 4
    // Null detaches the callback.
    virtual HRESULT STDMETHODCALLTYPE SetCallback(ICefBrowserCB* callback) = 0;                       // 5
    virtual HRESULT STDMETHODCALLTYPE SetRenderCallback(ICefBrowserRenderCB* callback) = 0;           // 6
    virtual HRESULT STDMETHODCALLTYPE Resize(LONG width, LONG height) = 0;                            // 7
    virtual HRESULT STDMETHODCALLTYPE GetWindowHandle(HWND* window) = 0;                              // 8
    virtual HRESULT STDMETHODCALLTYPE LoadUrl(BSTR url) = 0;                                          // 9
    virtual HRESULT STDMETHODCALLTYPE LoadUrlWithHeaders(BSTR url, BSTR referrer, BSTR headers) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE LoadHtml(BSTR baseUrl, BSTR html) = 0;                          // 11
    // The id of the process that renders the page.
    virtual HRESULT STDMETHODCALLTYPE GetRenderProcessId(DWORD* processId) = 0;                       // 12
    CORVIX_RESERVED_SLOT(13)
    CORVIX_RESERVED_SLOT(14)
    CORVIX_RESERVED_SLOT(15)
    CORVIX_RESERVED_SLOT(16)
    CORVIX_RESERVED_SLOT(17)
    CORVIX_RESERVED_SLOT(18)
    CORVIX_RESERVED_SLOT(19)
    CORVIX_RESERVED_SLOT(20)
    // One window message for the page.
    virtual HRESULT STDMETHODCALLTYPE SendInputMessage(DWORD time, UINT message, WPARAM wParam,
                                                       LPARAM lParam, DWORD reserved) = 0;            // 21
    // Runs script in the top frame.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(BSTR script) = 0;                                 // 22
    // Runs script in the named frame (null names the top frame).
    virtual HRESULT STDMETHODCALLTYPE ExecuteScriptInFrame(BSTR script, BSTR frameName) = 0;          // 23
    CORVIX_RESERVED_SLOT(24)
    CORVIX_RESERVED_SLOT(25)
    CORVIX_RESERVED_SLOT(26)
    CORVIX_RESERVED_SLOT(27)
    CORVIX_RESERVED_SLOT(28)
    virtual HRESULT STDMETHODCALLTYPE SetScaleFactor(float scale) = 0;                                // 29
    virtual HRESULT STDMETHODCALLTYPE GetScaleFactor(float* scale) = 0;                               // 30
    CORVIX_RESERVED_SLOT(31)
    CORVIX_RESERVED_SLOT(32)
    CORVIX_RESERVED_SLOT(33)
    CORVIX_RESERVED_SLOT(34)
    CORVIX_RESERVED_SLOT(35)
    CORVIX_RESERVED_SLOT(36)
    CORVIX_RESERVED_SLOT(37)
    // A message for the page's render process: a name ("ipc_send"), a command
    // and its arguments as a one-dimensional array of BSTR.
    virtual HRESULT STDMETHODCALLTYPE SendProcessMessage(BSTR name, BSTR command,
                                                         SAFEARRAY* arguments) = 0;                   // 38
    CORVIX_RESERVED_SLOT(39)
    CORVIX_RESERVED_SLOT(40)
    virtual HRESULT STDMETHODCALLTYPE LoadRequest(BSTR url, BSTR referrer, BSTR headers, BSTR content) = 0; // 41
};
CORVIX_DECLARE_UUID(ICefBrowser, "720C1C43-E625-499D-A94E-E4210668FA36")

struct ICefBrowserCB : public IUnknown {
    // The comma-separated names the page may call on window.external.
    virtual HRESULT STDMETHODCALLTYPE GetExternalNames(BSTR* names) = 0;                              // 3
    CORVIX_RESERVED_SLOT(4)
    virtual HRESULT STDMETHODCALLTYPE OnExternalCall(BSTR name, VARIANT* arguments, LONG count,
                                                     BSTR frameName, ULONGLONG frameId,
                                                     VARIANT* result) = 0;                            // 5
    // A window.open request: the prepared browser for the popup, the target name
    // and the frame the request came from.
    virtual HRESULT STDMETHODCALLTYPE OnNewWindow(BSTR url, ICefBrowser* browser, BSTR targetName,
                                                  LONG unused, BSTR frame) = 0;                       // 6
    virtual HRESULT STDMETHODCALLTYPE OnLoadStart(BSTR url) = 0;                                      // 7
    virtual HRESULT STDMETHODCALLTYPE OnLoadEnd(BSTR url, LONG httpStatus) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE OnLoadError(BSTR url, LONG code, BSTR failedUrl,
                                                  BSTR errorText) = 0;                                // 9
    CORVIX_RESERVED_SLOT(10)
    CORVIX_RESERVED_SLOT(11)
    virtual HRESULT STDMETHODCALLTYPE OnTitleChange(BSTR title) = 0;                                  // 12
    // Content for an "html:" address.
    virtual HRESULT STDMETHODCALLTYPE GetResource(BSTR url, BSTR* mimeType, BSTR* content) = 0;       // 13
    CORVIX_RESERVED_SLOT(14)
    virtual HRESULT STDMETHODCALLTYPE OnBeforeNavigation(BSTR url) = 0;                               // 15
    CORVIX_RESERVED_SLOT(16)
    virtual HRESULT STDMETHODCALLTYPE OnDownloadBegin(ICefDownloadItem* download, BSTR* targetPath,
                                                      LONG* mode) = 0;                                // 17
    // 1 asks the browser to cancel the download.
    virtual HRESULT STDMETHODCALLTYPE OnDownloadUpdate(ICefDownloadItem* download, LONG reserved1,
                                                       LONG reserved2) = 0;                           // 18
    virtual HRESULT STDMETHODCALLTYPE OnRefreshRequested() = 0;                                       // 19
    virtual HRESULT STDMETHODCALLTYPE OnRefreshRequested2() = 0;                                      // 20
    virtual HRESULT STDMETHODCALLTYPE OnCursorChange(LONG cursorType, HCURSOR cursor) = 0;            // 21
};
CORVIX_DECLARE_UUID(ICefBrowserCB, "512A9484-A6D1-4415-B936-9E164560EEFA")

struct ICefBrowserRenderCB : public IUnknown {
    // Pixels are 32-bit BGRA, top row first, 4 x width bytes per row.
    virtual HRESULT STDMETHODCALLTYPE OnPaint(const BYTE* pixels, LONG width, LONG height) = 0;       // 3
    virtual HRESULT STDMETHODCALLTYPE OnAcceleratedPaint(HANDLE sharedTexture, LONG reserved,
                                                         LONG width, LONG height) = 0;                // 4
    CORVIX_RESERVED_SLOT(5)
    CORVIX_RESERVED_SLOT(6)
    CORVIX_RESERVED_SLOT(7)
};
CORVIX_DECLARE_UUID(ICefBrowserRenderCB, "95EA9873-90CC-4AA4-A9BC-4F2EAF96D23E")
