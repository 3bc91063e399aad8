// The building blocks of the item and source property dispatchers: the value
// texts the interface reads and writes, and tables of names whose rows carry
// their own getter, setter and refresh, searched in the tables' order.
#pragma once

#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/String.h"
#include "scenes/ValueKind.h"

// The answer of a dispatcher that does not know a name; from the source's it
// lets the item's dispatcher try.
inline constexpr HRESULT kPropertyNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
// The prefix that names a table row rather than a command: "prop:<name>".
inline constexpr wchar_t kPropPrefix[] = L"prop:";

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
// The whole number a text begins with, read as wcstol reads it (blanks and a
// sign before it, anything after it): false for a text that begins with none
// ("soon", empty) or with one past 32 bits, which wcstol would read as 0.
bool ParseWholeNumber(const wchar_t* text, int32_t& value);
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
    const wchar_t* transition = nullptr;  // "tr:" text, naming a scene switch's end; none when not given
    int sceneChange = -1;                 // "scenechange:" mode; -1 when not given
    int index = 0;                        // view index of an indexed name (the bare name: 0)
    int indexCount = 0;                   // indexes below this are valid
    CString* refusal = nullptr;           // where a refused value's words go, when the caller keeps them
};

// Refuses a value with E_INVALIDARG and the words of why, for a caller that keeps them.
inline HRESULT RefuseValue(const PropertyRequest& request, const CString& words)
{
    if (request.refusal) *request.refusal = words;
    return E_INVALIDARG;
}

// How a row's name meets the requested name: whole, whole or followed by ':'
// and a decimal index, or at its start.
enum class PropertyMatch : uint8_t { kExact, kIndexed, kPrefix };

// One name of a table. A missing getter makes the name set-only, a missing setter
// get-only (the other direction answers the dispatcher's own code). 'refresh'
// runs after a setter succeeded; any answer of it but S_OK is the set's. A setter may
// write an answer into the value (the names whose set reports the current state).
// The levels are the caller's level a get or set needs; they are tested before
// the direction, so a direction that is not served still answers E_ACCESSDENIED
// below its level. 'family' names the property for black lists when several
// spellings reach it ("scenen:" is "scene"). 'value' is the kind of text a set
// takes: a text not of it is refused before the setter runs.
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
    ValueKind value{};

    // The row with the kind of value it takes.
    constexpr PropertyRow Takes(const ValueKind& kind) const
    {
        PropertyRow row = *this;
        row.value = kind;
        return row;
    }
};

// Whether two texts have the same first 'count' characters. Inline, four at a
// time: it runs for every row a search passes, and row names are long.
inline bool SameCharacters(const wchar_t* a, const wchar_t* b, size_t count)
{
    size_t n = 0;
    for (; n + 4 <= count; n += 4) {
        uint64_t blockA, blockB;
        std::memcpy(&blockA, a + n, sizeof blockA);
        std::memcpy(&blockB, b + n, sizeof blockB);
        if (blockA != blockB) return false;
    }
    for (; n < count; ++n)
        if (a[n] != b[n]) return false;
    return true;
}

// A key of a non-empty text read in constant time, however long the text: its
// length and its end characters. Names of a table rarely share one.
inline uint64_t LengthAndEndsKey(std::wstring_view text)
{
    return uint64_t(text.size()) << 32 | uint64_t(text.front()) << 16 | uint64_t(text.back());
}

