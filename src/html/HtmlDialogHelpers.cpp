#include "html/HtmlDialogHelpers.h"

#include <atomic>

#include "core/PageOrigin.h"
#include "core/StringEncryptor.h"
#include "core/WebAddressOpener.h"
#include "interfaces/BrowserHost.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "platform/ProcessObject.h"

namespace {

std::atomic<MonitorDpiFunction> g_dpiFunction{nullptr};

ProcessObject<IBrowserHost>& TheBrowserHost()
{
    static ProcessObject<IBrowserHost> process;
    return process;
}

// A test's DPI source, else the system's GetDpiForMonitor where it has one.
MonitorDpiFunction GetDpiForMonitorFunction()
{
    static const MonitorDpiFunction system = [] {
        const HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<MonitorDpiFunction>(
                            reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    const MonitorDpiFunction replaced = g_dpiFunction;
    return replaced ? replaced : system;
}

} // namespace

void SetMonitorDpiFunction(MonitorDpiFunction function)
{
    g_dpiFunction = function;
}

void ScaleForMonitorDpi(HWND window, int32_t* values, int count, DWORD monitorFlags)
{
    if (!window || !values || count < 1) return;
    const HMONITOR monitor = ::MonitorFromWindow(window, monitorFlags);
    if (!monitor) return;
    UINT dpiX = 96, dpiY = 96;
    if (const MonitorDpiFunction getDpi = GetDpiForMonitorFunction()) {
        if (FAILED(getDpi(monitor, 0 /* effective DPI */, &dpiX, &dpiY))) return;
    } else if (HDC screen = ::GetDC(nullptr)) {
        dpiX = UINT(::GetDeviceCaps(screen, LOGPIXELSX));
        dpiY = UINT(::GetDeviceCaps(screen, LOGPIXELSY));
        ::ReleaseDC(nullptr, screen);
    }
    for (int i = 0; i < count; ++i) values[i] = ::MulDiv(values[i], int(i % 2 ? dpiY : dpiX), 96);
}

void SetProcessBrowserHost(IBrowserHost* host) { TheBrowserHost().Set(host); }

HRESULT ChangeBrowserCookie(bool set, BSTR site, BSTR text2, BSTR text3, const wchar_t* onlyOrigin)
{
    if (onlyOrigin && (!site || !IsWebAddress(site) || PageOriginOf(site) != onlyOrigin)) return E_ACCESSDENIED;
    ComPtr<IBrowserHost> used = TheBrowserHost().Get();
    if (!used) RETURN_IF_FAILED(used.CreateInstance(CLSID_BrowserHost, nullptr, CLSCTX_ALL));
    return set ? used->CookieSet(site, text2, text3) : used->CookieDelete(site, text2, text3);
}

HRESULT ReplyCipherText(CStringEncryptor& encryptor, bool encrypt, BSTR text, const wchar_t* keyText,
                        VARIANT* result)
{
    BStr out;
    RETURN_IF_FAILED(encrypt ? encryptor.Encrypt(text, keyText, out.Put()) : encryptor.Decrypt(text, keyText, out.Put()));
    result->vt = VT_BSTR;
    result->bstrVal = out.Detach();
    return S_OK;
}
