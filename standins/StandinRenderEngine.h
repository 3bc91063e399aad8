// Stand-in of the render engine: creates objects from object XML and keeps them
// by id, records every parameter, answers sizes and a reference clock (virtual or
// real time), and posts an object's event message when a test raises an event.
// Its parameter objects journal and keep what they are set to.
#pragma once

#include <objbase.h>

namespace standin {
// 'created': the class asked for, answered by the engine's IPersist::GetClassID.
HRESULT CreateRenderEngine(IUnknown* outer, REFIID iid, void** object, REFCLSID created);
// The engine's parameter object (kind "params").
HRESULT CreateParameterObject(IUnknown* outer, REFIID iid, void** object);
} // namespace standin
