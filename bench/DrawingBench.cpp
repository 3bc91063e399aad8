// Blending a 1920x1080 BGRA picture onto another with CImageDrawing::BlendScaled,
// against copying the same frame with memcpy.
#include <cstring>
#include <vector>

#include "BenchHarness.h"
#include "core/ImageDrawing.h"
#include "platform/BitmapHeader.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void MakeFrame(CImageDrawing& frame, BYTE seed)
{
    const BITMAPINFOHEADER header = MakeBitmapHeader(kWidth, kHeight, 32);
    frame.Attach(nullptr, &header, 0);
    for (int row = 0; row < kHeight; ++row) {
        BYTE* pixel = frame.Row(row);
        for (int i = 0; i < kWidth * 4; ++i) pixel[i] = BYTE(seed + i * 7 + row);
    }
}

} // namespace

int main()
{
    CImageDrawing picture, frame;
    MakeFrame(picture, 11);
    MakeFrame(frame, 90);
    const size_t frameBytes = size_t(kWidth) * kHeight * 4;
    std::vector<BYTE> copy(frameBytes);

    const int kRepeats = 20;
    const double copySeconds = BestSeconds([&] { std::memcpy(copy.data(), picture.Pixels(), frameBytes); }, kRepeats);
    const double alphaSeconds = BestSeconds([&] { frame.BlendScaled(&picture, 1.0, true); }, kRepeats);
    const double halfSeconds = BestSeconds([&] { frame.BlendScaled(&picture, 0.5, false); }, kRepeats);
    ReportFigure("blend_1080p_per_pixel_alpha", alphaSeconds * 1000.0, "ms", alphaSeconds / copySeconds);
    ReportFigure("blend_1080p_opacity_half", halfSeconds * 1000.0, "ms", halfSeconds / copySeconds);
    return copy[12] == 0xFF ? 1 : 0;  // keeps the copy from being optimised away
}
