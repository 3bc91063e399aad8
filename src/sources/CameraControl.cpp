#include "sources/CameraControl.h"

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
