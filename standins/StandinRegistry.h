// The process-wide list of stand-in records, and the registry class tests create
// to reach them (IStandinRegistry).
#pragma once

#include "platform/ComPtr.h"
#include "standins/StandinRecord.h"

namespace standin {
void AddRecord(CStandinRecord* record);
// The ScriptNext entries of a kind, applied to a new record.
void ApplyNextScript(CStandinRecord* record);
// A ScriptNext entry of a kind, for what is decided before an object exists
// ("uncreatable"); false when there is none.
bool NextScripted(const wchar_t* kind, const wchar_t* key, CString& value);
// CLASS_E_NOAGGREGATION with an outer object; REGDB_E_CLASSNOTREG while the kind's
// ScriptNext entry "uncreatable" is "1".
HRESULT CheckCreatable(const wchar_t* kind, IUnknown* outer);
HRESULT CreateRegistry(IUnknown* outer, REFIID iid, void** object);
// Whether the records keep every journal line and document: once a test made
// the registry, to read them. A run keeps only the latest.
bool KeepsWholeJournals();
} // namespace standin
