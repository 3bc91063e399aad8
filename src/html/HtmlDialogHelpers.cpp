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

HRESULT AppendBstrToSafeArray(SAFEARRAY** array, BSTR* text, bool copy)
{
    RETURN_HR_IF(E_POINTER, !array || !text);
    if (!*array) {
        SAFEARRAYBOUND bound{0, 0};
        *array = ::SafeArrayCreate(VT_BSTR, 1, &bound);
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, *array);
        RETURN_IF_FAILED(::SafeArrayLock(*array));
    }
    SAFEARRAY* list = *array;
    RETURN_HR_IF(E_FAIL, list->fFeatures & FADF_FIXEDSIZE);
    RETURN_IF_FAILED(::SafeArrayUnlock(list));
    SAFEARRAYBOUND bound{list->rgsabound[0].cElements + 1, list->rgsabound[0].lLbound};
    const HRESULT grown = ::SafeArrayRedim(list, &bound);
    RETURN_IF_FAILED(::SafeArrayLock(list));
    RETURN_IF_FAILED(grown);
    BSTR* last = static_cast<BSTR*>(list->pvData) + (bound.cElements - 1);
    RETURN_HR_IF_NULL(E_INVALIDARG, *text);
    BSTR stored = *text;
    if (copy) {
        stored = ::SysAllocStringLen(*text, ::SysStringLen(*text));
        RETURN_HR_IF_NULL(E_OUTOFMEMORY, stored);
    } else {
        *text = nullptr;
    }
    ::SysFreeString(*last);
    *last = stored;
    return S_OK;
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
