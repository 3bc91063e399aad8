// Collection exchangers: a container of records persisted as a run of child
// elements of one name directly inside the owner's element, one per entry in
// container order, addressed through the cursor as "name:k". Saving an empty
// container writes nothing. Each exchange stops at the first entry that fails
// and answers the result of the last entry exchanged.
//
// Maps key their entries by the attribute "__map_id"; a map of texts keeps the
// value as the element's text, a map of records writes the record's fields into
// the same element after the key.
#pragma once

#include <list>
#include <map>
#include <utility>
#include <vector>

#include "core/XMLSerializeContext.h"
#include "platform/ComPtr.h"
#include "platform/String.h"

// The key of a map entry, exchanged as "__map_id" (empty when missing).
class CXMLSerializeMapStringHelper {
public:
    virtual ~CXMLSerializeMapStringHelper() = default;
    virtual bool Serialize(CXMLSerializeContext& context);

    CString m_key;
};

using CStringMap = std::map<CString, CString>;

namespace collection_detail {

inline CString EntryName(const wchar_t* name, size_t index)
{
    CString entry;
    entry.Format(L"%s:%i", name, int(index));
    return entry;
}

// Runs exchange(child, entry) over the container in order, stopping at the first failure.
template <class Container, class Exchange>
bool ForEachEntry(CXMLSerializeContext& context, const wchar_t* name, Container& container, Exchange exchange)
{
    bool result = true;
    size_t index = 0;
    for (auto& entry : container) {
        CXMLSerializeContext child = context.Child(EntryName(name, index++));
        result = child.HasNode() && exchange(child, entry);
        if (!result) break;
    }
    return result;
}

inline size_t EntryCount(const CXMLSerializeContext& context, const wchar_t* name)
{
    const int count = context.CountChildren(name);
    return count > 0 ? size_t(count) : 0;
}

} // namespace collection_detail

// Records held by value in a vector: a load resizes it to the number of elements,
// keeping (and loading over) the entries that stay.
template <class Record> bool ExchangeRecordVector(std::vector<Record>& records, CXMLSerializeContext& context, const wchar_t* name)
{
    if (context.IsLoading()) records.resize(collection_detail::EntryCount(context, name));
    return collection_detail::ForEachEntry(context, name, records,
                                           [](CXMLSerializeContext& child, Record& record) { return record.Serialize(child); });
}

// Records held by value in a list: a load empties it and default-constructs one per element.
template <class Record> bool ExchangeRecordList(std::list<Record>& records, CXMLSerializeContext& context, const wchar_t* name)
{
    if (context.IsLoading()) {
        records.clear();
        records.resize(collection_detail::EntryCount(context, name));
    }
    return collection_detail::ForEachEntry(context, name, records,
                                           [](CXMLSerializeContext& child, Record& record) { return record.Serialize(child); });
}

// References to reference-counted records: a load releases them all and creates one
// new record per element through 'create' (an HRESULT factory filling a ComPtr);
// when one cannot be created the list is left empty and the exchange answers true.
// 'serialize' exchanges one record with its element.
template <class Record, class Create, class Serialize>
bool ExchangeSharedRecordList(std::list<ComPtr<Record>>& records, CXMLSerializeContext& context, const wchar_t* name,
                              Create create, Serialize serialize)
{
    if (context.IsLoading()) {
        records.clear();
        const size_t count = collection_detail::EntryCount(context, name);
        for (size_t i = 0; i < count; ++i) {
            ComPtr<Record> record;
            if (FAILED(create(record)) || !record) {
                records.clear();
                return true;
            }
            records.push_back(std::move(record));
        }
    }
    return collection_detail::ForEachEntry(context, name, records, [&](CXMLSerializeContext& child, ComPtr<Record>& record) {
        return serialize(child, *record);
    });
}

namespace collection_detail {

// Loads a map entry by entry into temporaries; the entry read last wins a duplicate key.
template <class Value, class ExchangeValue>
bool LoadMap(std::map<CString, Value>& map, CXMLSerializeContext& context, const wchar_t* name, ExchangeValue exchange)
{
    map.clear();
    const size_t count = EntryCount(context, name);
    for (size_t index = 0; index < count; ++index) {
        CXMLSerializeContext child = context.Child(EntryName(name, index));
        CXMLSerializeMapStringHelper key;
        Value value{};
        if (!child.HasNode() || !key.Serialize(child) || !exchange(child, value)) return false;
        map[key.m_key] = std::move(value);
    }
    return true;
}

template <class Value, class ExchangeValue>
bool SaveMap(std::map<CString, Value>& map, CXMLSerializeContext& context, const wchar_t* name, ExchangeValue exchange)
{
    return ForEachEntry(context, name, map, [&](CXMLSerializeContext& child, std::pair<const CString, Value>& entry) {
        CXMLSerializeMapStringHelper key;
        key.m_key = entry.first;
        return key.Serialize(child) && exchange(child, entry.second);
    });
}

} // namespace collection_detail

// A map of records, each record's fields on its entry element after the key.
template <class Record> bool ExchangeRecordMap(std::map<CString, Record>& map, CXMLSerializeContext& context, const wchar_t* name)
{
    auto exchange = [](CXMLSerializeContext& child, Record& record) { return record.Serialize(child); };
    return context.IsLoading() ? collection_detail::LoadMap(map, context, name, exchange)
                               : collection_detail::SaveMap(map, context, name, exchange);
}

// A map of texts: the value is the entry element's text.
bool ExchangeStringMap(CStringMap& map, CXMLSerializeContext& context, const wchar_t* name);
