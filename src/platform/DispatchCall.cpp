#include "platform/DispatchCall.h"

#include <vector>

#include "platform/HResult.h"

namespace dispatch {
namespace {

HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD flags, std::vector<Variant>& reversed,
               bool namedPut, Variant* result)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    RETURN_IF_FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{reversed.empty() ? nullptr : reversed.data(), namedPut ? &putId : nullptr,
                          UINT(reversed.size()), namedPut ? 1u : 0u};
    Variant ignored;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                          result ? result->Put() : ignored.Put(), nullptr, nullptr);
}

} // namespace

HRESULT Get(IDispatch* object, const wchar_t* name, Variant& value)
{
    std::vector<Variant> none;
    return Invoke(object, name, DISPATCH_PROPERTYGET, none, false, &value);
}

HRESULT Put(IDispatch* object, const wchar_t* name, const Variant& value)
{
    std::vector<Variant> one{value};
    return Invoke(object, name, DISPATCH_PROPERTYPUT, one, true, nullptr);
}

HRESULT Call(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments, Variant* result)
{
    std::vector<Variant> reversed(std::rbegin(arguments), std::rend(arguments));
    return Invoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, reversed, false, result);
}

HRESULT GetObject(IDispatch* object, const wchar_t* name, ComPtr<IDispatch>& value)
{
    value.Reset();
    Variant read;
    RETURN_IF_FAILED(Get(object, name, read));
    RETURN_IF_FAILED(read.ChangeType(VT_DISPATCH));
    RETURN_HR_IF_NULL(E_POINTER, read.pdispVal);
    value = read.pdispVal;
    return S_OK;
}

} // namespace dispatch
