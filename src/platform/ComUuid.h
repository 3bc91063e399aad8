// CORVIX_DECLARE_UUID(Interface, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX") gives an
// interface its id for __uuidof, with one spelling for every compiler. Use it at
// global scope, after the interface's declaration.
#pragma once

#include <guiddef.h>

namespace corvix_uuid {

constexpr unsigned HexDigit(char c)
{
    return c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                                                           : unsigned(c - 'A' + 10);
}

constexpr unsigned long Hex(const char* text, int digits)
{
    unsigned long value = 0;
    for (int i = 0; i < digits; ++i) value = value * 16 + HexDigit(text[i]);
    return value;
}

constexpr GUID Parse(const char (&t)[37])
{
    return GUID{Hex(t, 8), static_cast<unsigned short>(Hex(t + 9, 4)), static_cast<unsigned short>(Hex(t + 14, 4)),
                {static_cast<unsigned char>(Hex(t + 19, 2)), static_cast<unsigned char>(Hex(t + 21, 2)),
                 static_cast<unsigned char>(Hex(t + 24, 2)), static_cast<unsigned char>(Hex(t + 26, 2)),
                 static_cast<unsigned char>(Hex(t + 28, 2)), static_cast<unsigned char>(Hex(t + 30, 2)),
                 static_cast<unsigned char>(Hex(t + 32, 2)), static_cast<unsigned char>(Hex(t + 34, 2))}};
}

} // namespace corvix_uuid

#if defined(__MINGW32__)
#define CORVIX_DECLARE_UUID(type, text)                                                   \
    extern "C++" {                                                                        \
    template <> struct __mingw_uuidof_s<type> {                                           \
        static constexpr IID __uuid_inst = corvix_uuid::Parse(text);                      \
    };                                                                                    \
    template <> constexpr const GUID& __mingw_uuidof<type>() { return __mingw_uuidof_s<type>::__uuid_inst; } \
    template <> constexpr const GUID& __mingw_uuidof<type*>() { return __mingw_uuidof_s<type>::__uuid_inst; } \
    }
#else
#define CORVIX_DECLARE_UUID(type, text) struct __declspec(uuid(text)) type;
#endif
