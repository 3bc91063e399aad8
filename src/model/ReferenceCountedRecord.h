// The factory pattern shared by the reference-counted records (presets, scenes,
// sources): a new record replaces whatever the caller's place held.
#pragma once

#include <new>

#include "platform/ComPtr.h"

// Stores a new record in 'place' holding one reference for the caller. 'initialise'
// gives the record its identity and reports an HRESULT; its failure is returned
// with the record still handed out. No memory leaves the place empty.
template <class Record, class Initialise> HRESULT CreateRecordInstance(ComPtr<Record>& place, Initialise initialise)
{
    place.Reset();
    Record* record = new (std::nothrow) Record();
    if (!record) return E_OUTOFMEMORY;
    place = record;  // the one reference of the caller
    return initialise(*record);
}
