#include "sources/FilterPins.h"

#include "platform/HResult.h"

namespace {

// Runs visit(pin) over the filter's pins until it answers true.
template <class Visit> HRESULT ForEachPin(IBaseFilter* filter, Visit visit)
{
    ComPtr<IEnumPins> pins;
    RETURN_IF_FAILED(filter->EnumPins(pins.Put()));
    RETURN_HR_IF(E_POINTER, !pins);
    pins->Reset();
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK && pin)
        if (visit(pin)) break;
    return S_OK;
}

ComPtr<IPin> PinOf(IBaseFilter* filter, PIN_DIRECTION direction, int index)
{
    ComPtr<IPin> pin;
    FindFilterPin(filter, direction, index, pin.Put());
    return pin;
}

} // namespace

HRESULT CountFilterPins(IBaseFilter* filter, int* inputs, int* outputs)
{
    RETURN_HR_IF(E_POINTER, !filter || !inputs || !outputs);
    *inputs = 0;
    *outputs = 0;
    HRESULT last = S_OK;
    RETURN_IF_FAILED(ForEachPin(filter, [&](IPin* pin) {
        PIN_DIRECTION direction = PINDIR_OUTPUT;
        last = pin->QueryDirection(&direction);
        ++(SUCCEEDED(last) && direction == PINDIR_INPUT ? *inputs : *outputs);
        return false;
    }));
    return last;
}

HRESULT FindFilterPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, IPin** pin)
{
    RETURN_HR_IF_NULL(E_POINTER, pin);
    *pin = nullptr;
    RETURN_HR_IF_NULL(E_POINTER, filter);
    int seen = 0;
    RETURN_IF_FAILED(ForEachPin(filter, [&](IPin* candidate) {
        PIN_DIRECTION found;
        if (FAILED(candidate->QueryDirection(&found)) || found != direction || seen++ != index) return false;
        candidate->AddRef();
        *pin = candidate;
        return true;
    }));
    return *pin ? S_OK : E_FAIL;
}

ComPtr<IPin> GetInputPin(IBaseFilter* filter, int index)
{
    return PinOf(filter, PINDIR_INPUT, index);
}

ComPtr<IPin> GetOutputPin(IBaseFilter* filter, int index)
{
    return PinOf(filter, PINDIR_OUTPUT, index);
}
