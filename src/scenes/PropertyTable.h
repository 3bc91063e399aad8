// The building blocks of the item and source property dispatchers: the value
// texts the interface reads and writes, and tables of names whose rows carry
// their own getter, setter and refresh, searched in the tables' order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "platform/String.h"

// The answer of a dispatcher that does not know a name; from the source's it
// lets the item's dispatcher try.
inline constexpr HRESULT kPropertyNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// Value texts. Numbers are read by the C library's rules: leading blanks and a
// sign are allowed, reading stops at the first other character, no digits give 0.
namespace property_text {
void FormatInt(CString& out, int32_t value);        // "%d"
void FormatFlag(CString& out, int32_t value);       // "0" or "1"
void FormatUInt(CString& out, uint32_t value);      // "%u"
void FormatInt64(CString& out, int64_t value);      // "%I64d"
void FormatFloat(CString& out, float value);        // "%.9e"
void FormatRect(CString& out, const float rect[4]); // four "%.9e" joined by ","
void FormatSize(CString& out, SIZE size);           // "%d,%d"
int32_t ParseInt(const wchar_t* text);
int32_t ParseFlag(const wchar_t* text);  // any nonzero integer is 1
uint32_t ParseUInt(const wchar_t* text);
int64_t ParseInt64(const wchar_t* text);
float ParseFloat(const wchar_t* text);
// The first 'count' pieces of a comma list as floats; false (nothing written)
// when the list is shorter.
bool ParseFloats(const wchar_t* text, float* values, int count);
} // namespace property_text

// The request as it arrived: the name as requested (prefix included) and the
// caller's access level.
struct PropertyRequest {
    const wchar_t* name;
    int level;
};

// One name of a table. A missing getter makes the name set-only, a missing setter
// get-only (the other direction answers E_INVALIDARG). 'refresh' runs after a
// setter succeeded and its failure is the answer.
template <class Owner> struct PropertyRow {
    const wchar_t* name;
    HRESULT (*get)(Owner& owner, CString& value, const PropertyRequest& request);
    HRESULT (*set)(Owner& owner, const CString& value, const PropertyRequest& request);
    HRESULT (*refresh)(Owner& owner) = nullptr;
};

// Runs the row named 'name' (exact, case-sensitive); kPropertyNotFound when no
// row has the name.
template <class Owner, size_t N>
HRESULT DispatchPropertyRow(const PropertyRow<Owner> (&rows)[N], Owner& owner, const wchar_t* name, CString& value,
                            int get, const PropertyRequest& request)
{
    for (const PropertyRow<Owner>& row : rows) {
        if (wcscmp(row.name, name) != 0) continue;
        if (get) return row.get ? row.get(owner, value, request) : E_INVALIDARG;
        if (!row.set) return E_INVALIDARG;
        const HRESULT hr = row.set(owner, value, request);
        if (FAILED(hr) || !row.refresh) return hr;
        const HRESULT refreshed = row.refresh(owner);
        return FAILED(refreshed) ? refreshed : hr;
    }
    return kPropertyNotFound;
}

// Value kinds for the field rows below: how a member is written and read.
struct IntText {
    static void Format(CString& out, int32_t value) { property_text::FormatInt(out, value); }
    static int32_t Parse(const wchar_t* text) { return property_text::ParseInt(text); }
};
struct FlagText {
    static void Format(CString& out, int32_t value) { property_text::FormatFlag(out, value); }
    static int32_t Parse(const wchar_t* text) { return property_text::ParseFlag(text); }
};
struct UIntText {
    static void Format(CString& out, uint32_t value) { property_text::FormatUInt(out, value); }
    static uint32_t Parse(const wchar_t* text) { return property_text::ParseUInt(text); }
};
struct Int64Text {
    static void Format(CString& out, int64_t value) { property_text::FormatInt64(out, value); }
    static int64_t Parse(const wchar_t* text) { return property_text::ParseInt64(text); }
};
struct FloatText {
    static void Format(CString& out, float value) { property_text::FormatFloat(out, value); }
    static float Parse(const wchar_t* text) { return property_text::ParseFloat(text); }
};
struct PlainText {
    static void Format(CString& out, const CString& value) { out = value; }
    static CString Parse(const wchar_t* text) { return CString(text); }
};

// A row that gets and sets one member of the owner as a value of 'Kind'.
template <class Owner, class Kind, auto Member> struct PropertyField {
    static HRESULT Get(Owner& owner, CString& value, const PropertyRequest&)
    {
        Kind::Format(value, owner.*Member);
        return S_OK;
    }
    static HRESULT Set(Owner& owner, const CString& value, const PropertyRequest&)
    {
        owner.*Member = Kind::Parse(value);
        return S_OK;
    }
    static constexpr PropertyRow<Owner> Row(const wchar_t* name, HRESULT (*refresh)(Owner&) = nullptr)
    {
        return {name, &Get, &Set, refresh};
    }
};
