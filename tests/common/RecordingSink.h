// An automation event sink for tests: it records every Invoke (dispatch id, the
// call's form and its arguments as they came, last declared first) and can run
// a step of the test inside the call.
#pragma once

#include <oleauto.h>

#include <functional>
#include <vector>

#include "platform/Variant.h"

class CRecordingSink final : public IDispatch {
public:
    struct Call {
        DISPID dispid;
        bool conventional;                // IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, no named arguments
        std::vector<Variant> arguments;   // as given: the last declared argument first
        std::vector<bool> nullTexts;      // per argument: a text given as a null BSTR
    };

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_references); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = InterlockedDecrement(&m_references);
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override
    {
        Call call{dispid, iid == IID_NULL && locale == LOCALE_USER_DEFAULT && flags == DISPATCH_METHOD &&
                              parameters && parameters->cNamedArgs == 0 && result && !exception && !argumentError,
                  {}, {}};
        for (UINT index = 0; parameters && index < parameters->cArgs; ++index) {
            const VARIANT& argument = parameters->rgvarg[index];
            call.arguments.emplace_back(argument);
            call.nullTexts.push_back(argument.vt == VT_BSTR && !argument.bstrVal);
        }
        calls.push_back(std::move(call));
        if (onInvoke) onInvoke();
        return m_answer;
    }

    std::vector<Call> calls;
    std::function<void()> onInvoke;
    HRESULT m_answer = S_OK;

private:
    ~CRecordingSink() = default;
    volatile LONG m_references = 1;
};
