// Whether the depth camera's green-screen source filter takes a source.
#include <strmif.h>

#include "model/VideoSourcePlace.h"
#include "platform/ComPtr.h"
#include "platform/ComUuid.h"

namespace {
constexpr CLSID kDepthGreenScreenSource = corvix_uuid::Parse("4D8A1B18-1868-4893-9692-8ABBB161649D");
constexpr uint32_t kLiveDeviceType = 2;
} // namespace

int CVideoSourcePlace::CanLoadInSourceFilter() const
{
    if (m_type != kLiveDeviceType) return 0;
    ComPtr<IBaseFilter> filter;
    ComPtr<IFileSourceFilter> source;
    if (FAILED(filter.CreateInstance(kDepthGreenScreenSource)) || FAILED(filter.As(source)) || !source) return 0;
    return SUCCEEDED(source->Load(m_item, nullptr)) ? 1 : 0;
}
