// Stand-ins of an output's filters (see StandinOutputFilters.cpp for the kinds).
#pragma once

#include <objbase.h>

namespace standin {
HRESULT CreateOutputFilter(const wchar_t* kind, IUnknown* outer, REFIID iid, void** object);
} // namespace standin
