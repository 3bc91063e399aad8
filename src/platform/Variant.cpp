#include "platform/Variant.h"

#include <utility>

Variant::Variant(const wchar_t* text) : Variant()
{
    vt = VT_BSTR;
    bstrVal = SysAllocString(text ? text : L"");
    if (!bstrVal) {
        vt = VT_EMPTY;
        throw std::bad_alloc();
    }
}

Variant::Variant(IDispatch* object) : Variant()
{
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object) object->AddRef();
}

Variant::Variant(const VARIANT& other) : Variant()
{
    if (FAILED(VariantCopy(this, const_cast<VARIANT*>(&other)))) throw std::bad_alloc();
}

Variant::Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}

Variant::Variant(Variant&& other) noexcept
{
    *static_cast<VARIANT*>(this) = other;
    VariantInit(&other);
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        VariantClear(this);
        *static_cast<VARIANT*>(this) = other;
        VariantInit(&other);
    }
    return *this;
}

CString Variant::ToString() const
{
    if (vt == VT_BSTR) return bstrVal ? CString(bstrVal, int(SysStringLen(bstrVal))) : CString();
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, const_cast<Variant*>(this), 0, VT_BSTR))) return CString();
    CString result(text.bstrVal, int(SysStringLen(text.bstrVal)));
    VariantClear(&text);
    return result;
}
