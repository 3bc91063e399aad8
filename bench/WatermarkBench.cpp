// The watermark filter's Transform on 1080p YUY2 and AYUV frames against a
// memcpy of the same frame, and 2160p against 1080p (the same picture is drawn:
// nothing should grow with the frame).
#include <cstring>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "common/FakeMediaSample.h"
#include "outputs/CorvixMavrenWatermark.h"
#include "platform/MediaType.h"

namespace {

CMediaTypeCopy VideoType(const GUID& subtype, LONG width, LONG height, WORD bits)
{
    VIDEOINFOHEADER info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = bits;
    AM_MEDIA_TYPE type{};
    type.majortype = kMediaTypeVideo;
    type.subtype = subtype;
    type.formattype = kFormatVideoInfo;
    type.cbFormat = sizeof(info);
    type.pbFormat = reinterpret_cast<BYTE*>(&info);
    CMediaTypeCopy copy;
    copy.Set(&type);
    return copy;
}

// Seconds of one Transform of a frame of that kind, best of many.
double TransformSeconds(CCorvixMavrenWatermark& filter, const GUID& subtype, int width, int height, int bits,
                        double* copySeconds)
{
    FakeMediaSample sample(std::vector<BYTE>(size_t(width) * height * bits / 8, 0x80));
    sample.brought = VideoType(subtype, width, height, WORD(bits));
    filter.Transform(&sample);  // takes the type
    std::vector<BYTE> copy(sample.bytes.size());
    if (copySeconds)
        *copySeconds = BestSeconds([&] { std::memcpy(copy.data(), sample.bytes.data(), copy.size()); }, 50);
    return BestSeconds([&] { filter.Transform(&sample); }, 200);
}

} // namespace

int main()
{
    ComPtr<IBaseFilter> object;
    if (FAILED(CCorvixMavrenWatermark::Create(object))) return 1;
    auto& filter = *static_cast<CCorvixMavrenWatermark*>(object.Get());
    struct Kind {
        const char* name;
        GUID subtype;
        int bits;
    } kinds[] = {{"yuy2", kSubtypeYuy2, 16}, {"ayuv", kSubtypeAyuv, 32}};
    for (const Kind& kind : kinds) {
        double copySeconds = 0;
        const double hd = TransformSeconds(filter, kind.subtype, 1920, 1080, kind.bits, &copySeconds);
        const double uhd = TransformSeconds(filter, kind.subtype, 3840, 2160, kind.bits, nullptr);
        ReportFigure((std::string("watermark_1080p_") + kind.name).c_str(), hd * 1e6, "us", hd / copySeconds);
        ReportFigure((std::string("watermark_2160p_") + kind.name + "_vs_1080p").c_str(), uhd * 1e6, "us", uhd / hd);
    }
    return 0;
}
