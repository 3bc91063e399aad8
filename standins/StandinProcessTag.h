#pragma once

#include <objbase.h>

namespace standin {
// The process-tag object: journals the text it is given.
HRESULT CreateProcessTag(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
