// The interfaces between the program and its script plug-ins, and the host
// context through which pages reach the shell page's host functions. Plain COM
// interfaces, never registered and never crossing processes. Entry numbers
// count the three IUnknown entries; texts are BSTRs, an array entry may be null.
#pragma once

#include <objbase.h>

#include "platform/ComUuid.h"

struct ICorvixScriptDllContext : public IUnknown {
    // A named notification or an asynchronous result for the caller that made
    // the plug-in call; the texts are copied before it returns.
    virtual HRESULT STDMETHODCALLTYPE Callback(BSTR functionName, BSTR* parameters, ULONG count) = 0;  // 3
    // S_OK while the caller exists, RPC_E_DISCONNECTED once it is gone; the
    // optional event (the context's own) is signalled while it is gone.
    virtual HRESULT STDMETHODCALLTYPE IsValid(HANDLE* breakEvent) = 0;                                 // 4
    virtual HRESULT STDMETHODCALLTYPE IsSameContext(IUnknown* other) = 0;                              // 5
};
CORVIX_DECLARE_UUID(ICorvixScriptDllContext, "9A554D8A-912F-4F1E-9A26-CC002B3B99BD")

struct ICorvixHostContext : public IUnknown {
    // Runs "Host" + the name in the host user interface; the result comes later
    // through the callback ("OnAsyncCallback" or "OnAsyncCallError").
    virtual HRESULT STDMETHODCALLTYPE Call(BSTR functionName, BSTR* parameters, ULONG count,
                                           ICorvixScriptDllContext* callback) = 0;                     // 3
};
CORVIX_DECLARE_UUID(ICorvixHostContext, "976A85E9-A95D-4976-A600-025C1548DE37")
