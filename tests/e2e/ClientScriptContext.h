// An automation client's own answer path for script plug-ins, and the call that
// hands it to the studio: the plug-in's callbacks are recorded in order.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "CorvixMavrenLib.h"

struct ClientCallback {
    std::wstring function;
    std::vector<std::wstring> arguments;

    // "function|text|text..."
    std::wstring Joined() const
    {
        std::wstring text = function;
        for (const std::wstring& argument : arguments) text += L"|" + argument;
        return text;
    }
};

// Lives on the client's stack: its reference count is not kept.
class ClientScriptContext : public ICorvixMavrenScriptDllContext {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_ICorvixMavrenScriptDllContext) {
            *object = static_cast<ICorvixMavrenScriptDllContext*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Callback(BSTR function, SAFEARRAY* parameters) override
    {
        ClientCallback callback{function ? function : L"", {}};
        LONG lower = 0, upper = -1;
        if (parameters && SUCCEEDED(::SafeArrayGetLBound(parameters, 1, &lower)) &&
            SUCCEEDED(::SafeArrayGetUBound(parameters, 1, &upper))) {
            for (LONG index = lower; index <= upper; ++index) {
                BSTR value = nullptr;
                ::SafeArrayGetElement(parameters, &index, &value);
                callback.arguments.emplace_back(value ? value : L"");
                ::SysFreeString(value);
            }
        }
        callbacks.push_back(std::move(callback));
        return S_OK;
    }
    STDMETHODIMP IsValid(INT_PTR* breakEvent) override
    {
        if (breakEvent) *breakEvent = 0;
        return S_OK;
    }

    std::vector<ClientCallback> callbacks;
};

// "CallScriptDll" with one text argument through the plug-in list 'list' ("" is
// the public list).
inline HRESULT CallScriptDll(ICorvixMavren* studio, const wchar_t* list, IUnknown* context, const wchar_t* function,
                             const std::wstring& argument, std::wstring& reply)
{
    SAFEARRAY* parameters = ::SafeArrayCreateVector(VT_BSTR, 0, 1);
    if (!parameters) return E_OUTOFMEMORY;
    LONG index = 0;
    BSTR text = ::SysAllocString(argument.c_str());
    ::SafeArrayPutElement(parameters, &index, text);
    ::SysFreeString(text);
    BSTR id = ::SysAllocString(list), name = ::SysAllocString(function), answer = nullptr;
    const HRESULT hr = studio->CallScriptDll(id, VARIANT_FALSE, context, name, parameters, &answer);
    reply = answer ? answer : L"";
    ::SysFreeString(answer);
    ::SysFreeString(name);
    ::SysFreeString(id);
    ::SafeArrayDestroy(parameters);
    return hr;
}
