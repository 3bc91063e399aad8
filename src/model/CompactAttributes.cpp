#include "model/CompactAttributes.h"

#include <cwchar>
#include <vector>

#include "core/StringHelpers.h"

namespace {

struct MemberWriter {
    CString& text;
    void operator()(int32_t* value) const { text.AppendFormat(L"%d", *value); }
    void operator()(int64_t* value) const { text.AppendFormat(L"%I64d", *value); }
    void operator()(uint32_t* value) const { text.AppendFormat(L"%u", *value); }
    void operator()(float* value) const { text.AppendFormat(L"%.9e", double(*value)); }
};

// Conversions of the C library: integers saturate at the member's width, the
// unsigned form negates a leading minus modulo 2^32, floats take the longest prefix.
struct MemberReader {
    const wchar_t* text;
    void operator()(int32_t* value) const { *value = int32_t(ParseLong(text)); }
    void operator()(int64_t* value) const { *value = ParseInt64(text); }
    void operator()(uint32_t* value) const { *value = uint32_t(ParseULong(text)); }
    void operator()(float* value) const { *value = float(wcstod(text, nullptr)); }
};

struct MemberReset {
    double reset;
    void operator()(int32_t* value) const { *value = int32_t(reset); }
    void operator()(int64_t* value) const { *value = int64_t(reset); }
    void operator()(uint32_t* value) const { *value = uint32_t(reset); }
    void operator()(float* value) const { *value = float(reset); }
};

} // namespace

CString FormatCompactFields(wchar_t separator, std::span<const CompactField> fields)
{
    CString text;
    bool first = true;
    for (const CompactField& field : fields) {
        if (!first) text += separator;
        first = false;
        text += field.key;
        text += L':';
        std::visit(MemberWriter{text}, field.member);
    }
    return text;
}

void ParseCompactFields(const wchar_t* text, wchar_t separator, std::span<const CompactField> fields)
{
    for (const CompactField& field : fields)
        if (field.resets) std::visit(MemberReset{field.reset}, field.member);

    std::vector<CString> pieces;
    SplitToVector(pieces, text ? text : L"", separator);
    CString key, value;
    for (const CString& piece : pieces) {
        SplitAtChar(key, value, piece, L':');
        for (const CompactField& field : fields)
            if (key == field.key) {
                std::visit(MemberReader{value.GetString()}, field.member);
                break;
            }
    }
}

namespace {

CompactForm<4> RectForm(float* rect)
{
    return {{{L"l", &rect[0], 0}, {L"t", &rect[1], 0}, {L"r", &rect[2], 0}, {L"b", &rect[3], 0}}};
}

CompactForm<2> PointForm(float& x, float& y) { return {{{L"x", &x, 0}, {L"y", &y, 0}}}; }

CompactForm<4> RotationForm(int32_t& x, int32_t& y, int32_t& z, int32_t& canvas)
{
    return {{{L"x", &x, 0}, {L"y", &y, 0}, {L"z", &z, 0}, {L"canvas", &canvas, 0}}};
}

} // namespace

void FormatRectLTRB(CString& text, const float* rect)
{
    float copy[4] = {rect[0], rect[1], rect[2], rect[3]};
    text = FormatCompactFields(L'|', RectForm(copy));
}

void ParseRectLTRB(float* rect, const wchar_t* text) { ParseCompactFields(text, L'|', RectForm(rect)); }

void FormatPointXY(CString& text, float x, float y) { text = FormatCompactFields(L'|', PointForm(x, y)); }

void ParsePointXY(float& x, float& y, const wchar_t* text) { ParseCompactFields(text, L'|', PointForm(x, y)); }

void FormatRotation(CString& text, int32_t x, int32_t y, int32_t z, int32_t canvas)
{
    text = FormatCompactFields(L'|', RotationForm(x, y, z, canvas));
}

void ParseRotation(int32_t& x, int32_t& y, int32_t& z, int32_t& canvas, const wchar_t* text)
{
    ParseCompactFields(text, L'|', RotationForm(x, y, z, canvas));
}
