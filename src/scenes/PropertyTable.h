// The building blocks of the item and source property dispatchers: the value
// texts the interface reads and writes, and tables of names whose rows carry
// their own getter, setter and refresh, searched in the tables' order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <initializer_list>
#include <span>
#include <vector>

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
// "type,path" split at the first ','; an empty path is 'currentPath'.
void ParseTypeAndPath(const CString& text, const CString& currentPath, uint32_t& type, CString& path);
} // namespace property_text

// The request as it arrived: the name as requested (prefix included) and the
// caller's access level; a frame that reads modifiers and arguments out of the
// name adds what it found.
struct PropertyRequest {
    const wchar_t* name;  // the working name: the main dialog's in lower case, modifiers removed
    int level;
    const wchar_t* spelled = nullptr;     // the caller's spelling of the working name
    const wchar_t* transition = nullptr;  // "tr:" override text; none when not given
    int sceneChange = -1;                 // "scenechange:" mode; -1 when not given
    int index = 0;                        // view index of an indexed name (the bare name: 0)
    int indexCount = 0;                   // indexes below this are valid
};

// How a row's name meets the requested name: whole, whole or followed by ':'
// and a decimal index, or at its start.
enum class PropertyMatch : uint8_t { kExact, kIndexed, kPrefix };

// One name of a table. A missing getter makes the name set-only, a missing setter
// get-only (the other direction answers the dispatcher's own code). 'refresh'
// runs after a setter succeeded and its failure is the answer. A setter may
// write an answer into the value (the names whose set reports the current state).
// The levels are the caller's level a get or set needs; they are tested before
// the direction, so a direction that is not served still answers E_ACCESSDENIED
// below its level. 'family' names the property for black lists when several
// spellings reach it ("scenen:" is "scene").
template <class Owner> struct PropertyRow {
    const wchar_t* name;
    HRESULT (*get)(Owner& owner, CString& value, const PropertyRequest& request);
    HRESULT (*set)(Owner& owner, CString& value, const PropertyRequest& request);
    HRESULT (*refresh)(Owner& owner) = nullptr;
    PropertyMatch match = PropertyMatch::kExact;
    uint8_t getLevel = 0;
    uint8_t setLevel = 0;
    uint8_t indexCount = 0;  // indexed rows: 0 counts the owner's views
    const wchar_t* family = nullptr;
};

// Whether 'name' is the row's; an indexed row writes the index into 'index'.
template <class Owner> bool MatchPropertyRow(const PropertyRow<Owner>& row, const wchar_t* name, int& index)
{
    const size_t length = wcslen(row.name);
    if (wcsncmp(row.name, name, length) != 0) return false;
    switch (row.match) {
    case PropertyMatch::kPrefix:
        return true;
    case PropertyMatch::kIndexed:
        if (name[length] == L':') {
            index = property_text::ParseInt(name + length + 1);
            return true;
        }
        index = 0;
        return name[length] == 0;
    case PropertyMatch::kExact:
        break;
    }
    return name[length] == 0;
}

// Runs one row: the level of the direction, the index of an indexed name, then
// the direction itself ('missing' when the row does not serve it).
template <class Owner>
HRESULT RunPropertyRow(const PropertyRow<Owner>& row, Owner& owner, CString& value, int get,
                       const PropertyRequest& request, HRESULT missing)
{
    if (request.level < (get ? row.getLevel : row.setLevel)) return E_ACCESSDENIED;
    if (row.match == PropertyMatch::kIndexed && (request.index < 0 || request.index >= request.indexCount))
        return E_INVALIDARG;
    if (get) return row.get ? row.get(owner, value, request) : missing;
    if (!row.set) return missing;
    const HRESULT hr = row.set(owner, value, request);
    if (FAILED(hr) || !row.refresh) return hr;
    const HRESULT refreshed = row.refresh(owner);
    return FAILED(refreshed) ? refreshed : hr;
}

// Runs the row named 'name' (exact, case-sensitive); kPropertyNotFound when no
// row has the name. A direction a row does not serve answers E_INVALIDARG.
template <class Owner>
HRESULT DispatchPropertyRow(std::span<const PropertyRow<Owner>> rows, Owner& owner, const wchar_t* name, CString& value,
                            int get, const PropertyRequest& request)
{
    for (const PropertyRow<Owner>& row : rows)
        if (wcscmp(row.name, name) == 0) return RunPropertyRow(row, owner, value, get, request, E_INVALIDARG);
    return kPropertyNotFound;
}
template <class Owner, size_t N>
HRESULT DispatchPropertyRow(const PropertyRow<Owner> (&rows)[N], Owner& owner, const wchar_t* name, CString& value,
                            int get, const PropertyRequest& request)
{
    return DispatchPropertyRow(std::span<const PropertyRow<Owner>>(rows), owner, name, value, get, request);
}
// Runs the first table that knows the name; kPropertyNotFound when none does.
template <class Owner>
HRESULT DispatchPropertyTables(std::initializer_list<std::span<const PropertyRow<Owner>>> tables, Owner& owner,
                               const wchar_t* name, CString& value, int get, const PropertyRequest& request)
{
    for (const auto& rows : tables) {
        const HRESULT hr = DispatchPropertyRow(rows, owner, name, value, get, request);
        if (hr != kPropertyNotFound) return hr;
    }
    return kPropertyNotFound;
}

// A table searched in its order through the rows that share the name's first
// character, so a long table costs what its longest such run costs. Built once.
template <class Owner> class PropertyRowIndex {
public:
    explicit PropertyRowIndex(std::span<const PropertyRow<Owner>> rows) : m_rows(rows)
    {
        for (size_t position = 0; position < rows.size(); ++position) {
            const wchar_t first = rows[position].name[0];
            if (first > 0 && first < kBuckets) m_buckets[first].push_back(uint16_t(position));
        }
    }
    // The first row that matches, in table order; null when none does.
    const PropertyRow<Owner>* Find(const wchar_t* name, int& index) const
    {
        const wchar_t first = name[0];
        if (first <= 0 || first >= kBuckets) return nullptr;
        for (const uint16_t position : m_buckets[first])
            if (MatchPropertyRow(m_rows[position], name, index)) return &m_rows[position];
        return nullptr;
    }

private:
    static constexpr wchar_t kBuckets = 128;
    std::span<const PropertyRow<Owner>> m_rows;
    std::vector<uint16_t> m_buckets[kBuckets];
};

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
    static HRESULT Set(Owner& owner, CString& value, const PropertyRequest&)
    {
        owner.*Member = Kind::Parse(value);
        return S_OK;
    }
    static constexpr PropertyRow<Owner> Row(const wchar_t* name, HRESULT (*refresh)(Owner&) = nullptr)
    {
        return {name, &Get, &Set, refresh};
    }
};
