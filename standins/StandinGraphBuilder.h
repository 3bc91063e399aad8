// Stand-in of the graph-builder engine: keeps the documents it is given, journals
// every call, answers what the test scripts and posts the document's event
// message when a test raises an event.
#pragma once

#include <objbase.h>

namespace standin {
// The object answers IPersist::GetClassID with 'created'.
HRESULT CreateGraphBuilder(IUnknown* outer, REFIID iid, void** object, REFCLSID created);
} // namespace standin
