#include "platform/Format.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cwctype>
#include <iterator>

namespace {

enum class Length { Default, Char, Short, Long, LongLong, LongDouble, Pointer, Wide };

struct Spec {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;
    Length length = Length::Default;
    wchar_t conversion = 0;
};

// Reads flags, width, precision and length of one conversion; 'p' points past the '%'.
const wchar_t* ParseSpec(const wchar_t* p, Spec& spec, va_list& args)
{
    for (;; ++p) {
        switch (*p) {
        case L'-': spec.left = true; continue;
        case L'+': spec.plus = true; continue;
        case L' ': spec.space = true; continue;
        case L'#': spec.alternate = true; continue;
        case L'0': spec.zero = true; continue;
        }
        break;
    }
    if (*p == L'*') {
        spec.width = va_arg(args, int);
        if (spec.width < 0) { spec.left = true; spec.width = -spec.width; }
        ++p;
    } else {
        while (*p >= L'0' && *p <= L'9') spec.width = spec.width * 10 + (*p++ - L'0');
    }
    if (*p == L'.') {
        ++p;
        spec.precision = 0;
        if (*p == L'*') {
            spec.precision = va_arg(args, int);
            if (spec.precision < 0) spec.precision = -1;
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9') spec.precision = spec.precision * 10 + (*p++ - L'0');
        }
    }
    switch (*p) {
    case L'h':
        if (p[1] == L'h') { spec.length = Length::Char; p += 2; } else { spec.length = Length::Short; ++p; }
        break;
    case L'l':
        if (p[1] == L'l') { spec.length = Length::LongLong; p += 2; } else { spec.length = Length::Long; ++p; }
        break;
    case L'L': spec.length = Length::LongDouble; ++p; break;
    case L'w': spec.length = Length::Wide; ++p; break;
    case L'z': case L'j': case L't': spec.length = Length::Pointer; ++p; break;
    case L'I':
        if (p[1] == L'6' && p[2] == L'4') { spec.length = Length::LongLong; p += 3; }
        else if (p[1] == L'3' && p[2] == L'2') { spec.length = Length::Default; p += 3; }
        else { spec.length = Length::Pointer; ++p; }
        break;
    }
    spec.conversion = *p;
    return *p ? p + 1 : p;
}

void Pad(std::wstring& out, size_t count, wchar_t ch) { out.append(count, ch); }

// Writes sign + prefix + zeros + digits within the field width; 'zeros' are the
// precision's leading zeros, which the digits do not hold. The number is put
// together first and appended once: most take a few characters.
void EmitNumber(std::wstring& out, const Spec& spec, std::string_view sign, std::string_view prefix,
                size_t zeros, std::string_view digits, bool zeroPadAllowed)
{
    const size_t body = sign.size() + prefix.size() + zeros + digits.size();
    const size_t fill = spec.width > 0 && size_t(spec.width) > body ? size_t(spec.width) - body : 0;
    const bool zeroPad = spec.zero && !spec.left && zeroPadAllowed;
    wchar_t local[96];
    std::wstring spill;
    if (body + fill > std::size(local)) spill.resize(body + fill);
    wchar_t* const begin = spill.empty() ? local : spill.data();
    wchar_t* at = begin;
    const auto widen = [&at](std::string_view text) {
        for (const char c : text) *at++ = wchar_t(static_cast<unsigned char>(c));
    };
    if (!spec.left && !zeroPad) at = std::fill_n(at, fill, L' ');
    widen(sign);
    widen(prefix);
    at = std::fill_n(at, zeroPad ? fill + zeros : zeros, L'0');
    widen(digits);
    if (spec.left) at = std::fill_n(at, fill, L' ');
    out.append(begin, size_t(at - begin));
}

void EmitText(std::wstring& out, const Spec& spec, const wchar_t* text, size_t length)
{
    const size_t fill = spec.width > 0 && size_t(spec.width) > length ? size_t(spec.width) - length : 0;
    if (!spec.left) Pad(out, fill, L' ');
    out.append(text, length);
    if (spec.left) Pad(out, fill, L' ');
}

std::string_view SignOf(bool negative, const Spec& spec)
{
    using namespace std::string_view_literals;
    return negative ? "-"sv : spec.plus ? "+"sv : spec.space ? " "sv : ""sv;
}

void FormatInteger(std::wstring& out, const Spec& spec, uint64_t magnitude, bool negative, bool isSigned)
{
    using namespace std::string_view_literals;
    int base = 10;
    bool upper = false;
    switch (spec.conversion) {
    case L'o': base = 8; break;
    case L'x': base = 16; break;
    case L'X': base = 16; upper = true; break;
    }
    char buffer[24];  // 22 octal digits of 2^64
    char* end = buffer;
    if (!(spec.precision == 0 && magnitude == 0)) {
        end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base).ptr;
        if (upper)
            for (char* c = buffer; c != end; ++c) *c = char(toupper(static_cast<unsigned char>(*c)));
    }
    const std::string_view digits(buffer, size_t(end - buffer));
    size_t zeros = spec.precision > 0 && digits.size() < size_t(spec.precision) ? size_t(spec.precision) - digits.size() : 0;
    if (spec.alternate && base == 8 && zeros == 0 && (digits.empty() || digits[0] != '0')) zeros = 1;

    const std::string_view sign = isSigned ? SignOf(negative, spec) : ""sv;
    std::string_view prefix;
    if (spec.alternate && base == 16 && magnitude != 0) prefix = upper ? "0X"sv : "0x"sv;
    EmitNumber(out, spec, sign, prefix, zeros, digits, spec.precision < 0);
}

