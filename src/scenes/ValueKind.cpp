#include "scenes/ValueKind.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

#include <objbase.h>

#include "core/StringHelpers.h"

namespace {

const wchar_t* SkipBlanks(const wchar_t* text)
{
    while (*text && iswspace(*text)) ++text;
    return text;
}

// The number a text begins with, as the rows' own readings take it (blanks and a
// sign before it, anything after it); false when it begins with none.
bool BeginsWithWholeNumber(const wchar_t* text, long long& value)
{
    wchar_t* end = nullptr;
    errno = 0;
    value = wcstoll(text, &end, 10);
    return end != text;
}

bool BeginsWithDecimal(const wchar_t* text)
{
    wchar_t* end = nullptr;
    wcstod(text, &end);
    return end != text;
}

// The first 'count' pieces of a comma list each begin with a number; how many
// pieces the text has.
bool HoldsNumbers(const wchar_t* text, int count, int& pieces)
{
    std::vector<CString> split;
    SplitToVector(split, text, L',');
    pieces = int(split.size());
    if (pieces < count) return false;
    for (int n = 0; n < count; ++n)
        if (!BeginsWithDecimal(split[size_t(n)])) return false;
    return true;
}

bool IsGuidText(const wchar_t* text)
{
    CString trimmed(text);
    trimmed.Trim(L" ");
    GUID id{};
    return SUCCEEDED(IIDFromString(trimmed, &id));
}

// Whether the text is one of the words the kind takes besides itself.
bool IsOtherWord(const ValueKind& kind, const wchar_t* text)
{
    if (!kind.also) return false;
    std::vector<CString> words;
    SplitToVector(words, kind.also, L' ');
    for (const CString& word : words)
        if (!word.IsEmpty() && word == text) return true;
    return false;
}

// The words the kind takes besides itself, as the reference and refusals give them.
CString OtherWords(const ValueKind& kind)
{
    if (!kind.also) return {};
    std::vector<CString> words;
    SplitToVector(words, kind.also, L' ');
    CString out;
    for (const CString& word : words) {
        if (word.IsEmpty()) continue;
        out += L", or \"" + word + L"\"";
    }
    return out;
}

// Whether a text that is not empty is of the kind.
bool IsOfKind(const ValueKind& kind, const wchar_t* text)
{
    long long number = 0;
    int pieces = 0;
    switch (kind.type) {
    case ValueType::kText:
        return true;
    case ValueType::kNumber:
    case ValueType::kMilliseconds:
        if (!BeginsWithWholeNumber(text, number)) return false;
        return !kind.ranged || (errno != ERANGE && number >= kind.least && number <= kind.most);
    case ValueType::kFlag:
        return BeginsWithWholeNumber(text, number);
    case ValueType::kDecimal:
        return BeginsWithDecimal(text);
    case ValueType::kList:
        // A list that begins with a number is the row's own to read (a rectangle
        // of fewer numbers takes its reset values): only one with none is refused.
        return HoldsNumbers(text, kind.count, pieces) || BeginsWithDecimal(text);
    case ValueType::kId:
        return IsGuidText(text);
    case ValueType::kScene:
        return true;  // the row's own reading of scenes refuses one that names none, saying how many there are
    case ValueType::kName:
    case ValueType::kFile:
        return *SkipBlanks(text) != 0;
    }
    return true;
}

// What is wrong with a text that is not of the kind, before the kind is named.
CString Fault(const ValueKind& kind, const wchar_t* text)
{
    const CString quoted = L"\"" + CString(text) + L"\"";
    long long number = 0;
    int pieces = 0;
    if (*SkipBlanks(text) == 0 && kind.type != ValueType::kMilliseconds && kind.type != ValueType::kName &&
        kind.type != ValueType::kFile)
        return L"an empty value has nothing of its kind";
    switch (kind.type) {
    case ValueType::kMilliseconds:
        return quoted + L" is not a time";
    case ValueType::kNumber:
        if (BeginsWithWholeNumber(text, number)) return quoted + L" is out of range";
        return quoted + L" is not a whole number";
    case ValueType::kFlag:
        return quoted + L" is not a flag";
    case ValueType::kDecimal:
        return quoted + L" is not a number";
    case ValueType::kList:
        if (!HoldsNumbers(text, kind.count, pieces) && pieces < kind.count)
            return FormatString(L"%s has %d of the %u numbers", quoted.GetString(), pieces, unsigned(kind.count));
        return quoted + L" holds a piece that is not a number";
    case ValueType::kId:
        return quoted + L" is no id";
    case ValueType::kName:
        return L"an empty text is no name";
    case ValueType::kFile:
        return L"an empty text names no file";
    case ValueType::kScene:  // only an empty one, which is refused above
    case ValueType::kText:
        break;
    }
    return quoted + L" is not taken";
}

} // namespace

static CString DescribeKindItself(const ValueKind& kind)
{
    switch (kind.type) {
    case ValueType::kText:
        return L"text";
    case ValueType::kNumber:
        if (kind.ranged) return FormatString(L"a whole number from %I64d to %I64d", kind.least, kind.most);
        return L"a whole number";
    case ValueType::kMilliseconds:
        return L"a whole number of milliseconds, as \"300\"";
    case ValueType::kDecimal:
        return L"a number, as \"0.5\"";
    case ValueType::kFlag:
        return L"a flag: \"1\" (on) or \"0\" (off)";
    case ValueType::kList:
        return FormatString(L"%u numbers separated by commas (%s)", unsigned(kind.count), kind.list);
    case ValueType::kId:
        return L"an id: a GUID in braces, as \"{6f1ad2c4-0000-0000-0000-000000000000}\"";
    case ValueType::kScene:
        return L"a scene: its number from 0, \"i\" and its key, or its id in braces";
    case ValueType::kName:
        return L"a name (a text that is not empty)";
    case ValueType::kFile:
        return L"a file's path";
    }
    return L"text";
}

CString DescribeKind(const ValueKind& kind)
{
    return DescribeKindItself(kind) + OtherWords(kind);
}

CString DescribeEmptyValue(const ValueKind& kind)
{
    if (kind.empty) return kind.empty;
    if (kind.type == ValueType::kText) return L"taken as it is";
    return L"refused";
}

CString RefusalByKind(const wchar_t* name, const ValueKind& kind, const wchar_t* text)
{
    if (!text) text = L"";
    const bool empty = *SkipBlanks(text) == 0;
    if (empty ? (kind.empty || kind.type == ValueType::kText) : (IsOfKind(kind, text) || IsOtherWord(kind, text)))
        return {};
    const CString fault = Fault(kind, text);
    // A time keeps the words clients have read since times were first refused.
    if (kind.type == ValueType::kMilliseconds)
        return FormatString(L"%s: a whole number of milliseconds is, as \"300\", which \"%s\" takes", fault.GetString(),
                            name);
    return FormatString(L"%s: \"%s\" takes %s", fault.GetString(), name, DescribeKind(kind).GetString());
}