// Whether 'name' (which ends in a terminator) is the row's, whose name is
// 'length' long; an indexed row writes the index into 'index'.
template <class Owner>
bool MatchPropertyRow(const PropertyRow<Owner>& row, size_t length, std::wstring_view name, int& index)
{
    // The rows of a group share their start: their last character tells them apart soonest.
    if (name.size() < length || (length && row.name[length - 1] != name[length - 1])) return false;
    if (!SameCharacters(row.name, name.data(), length)) return false;
    switch (row.match) {
    case PropertyMatch::kPrefix:
        return true;
    case PropertyMatch::kIndexed:
        if (name.size() > length && name[length] == L':') {
            index = property_text::ParseInt(name.data() + length + 1);
            return true;
        }
        index = 0;
        return name.size() == length;
    case PropertyMatch::kExact:
        break;
    }
    return name.size() == length;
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
    // A name served in one direction only says so where the caller keeps words.
    if (get) {
        if (row.get) return row.get(owner, value, request);
        if (missing != E_INVALIDARG) return missing;
        return RefuseValue(request, L"it can only be written, not read: it holds no value to tell");
    }
    if (!row.set) {
        if (missing != E_INVALIDARG) return missing;
        return RefuseValue(request, L"it can only be read: the studio works it out, so write what it comes from");
    }
    // Every set passes the parser of its row's kind first: a value with nothing
    // of the kind changes nothing.
    if (const CString refused = RefusalByKind(row.name, row.value, value); !refused.IsEmpty())
        return RefuseValue(request, refused);
    const HRESULT hr = row.set(owner, value, request);
    if (FAILED(hr) || !row.refresh) return hr;
    // The refresh runs what the name is for: its answer is the set's unless it is a plain S_OK.
    const HRESULT refreshed = row.refresh(owner);
    return refreshed != S_OK ? refreshed : hr;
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

// A table searched in its order: exact names by LengthAndEndsKey, the prefix
// and indexed rows through those that share the name's first character, so a
// long table costs what its longest such run costs and a long name costs no
// more to look up than a short one. Built once.
template <class Owner> class PropertyRowIndex {
public:
    explicit PropertyRowIndex(std::span<const PropertyRow<Owner>> rows) : m_rows(rows)
    {
        // At most half full, so that a probe meets an empty slot soon.
        while (m_slots.size() < 2 * rows.size() + 2) m_slots.resize(m_slots.empty() ? 8 : 2 * m_slots.size());
        m_shift = 64 - std::countr_zero(m_slots.size());
        for (size_t position = 0; position < rows.size(); ++position) {
            const PropertyRow<Owner>& row = rows[position];
            const std::wstring_view name(row.name);
            if (row.match == PropertyMatch::kExact) {
                AddExact(LengthAndEndsKey(name), uint16_t(position));
                continue;
            }
            if (name[0] > 0 && name[0] < kBuckets)
                m_buckets[name[0]].push_back({uint16_t(position), uint16_t(name.size())});
        }
    }
    // The first row that matches 'name' (which ends in a terminator), in table
    // order; null when none does.
    const PropertyRow<Owner>* Find(std::wstring_view name, int& index) const
    {
        if (name.empty() || name[0] >= kBuckets) return nullptr;
        // The exact row answers unless a prefix or indexed row before it takes the name.
        const size_t limit = FindExact(name);
        for (const Entry& entry : m_buckets[name[0]]) {
            if (entry.position > limit) break;
            if (MatchPropertyRow(m_rows[entry.position], entry.length, name, index)) return &m_rows[entry.position];
        }
        return limit < m_rows.size() ? &m_rows[limit] : nullptr;
    }

private:
    struct Entry {
        uint16_t position;
        uint16_t length;  // of the row's name
    };
    static constexpr wchar_t kBuckets = 128;

    // Exact names in a flat table probed linearly from their key's hash: no
    // division and no node to follow, as the control surface asks on every call.
    struct Slot {
        uint64_t key = 0;
        uint16_t position = kEmpty;
    };
    static constexpr uint16_t kEmpty = 0xFFFF;

    size_t SlotOf(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

    void AddExact(uint64_t key, uint16_t position)
    {
        size_t slot = SlotOf(key);
        while (m_slots[slot].position != kEmpty) slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = {key, position};
    }

    // The first exact row of the name; the table's size when none has it.
    size_t FindExact(std::wstring_view name) const
    {
        size_t first = m_rows.size();
        const uint64_t key = LengthAndEndsKey(name);
        for (size_t slot = SlotOf(key); m_slots[slot].position != kEmpty; slot = (slot + 1) & (m_slots.size() - 1)) {
            const Slot& candidate = m_slots[slot];
            if (candidate.key == key && candidate.position < first &&
                SameCharacters(name.data(), m_rows[candidate.position].name, name.size()))
                first = candidate.position;
        }
        return first;
    }

    std::span<const PropertyRow<Owner>> m_rows;
    std::vector<Slot> m_slots;
    int m_shift = 64;
    std::vector<Entry> m_buckets[kBuckets];
};

// Value kinds for the field rows below: how a member is written and read, and
// the kind of text a set takes (checked before the member is read).
struct IntText {
    static constexpr ValueKind kKind = value_kind::Number();
    static void Format(CString& out, int32_t value) { property_text::FormatInt(out, value); }
    static int32_t Parse(const wchar_t* text) { return property_text::ParseInt(text); }
};
struct FlagText {
    static constexpr ValueKind kKind = value_kind::Flag();
    static void Format(CString& out, int32_t value) { property_text::FormatFlag(out, value); }
    static int32_t Parse(const wchar_t* text) { return property_text::ParseFlag(text); }
};
struct UIntText {
    static constexpr ValueKind kKind = value_kind::Number();
    static void Format(CString& out, uint32_t value) { property_text::FormatUInt(out, value); }
    static uint32_t Parse(const wchar_t* text) { return property_text::ParseUInt(text); }
};
struct Int64Text {
    static constexpr ValueKind kKind = value_kind::Number();
    static void Format(CString& out, int64_t value) { property_text::FormatInt64(out, value); }
    static int64_t Parse(const wchar_t* text) { return property_text::ParseInt64(text); }
};
struct FloatText {
    static constexpr ValueKind kKind = value_kind::Decimal();
    static void Format(CString& out, float value) { property_text::FormatFloat(out, value); }
    static float Parse(const wchar_t* text) { return property_text::ParseFloat(text); }
};
// A duration in milliseconds: the kind refuses a text that holds no whole
// number, which would otherwise be read as 0 and end the transition it times.
struct MillisecondsText {
    static constexpr ValueKind kKind = value_kind::Milliseconds();
    static void Format(CString& out, int32_t value) { property_text::FormatInt(out, value); }
    static int32_t Parse(const wchar_t* text) { return property_text::ParseInt(text); }
};
struct PlainText {
    static constexpr ValueKind kKind = value_kind::Text();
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
        return PropertyRow<Owner>{name, &Get, &Set, refresh}.Takes(Kind::kKind);
    }
};

// A row that gets and sets one member of a record the owner holds.
template <class Owner, auto Record, class Kind, auto Member> struct PropertyRecordField {
    static HRESULT Get(Owner& owner, CString& value, const PropertyRequest&)
    {
        Kind::Format(value, (owner.*Record).*Member);
        return S_OK;
    }
    static HRESULT Set(Owner& owner, CString& value, const PropertyRequest&)
    {
        (owner.*Record).*Member = Kind::Parse(value);
        return S_OK;
    }
    static constexpr PropertyRow<Owner> Row(const wchar_t* name, HRESULT (*refresh)(Owner&) = nullptr)
    {
        return PropertyRow<Owner>{name, &Get, &Set, refresh}.Takes(Kind::kKind);
    }
};
