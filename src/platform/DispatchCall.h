// Calls into an automation object by member name through its IDispatch: the
// name is looked up (GetIDsOfNames) and the member invoked. Used for outside
// objects whose entry order we do not fix; their names are what they publish.
#pragma once

#include <oaidl.h>

#include <initializer_list>

#include "platform/ComPtr.h"
#include "platform/Variant.h"

namespace dispatch {

// The property's value in 'value'.
HRESULT Get(IDispatch* object, const wchar_t* name, Variant& value);
HRESULT Put(IDispatch* object, const wchar_t* name, const Variant& value);
// A method with its arguments in call order; 'result' (optional) gets its answer.
HRESULT Call(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> arguments,
             Variant* result = nullptr);
// A property that is an object, as IDispatch; E_POINTER when it is none.
HRESULT GetObject(IDispatch* object, const wchar_t* name, ComPtr<IDispatch>& value);

} // namespace dispatch
