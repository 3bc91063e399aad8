// IDispatch served from the type library in the program's own resources
// (TYPELIB 1): no registration is needed. The library is loaded on first use
// and kept for the life of the process.
#pragma once

#include <oaidl.h>

#include "platform/ErrorInfo.h"

// The type information of 'iid' in the running program's type library.
HRESULT GetOwnTypeInfo(REFIID iid, ITypeInfo** info);

// The four IDispatch entries of a dual interface 'Interface' whose id is
// 'iid'; ITypeInfo::Invoke calls the interface's own v-table entries, and a
// member's failure reaches the caller as automation servers report it.
template <class Interface, const IID* iid> class CTypeLibDispatch : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return GetOwnTypeInfo(*iid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        ITypeInfo* info = nullptr;
        const HRESULT hr = GetOwnTypeInfo(*iid, &info);
        if (FAILED(hr)) return hr;
        const HRESULT result = info->GetIDsOfNames(names, count, ids);
        info->Release();
        return result;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override
    {
        ITypeInfo* info = nullptr;
        const HRESULT hr = GetOwnTypeInfo(*iid, &info);
        if (FAILED(hr)) return hr;
        ::SetErrorInfo(0, nullptr);  // only the member's own error object may describe its failure
        HRESULT answer = info->Invoke(static_cast<Interface*>(this), id, flags, parameters, result, exception,
                                      argumentError);
        // A script's call statement of a property with arguments ("studio.Property(name)"
        // whose answer is not kept) comes as a method call: it reads the property.
        if (answer == DISP_E_MEMBERNOTFOUND && flags == DISPATCH_METHOD)
            answer = info->Invoke(static_cast<Interface*>(this), id, DISPATCH_PROPERTYGET, parameters, result,
                                  exception, argumentError);
        info->Release();
        return FinishDispatchCall(answer, result, exception);
    }
};
