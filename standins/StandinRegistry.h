// The process-wide list of stand-in records, and the registry class tests create
// to reach them (IStandinRegistry).
#pragma once

#include "platform/ComPtr.h"
#include "standins/StandinRecord.h"

namespace standin {
void AddRecord(CStandinRecord* record);
// The ScriptNext entries of a kind, applied to a new record.
void ApplyNextScript(CStandinRecord* record);
HRESULT CreateRegistry(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
