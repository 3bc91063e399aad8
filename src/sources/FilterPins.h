// Counting and picking the pins of a DirectShow filter.
#pragma once

#include <strmif.h>

#include "platform/ComPtr.h"

// Input pins in 'inputs', all others (also a pin whose direction cannot be read)
// in 'outputs'. The last direction query's result; S_OK without pins.
HRESULT CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs);
// The index-th (0-based) pin of that direction, in enumeration order; E_FAIL
// when the pins run out.
HRESULT FindFilterPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, IPin** pin);
// FindFilterPin's pin, empty when there is none.
ComPtr<IPin> GetInputPin(IBaseFilter* filter, int index);
ComPtr<IPin> GetOutputPin(IBaseFilter* filter, int index);
