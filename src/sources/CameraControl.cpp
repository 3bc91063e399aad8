#include "sources/CameraControl.h"

#include <vector>

#include "core/StringHelpers.h"
#include "platform/ComPtr.h"
#include "sources/CameraControlThread.h"
#include "platform/HResult.h"

HRESULT FormatCrossbarRoutes(IAMCrossbar* crossbar, CString& text)
{
    RETURN_HR_IF_NULL(E_POINTER, crossbar);
    long outputs = 0, inputs = 0;
    RETURN_IF_FAILED(crossbar->get_PinCounts(&outputs, &inputs));
    if (outputs < 1) return S_FALSE;
    CString routes;
    for (long output = 0; output < outputs; ++output) {
        long input = -1;
        const bool routed = crossbar->get_IsRoutedTo(output, &input) == S_OK && input >= 0;
        if (output > 0) routes += L',';
        if (routed) routes.AppendFormat(L"%d", int(input));
    }
    text = routes;
    return S_OK;
}

HRESULT ApplyCrossbarRoutes(IAMCrossbar* crossbar, const wchar_t* routes)
{
    RETURN_HR_IF(E_POINTER, !crossbar || !routes);
    std::vector<CString> fields;
    if (*routes) SplitToVector(fields, routes, L',');
    if (!fields.empty() && fields.back().IsEmpty()) fields.pop_back();  // a trailing comma adds no field
    HRESULT result = S_OK;
    for (size_t output = 0; output < fields.size(); ++output) {
        if (fields[output].IsEmpty()) continue;
        const int input = _wtoi(fields[output]);
        if (input >= 0) result |= crossbar->Route(long(output), input);
    }
    return result;
}

namespace {

// What a camera driver answers once its device is gone.
constexpr HRESULT kDeviceNotConnected = HRESULT(0x800701B1);

template <class Control> HRESULT FormatControlValues(Control* control, CString& text, int count)
{
    RETURN_HR_IF_NULL(E_POINTER, control);
    CString values;
    for (long property = 0; property < count; ++property) {
        long value = 0, flags = 0;
        const HRESULT read = control->Get(property, &value, &flags);
        if (read == kDeviceNotConnected) return read;
        if (SUCCEEDED(read)) values.AppendFormat(L"%d,%d,%d;", int(property), int(value), int(flags));
    }
    values.TrimRight(L";");
    text = values;
    return S_OK;
}

} // namespace

HRESULT FormatCameraControlValues(IAMCameraControl* control, CString& text, int count)
{
    return FormatControlValues(control, text, count);
}

HRESULT FormatCameraControlValues(IAMVideoProcAmp* control, CString& text, int count)
{
    return FormatControlValues(control, text, count);
}

HRESULT ApplyCameraControlSettings(IAMCameraControl* control, const wchar_t* values)
{
    return ApplyControlValuesThrough<CCameraControlThread<IAMCameraControl>>(control, values);
}

HRESULT ApplyVideoProcAmpSettings(IAMVideoProcAmp* control, const wchar_t* values)
{
    return ApplyControlValuesThrough<CCameraControlThread<IAMVideoProcAmp>>(control, values);
}

HRESULT FindRunningObjectByItemName(const wchar_t* name, IUnknown** object)
{
    RETURN_HR_IF(E_POINTER, !name || !object);
    *object = nullptr;
    ComPtr<IRunningObjectTable> table;
    RETURN_IF_FAILED(GetRunningObjectTable(0, table.Put()));
    ComPtr<IEnumMoniker> monikers;
    RETURN_IF_FAILED(table->EnumRunning(monikers.Put()));
    const CString wanted = CString(L"!") + name;
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.Put(), nullptr) == S_OK) {
        ComPtr<IBindCtx> context;
        if (FAILED(CreateBindCtx(0, context.Put()))) continue;
        LPOLESTR display = nullptr;
        if (FAILED(moniker->GetDisplayName(context.Get(), nullptr, &display))) continue;
        const bool match = wanted == display;
        CoTaskMemFree(display);
        if (match) return table->GetObject(moniker.Get(), object);
    }
    return E_UNEXPECTED;
}