void FormatFloat(std::wstring& out, const Spec& spec, double value)
{
    const wchar_t conv = spec.conversion;
    const bool upper = conv == L'E' || conv == L'F' || conv == L'G' || conv == L'A';
    std::chars_format style = std::chars_format::scientific;
    switch (towlower(conv)) {
    case L'f': style = std::chars_format::fixed; break;
    case L'g': style = std::chars_format::general; break;
    case L'a': style = std::chars_format::hex; break;
    }
    int precision = spec.precision;
    if (precision < 0) precision = style == std::chars_format::hex ? -1 : 6;
    if (style == std::chars_format::general && precision == 0) precision = 1;

    const bool negative = std::signbit(value);
    const double magnitude = negative ? -value : value;
    char buffer[400];
    std::to_chars_result result = precision < 0
        ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, style)
        : std::to_chars(buffer, buffer + sizeof buffer, magnitude, style, precision);
    std::string digits(buffer, result.ptr);
    const bool finite = std::isfinite(value);
    if (finite && spec.alternate && digits.find('.') == std::string::npos) {
        const size_t exponent = digits.find_first_of(style == std::chars_format::hex ? "p" : "e");
        digits.insert(exponent == std::string::npos ? digits.size() : exponent, 1, '.');
    }
    if (upper)
        for (char& c : digits) c = char(toupper(static_cast<unsigned char>(c)));
    const std::string_view sign = SignOf(negative, spec);
    std::string_view prefix;
    if (style == std::chars_format::hex && finite) prefix = upper ? "0X" : "0x";
    EmitNumber(out, spec, sign, prefix, 0, digits, finite);
}

void FormatNarrowText(std::wstring& out, const Spec& spec, const char* text)
{
    if (!text) text = "(null)";
    int length = int(strlen(text));
    if (spec.precision >= 0 && length > spec.precision) length = spec.precision;
    std::wstring wide;
    if (length > 0) {
        const int needed = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
        wide.resize(size_t(needed));
        MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), needed);
    }
    EmitText(out, spec, wide.data(), wide.size());
}

void FormatWideText(std::wstring& out, const Spec& spec, const wchar_t* text)
{
    if (!text) text = L"(null)";
    size_t length = wcslen(text);
    if (spec.precision >= 0 && length > size_t(spec.precision)) length = size_t(spec.precision);
    EmitText(out, spec, text, length);
}

int64_t ReadSigned(const Spec& spec, va_list& args)
{
    switch (spec.length) {
    case Length::Char: return static_cast<signed char>(va_arg(args, int));
    case Length::Short: return static_cast<short>(va_arg(args, int));
    case Length::LongLong: return va_arg(args, long long);
    case Length::Pointer: return va_arg(args, intptr_t);
    case Length::Long: return va_arg(args, long);
    default: return va_arg(args, int);
    }
}

uint64_t ReadUnsigned(const Spec& spec, va_list& args)
{
    switch (spec.length) {
    case Length::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
    case Length::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
    case Length::LongLong: return va_arg(args, unsigned long long);
    case Length::Pointer: return va_arg(args, uintptr_t);
    case Length::Long: return va_arg(args, unsigned long);
    default: return va_arg(args, unsigned);
    }
}

} // namespace

void AppendFormatV(std::wstring& out, const wchar_t* format, va_list args)
{
    if (!format) return;
    va_list ap;
    va_copy(ap, args);
    const wchar_t* p = format;
    while (*p) {
        const wchar_t* literal = p;
        while (*p && *p != L'%') ++p;
        out.append(literal, size_t(p - literal));
        if (!*p) break;
        Spec spec;
        p = ParseSpec(p + 1, spec, ap);
        switch (spec.conversion) {
        case L'd': case L'i': {
            const int64_t v = ReadSigned(spec, ap);
            FormatInteger(out, spec, v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, true);
            break;
        }
        case L'u': case L'o': case L'x': case L'X':
            FormatInteger(out, spec, ReadUnsigned(spec, ap), false, false);
            break;
        case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
            FormatFloat(out, spec, spec.length == Length::LongDouble ? double(va_arg(ap, long double))
                                                                     : va_arg(ap, double));
            break;
        case L'c': case L'C': {
            const bool narrow = spec.length == Length::Short || (spec.conversion == L'C' &&
                                spec.length != Length::Long && spec.length != Length::Wide);
            const int ch = va_arg(ap, int);
            if (narrow) {
                const char text[2] = {char(ch), 0};
                FormatNarrowText(out, spec, text);
            } else {
                const wchar_t text = wchar_t(ch);
                EmitText(out, spec, &text, 1);
            }
            break;
        }
        case L's': case L'S': {
            const bool narrow = spec.length == Length::Short || (spec.conversion == L'S' &&
                                spec.length != Length::Long && spec.length != Length::Wide);
            if (narrow) FormatNarrowText(out, spec, va_arg(ap, const char*));
            else FormatWideText(out, spec, va_arg(ap, const wchar_t*));
            break;
        }
        case L'p': {
            Spec pointer = spec;
            pointer.conversion = L'X';
            pointer.precision = int(2 * sizeof(void*));
            FormatInteger(out, pointer, uintptr_t(va_arg(ap, void*)), false, false);
            break;
        }
        case L'n':
            (void)va_arg(ap, void*);  // never written through: a format is not a way to store
            break;
        case L'%':
            out.push_back(L'%');
            break;
        case 0:
            break;
        default:
            out.push_back(spec.conversion);
            break;
        }
    }
    va_end(ap);
}

void AppendFormatRaw(std::wstring& out, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
}
