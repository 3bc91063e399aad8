// Variant: a VARIANT that clears itself; usable wherever a VARIANT* is expected.
#pragma once

#include <oleauto.h>

#include <cstdint>
#include <new>

#include "platform/String.h"

class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const wchar_t* text);
    Variant(const CString& text) : Variant(text.GetString()) {}
    Variant(int32_t value) : Variant() { vt = VT_I4; lVal = value; }
    Variant(uint32_t value) : Variant() { vt = VT_UI4; ulVal = value; }
    Variant(int64_t value) : Variant() { vt = VT_I8; llVal = value; }
    Variant(double value) : Variant() { vt = VT_R8; dblVal = value; }
    Variant(bool value) : Variant() { vt = VT_BOOL; boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
    // Takes a new reference on the object.
    Variant(IDispatch* object);
    Variant(const Variant& other);
    Variant(const VARIANT& other);
    Variant(Variant&& other) noexcept;
    ~Variant() { VariantClear(this); }

    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    void Clear() { VariantClear(this); }
    // Storage for a callee that fills a VARIANT: the old value is cleared first.
    VARIANT* Put() { VariantClear(this); return this; }
    HRESULT ChangeType(VARTYPE type) { return VariantChangeType(this, this, 0, type); }

    // The value as text (VariantChangeType's rules); empty when it has none.
    CString ToString() const;
};
