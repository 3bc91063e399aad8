#include "scenes/PropertyTable.h"

#include <cerrno>
#include <climits>
#include <cwchar>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"

namespace property_text {

void FormatInt(CString& out, int32_t value) { out.Format(L"%d", value); }
void FormatFlag(CString& out, int32_t value) { out.Format(L"%d", value != 0 ? 1 : 0); }
void FormatUInt(CString& out, uint32_t value) { out.Format(L"%u", value); }
void FormatInt64(CString& out, int64_t value) { out.Format(L"%I64d", value); }
void FormatFloat(CString& out, float value) { out = FloatToText(value); }

void FormatRect(CString& out, const float rect[4])
{
    out.Format(L"%.9e,%.9e,%.9e,%.9e", double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3]));
}

namespace {
// The decimal digits of 'value' written backwards, ending before 'end'; answers where they begin.
wchar_t* WriteDecimalBefore(wchar_t* end, int32_t value)
{
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        *--end = wchar_t(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--end = L'-';
    return end;
}
} // namespace

// Sizes are read often (views, items): written directly, into the text's own buffer.
void FormatSize(CString& out, SIZE size)
{
    wchar_t text[24];
    wchar_t* const end = text + 24;
    wchar_t* start = WriteDecimalBefore(end, int32_t(size.cy));
    *--start = L',';
    start = WriteDecimalBefore(start, int32_t(size.cx));
    out.Empty();
    out.Append(start, int(end - start));
}

// atoi keeps the low 32 bits of what strtol reads on this platform.
int32_t ParseInt(const wchar_t* text) { return int32_t(ParseLong(text)); }
int32_t ParseFlag(const wchar_t* text) { return ParseInt(text) != 0 ? 1 : 0; }
uint32_t ParseUInt(const wchar_t* text) { return uint32_t(ParseULong(text)); }
int64_t ParseInt64(const wchar_t* text) { return ::ParseInt64(text); }
float ParseFloat(const wchar_t* text) { return text ? float(wcstod(text, nullptr)) : 0.0f; }

bool ParseWholeNumber(const wchar_t* text, int32_t& value)
{
    if (!text) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long long number = wcstoll(text, &end, 10);
    // No digits: wcstoll skips leading blanks and takes a sign alone as nothing.
    if (end == text || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    value = int32_t(number);
    return true;
}

bool ParseFloats(const wchar_t* text, float* values, int count)
{
    std::vector<CString> pieces;
    SplitToVector(pieces, text, L',');
    if (int(pieces.size()) < count) return false;
    for (int i = 0; i < count; ++i) values[i] = ParseFloat(pieces[size_t(i)]);
    return true;
}

void ParseTypeAndPath(const CString& text, const CString& currentPath, uint32_t& type, CString& path)
{
    const int comma = text.Find(L',');
    type = uint32_t(ParseInt(comma < 0 ? text : text.Left(comma)));
    path = comma < 0 ? CString() : text.Mid(comma + 1);
    if (path.IsEmpty()) path = currentPath;
}

} // namespace property_text
