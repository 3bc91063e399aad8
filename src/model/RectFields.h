// A rectangle persisted as four 32-bit signed attributes (default 0), under the
// names its record gives, in the order left, top, right, bottom.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/XMLSerializeContext.h"

struct RectFieldNames {
    const wchar_t* left;
    const wchar_t* top;
    const wchar_t* right;
    const wchar_t* bottom;
};

// RECT holds LONGs, which the exchange primitives do not take: go through int32_t.
inline void ExchangeRectFields(CXMLSerializeContext& context, RECT& rect, const RectFieldNames& names)
{
    int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    context.ExchangeField(names.left, left, 0);
    context.ExchangeField(names.top, top, 0);
    context.ExchangeField(names.right, right, 0);
    context.ExchangeField(names.bottom, bottom, 0);
    rect = RECT{left, top, right, bottom};
}
