// The interfaces between the program and its script plug-ins: the context of a
// plug-in call, the settings bag a plug-in receives at initialisation, and the
// host context through which the program reaches its shell page.
#pragma once

#include <objbase.h>
#include <oleauto.h>

#include "platform/ComUuid.h"

struct ICorvixScriptDllContext : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Callback(const wchar_t* function, BSTR* parameters, UINT count) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) = 0;                                      // 4
    virtual HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) = 0;                                   // 5
};
CORVIX_DECLARE_UUID(ICorvixScriptDllContext, "9A554D8A-912F-4F1E-9A26-CC002B3B99BD")

struct ICorvixScriptDllPropertyBag : public IUnknown {
    virtual ULONG STDMETHODCALLTYPE BeginUpdate() = 0;                      // 3
    virtual ULONG STDMETHODCALLTYPE EndUpdate() = 0;                        // 4
    virtual HRESULT STDMETHODCALLTYPE GetValue(BSTR name, BSTR* value) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE SetValue(BSTR name, BSTR value) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE GetAppDirectory(BSTR* folder) = 0;    // 7
    virtual HRESULT STDMETHODCALLTYPE GetAppPath(BSTR* path) = 0;           // 8
    virtual HRESULT STDMETHODCALLTYPE GetAppConfig(BSTR* configuration) = 0; // 9
};
CORVIX_DECLARE_UUID(ICorvixScriptDllPropertyBag, "3C019F11-B6F8-444C-B306-EDE48578A0FA")

struct ICorvixHostContext : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Call(BSTR function, BSTR* parameters, UINT count,
                                           ICorvixScriptDllContext* callback) = 0;  // 3
};
CORVIX_DECLARE_UUID(ICorvixHostContext, "976A85E9-A95D-4976-A600-025C1548DE37")

// The exports of a plug-in DLL, resolved by these names. A plug-in offers the
// call and destroy functions and at least one initialiser; the one taking the
// bag is preferred. Init answers nonzero to accept the load; Call answers 0 for
// names it does not own and leaves the reply untouched then.
using CorvixScriptPluginInitFn = int(__cdecl*)();
using CorvixScriptPluginInit2Fn = int(__cdecl*)(ICorvixScriptDllPropertyBag* bag);
using CorvixScriptPluginCallFn = int(__cdecl*)(ICorvixScriptDllContext* context, BSTR function, BSTR* arguments,
                                              UINT count, BSTR* reply);
using CorvixScriptPluginDestroyFn = void(__cdecl*)();

inline constexpr char kCorvixScriptPluginInit[] = "CorvixScriptPluginInit";
inline constexpr char kCorvixScriptPluginInit2[] = "CorvixScriptPluginInit2";
inline constexpr char kCorvixScriptPluginCall[] = "CorvixScriptPluginCall";
inline constexpr char kCorvixScriptPluginDestroy[] = "CorvixScriptPluginDestroy";
