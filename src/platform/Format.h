// printf-style formatting with the rules of the Microsoft C runtime, independent
// of the runtime the program happens to be linked with.
//
// In a wide format "%s" and "%c" take wide text, "%S"/"%hs" and "%C"/"%hc" narrow
// text (converted from the ANSI code page); "%I64d"/"%I64u" and "%lld" are 64-bit,
// "%I"/"%z" pointer-sized, "%l" 32-bit; floating point is printed as the C
// standard says, with exponents of at least two digits ("%.9e" of 0.1f is
// "1.000000015e-01"). "%n" writes nothing.
#pragma once

#include <cstdarg>
#include <string>

void AppendFormatV(std::wstring& out, const wchar_t* format, va_list args);
void AppendFormatRaw(std::wstring& out, const wchar_t* format, ...);
