// What kind of text a row of the control surface takes as its value: declared
// in the table that declares the row, read by one parser per kind before the
// row's own setter runs, and written into the reference from the same place.
// A text that begins as its kind is left to the row's own reading (a number
// followed by other text is read as the row reads it); a text with nothing of
// its kind, or a number out of the row's range, is refused in words.
#pragma once

#include <cstdint>

#include "platform/String.h"

enum class ValueType : uint8_t {
    kText,          // any text
    kNumber,        // a whole number, within a range when the row gives one
    kMilliseconds,  // a whole number of milliseconds
    kDecimal,       // a number that may have a fraction
    kFlag,          // a whole number: 0 is off, any other on
    kList,          // 'count' numbers separated by commas
    kId,            // a GUID in braces
    kScene,         // a scene: its number from 0, "i" and its key, or its id in braces (the row reads which)
    kName,          // a text that is not empty
    kFile,          // a file's path
};

struct ValueKind {
    ValueType type = ValueType::kText;
    bool ranged = false;
    int64_t least = 0;  // numbers, when ranged
    int64_t most = 0;
    uint8_t count = 0;  // lists
    const wchar_t* list = nullptr;   // lists: what the numbers are, as "left,top,right,bottom"
    // What an empty value does, for a row that takes one; none: an empty value
    // is refused (a text's is taken as it is).
    const wchar_t* empty = nullptr;
    // What a prefix row's name goes on with, as a client writes it ("*group*`:`*key*").
    const wchar_t* argument = nullptr;
    // Words the row takes besides its kind, each as written, separated by
    // blanks ("+ -" for a place one up or down).
    const wchar_t* also = nullptr;

    constexpr ValueKind Empty(const wchar_t* meaning) const
    {
        ValueKind kind = *this;
        kind.empty = meaning;
        return kind;
    }
    constexpr ValueKind Argument(const wchar_t* form) const
    {
        ValueKind kind = *this;
        kind.argument = form;
        return kind;
    }
    constexpr ValueKind Or(const wchar_t* words) const
    {
        ValueKind kind = *this;
        kind.also = words;
        return kind;
    }
};

namespace value_kind {
constexpr ValueKind Text() { return {}; }
constexpr ValueKind Number() { return {ValueType::kNumber}; }
constexpr ValueKind Number(int64_t least, int64_t most) { return {ValueType::kNumber, true, least, most}; }
constexpr ValueKind Milliseconds() { return {ValueType::kMilliseconds, true, INT32_MIN, INT32_MAX}; }
constexpr ValueKind Decimal() { return {ValueType::kDecimal}; }
constexpr ValueKind Flag() { return {ValueType::kFlag}; }
constexpr ValueKind List(uint8_t count, const wchar_t* what)
{
    ValueKind kind{ValueType::kList};
    kind.count = count;
    kind.list = what;
    return kind;
}
constexpr ValueKind Id() { return {ValueType::kId}; }
constexpr ValueKind Scene() { return {ValueType::kScene}; }
constexpr ValueKind Name() { return {ValueType::kName}; }
constexpr ValueKind File() { return {ValueType::kFile}; }
} // namespace value_kind

// The words that refuse 'text' as a value of the row 'name' ("alpha",
// "scenepreset:"), naming the kind and its range; empty when the text is of
// the kind (the row's own reading takes it from there).
CString RefusalByKind(const wchar_t* name, const ValueKind& kind, const wchar_t* text);

// The reference's words for a kind ("a whole number from 0 to 255") and for
// what an empty value does.
CString DescribeKind(const ValueKind& kind);
CString DescribeEmptyValue(const ValueKind& kind);
