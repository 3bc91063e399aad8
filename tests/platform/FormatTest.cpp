#include "common/Test.h"

#include <climits>
#include <cstdint>

#include "platform/String.h"

namespace {

template <class... Args> std::wstring Fmt(const wchar_t* format, const Args&... args)
{
    CString text;
    text.Format(format, args...);
    return text.Str();
}

TEST(Format, NumbersFollowTheProgramsTextForms)
{
    struct Case { std::wstring actual, expected; };
    const Case cases[] = {
        {Fmt(L"%.9e", 0.1f), L"1.000000015e-01"},
        {Fmt(L"%.9e", 0.1), L"1.000000000e-01"},
        {Fmt(L"%.9e", 1920.0), L"1.920000000e+03"},
        {Fmt(L"%.9e", 0.0), L"0.000000000e+00"},
        {Fmt(L"%.9e", -2.5e-300), L"-2.500000000e-300"},
        {Fmt(L"%e", 12345.678), L"1.234568e+04"},
        {Fmt(L"%E", 0.5), L"5.000000E-01"},
        {Fmt(L"%f", 1.5), L"1.500000"},
        {Fmt(L"%.2f", 2.675), L"2.67"},
        {Fmt(L"%g", 0.0001), L"0.0001"},
        {Fmt(L"%g", 1e20), L"1e+20"},
        {Fmt(L"%I64d", INT64_MIN), L"-9223372036854775808"},
        {Fmt(L"%I64d", INT64_MAX), L"9223372036854775807"},
        {Fmt(L"%I64u", UINT64_MAX), L"18446744073709551615"},
        {Fmt(L"%lld", -1LL), L"-1"},
        {Fmt(L"%i", INT_MIN), L"-2147483648"},
        {Fmt(L"%u", 4294967295u), L"4294967295"},
        {Fmt(L"%lu", 7ul), L"7"},
        {Fmt(L"%02d%02d%02d/%03d", 25, 3, 14, 7), L"250314/007"},
        {Fmt(L"%08X", 0x80070490u), L"80070490"},
        {Fmt(L"%x", 255), L"ff"},
        {Fmt(L"%#x", 255), L"0xff"},
        {Fmt(L"%5d|%-5d|%+d", 42, 42, 42), L"   42|42   |+42"},
        {Fmt(L"%05d", -42), L"-0042"},
        {Fmt(L"%.3d", 7), L"007"},
        {Fmt(L"%10.3e", 1.0), L" 1.000e+00"},
        {Fmt(L"%010.2f", -1.5), L"-000001.50"},
        {Fmt(L"%Iu", size_t(1) << 40), L"1099511627776"},
        {Fmt(L"%p", reinterpret_cast<void*>(0x12FF7C)), L"000000000012FF7C"},
        {Fmt(L"100%%"), L"100%"},
        {Fmt(L"%#o|%#.3o|%#X", 8, 8, 0xABu), L"010|010|0XAB"},
        {Fmt(L"[%.0d|%-4.2x]", 0, 10), L"[|0a  ]"},
        {Fmt(L"%0120d", -1), L"-" + std::wstring(118, L'0') + L"1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, TextArgumentsAreWideInAWideFormat)
{
    const CString name(L"scène");
    EXPECT_EQ(Fmt(L"[%s]", L"wide"), L"[wide]");
    EXPECT_EQ(Fmt(L"[%s]", name), L"[scène]");            // a CString passes as its text
    EXPECT_EQ(Fmt(L"[%S|%hs]", "narrow", "too"), L"[narrow|too]");
    EXPECT_EQ(Fmt(L"[%ls|%ws]", L"a", L"b"), L"[a|b]");
    EXPECT_EQ(Fmt(L"[%c%C]", L'x', 'y'), L"[xy]");
    EXPECT_EQ(Fmt(L"[%-6s|%6s|%.2s]", L"ab", L"cd", L"efgh"), L"[ab    |    cd|ef]");
    EXPECT_EQ(Fmt(L"[%s]", static_cast<const wchar_t*>(nullptr)), L"[(null)]");
}

TEST(Format, StarWidthsAndAppending)
{
    CString text(L"x=");
    text.AppendFormat(L"%*d|%.*f", 4, 7, 1, 2.25);
    EXPECT_EQ(text, L"x=   7|2.2");
}

} // namespace
