// Helpers of the HTML dialog: values scaled to a window's monitor DPI, a BSTR
// array that grows one element at a time, and the cookie and cipher calls pages make.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

struct IBrowserHost;
class CStringEncryptor;

// Each value i becomes MulDiv(value, DPI, 96) with the x DPI for even i and the
// y DPI for odd i, of the window's monitor (the effective DPI where the system
// tells it, else the screen's). Nothing without window, values or monitor.
void ScaleForMonitorDpi(HWND window, int32_t* values, int count, DWORD monitorFlags);
// The form of the system's GetDpiForMonitor (monitor, DPI type, out x, out y).
using MonitorDpiFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
// Tests put their own DPI source in place of the system's; null gives it back.
void SetMonitorDpiFunction(MonitorDpiFunction function);

// The application's browser host, which start-up makes and exit lets go (null: none).
void SetProcessBrowserHost(IBrowserHost* host);
// A page's cookie call on the application's browser host (a new one made for
// the call when there is none): CookieSet with 'set', else CookieDelete, with
// the three texts as the page gave them (nulls included). The first names the
// site whose cookies change; with 'onlyOrigin' (a page below full access) it
// must be a web address of that origin, else E_ACCESSDENIED and the host is not
// called. The creation's failure or the call's result.
HRESULT ChangeBrowserCookie(bool set, BSTR site, BSTR text2, BSTR text3, const wchar_t* onlyOrigin);
// A page's EncryptString (with 'encrypt') or DecryptString of 'text' with the
// key text: the result as the VT_BSTR reply, or the cipher's failure.
HRESULT ReplyCipherText(CStringEncryptor& encryptor, bool encrypt, BSTR text, const wchar_t* keyText,
                        VARIANT* result);
