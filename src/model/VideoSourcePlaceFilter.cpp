// Whether the depth camera's green-screen source filter takes a source.
#include <strmif.h>

#include "interfaces/CaptureFilters.h"
#include "model/VideoSourcePlace.h"
#include "platform/ComPtr.h"

namespace {
constexpr uint32_t kLiveDeviceType = 2;
} // namespace

int CVideoSourcePlace::CanLoadInSourceFilter() const
{
    if (m_type != kLiveDeviceType) return 0;
    ComPtr<IBaseFilter> filter;
    ComPtr<IFileSourceFilter> source;
    if (FAILED(filter.CreateInstance(CLSID_DepthGreenScreenSource)) || FAILED(filter.As(source)) || !source) return 0;
    return SUCCEEDED(source->Load(m_item, nullptr)) ? 1 : 0;
}
