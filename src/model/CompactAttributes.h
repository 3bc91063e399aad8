// Compact attribute strings: a group of numbers stored as one attribute holding
// "key:value" pieces joined by a separator. Each form has a writer with a fixed
// key order and a parser that first resets every member of the form and then
// applies the pieces it finds, in any order; unknown keys are ignored and a key
// given twice takes its last value.
#pragma once

#include <cstdint>
#include <array>
#include <span>
#include <variant>

#include "platform/String.h"

class CXMLSerializeContext;

// One member of a form: its key, where it lives, and the value the parser resets it to.
struct CompactField {
    using Member = std::variant<int32_t*, int64_t*, uint32_t*, float*>;
    const wchar_t* key;
    Member member;
    double reset;
    bool resets = true;
};

// A form's table, in the writer's key order.
template <size_t N> using CompactForm = std::array<CompactField, N>;

CString FormatCompactFields(wchar_t separator, std::span<const CompactField> fields);
void ParseCompactFields(const wchar_t* text, wchar_t separator, std::span<const CompactField> fields);

// A form whose table 'form' builds over a record's members. The table holds
// writable pointers for the parser; the writer only reads through them.
template <class Record, class Form> CString FormatCompactForm(wchar_t separator, Form form, const Record& record)
{
    return FormatCompactFields(separator, form(const_cast<Record&>(record)));
}

// Rectangle "l:|t:|r:|b:" over four consecutive floats: left, top, right, bottom.
void FormatRectLTRB(CString& text, const float* rect);
void ParseRectLTRB(float* rect, const wchar_t* text);
// Point "x:|y:".
void FormatPointXY(CString& text, float x, float y);
void ParsePointXY(float& x, float& y, const wchar_t* text);
// Rotation "x:|y:|z:|canvas:".
void FormatRotation(CString& text, int32_t x, int32_t y, int32_t z, int32_t canvas);
void ParseRotation(int32_t& x, int32_t& y, int32_t& z, int32_t& canvas, const wchar_t* text);

// A compact attribute inside a record's exchange. Grouped forms (with separate
// attributes too): loading formats the members as they stand, lets a present
// attribute replace that text and parses it; saving writes the text when 'write'.
template <class Format, class Parse>
void ExchangeCompactGroup(CXMLSerializeContext& context, const wchar_t* name, bool write, Format format, Parse parse);
// Compact-only forms: loading starts from 'loadDefault' instead of the members.
template <class Format, class Parse>
void ExchangeCompactOnly(CXMLSerializeContext& context, const wchar_t* name, bool write, const wchar_t* loadDefault,
                         Format format, Parse parse);

#include "model/CompactAttributes.inl"
