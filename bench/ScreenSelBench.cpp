// The screen-region picker on a 3840 x 2160 snapshot: turning it grey and
// painting it with a selection into the back buffer, against copying the
// same 24-bit picture with memcpy.
#include <cstring>
#include <vector>

#include "BenchHarness.h"
#include "core/YuvTables.h"
#include "platform/BitmapHeader.h"
#include "views/ScreenSelDlg.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr size_t kStride = (size_t(kWidth) * 3 + 3) & ~size_t(3);

// A 24-bit top-down picture in a memory device context.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    BYTE* bits = nullptr;
    Picture()
    {
        BITMAPINFO info{};
        info.bmiHeader = MakeBitmapHeader(kWidth, -kHeight, 24);
        void* pixels = nullptr;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        previous = ::SelectObject(dc, bitmap);
        bits = static_cast<BYTE*>(pixels);
    }
    ~Picture()
    {
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
};

} // namespace

int main()
{
    InitYuvTables();
    Picture colour, grey, back;
    if (!colour.bits || !grey.bits || !back.bits) return 1;
    for (size_t i = 0; i < kStride * kHeight; ++i) colour.bits[i] = BYTE(i * 7 + (i >> 12));
    std::vector<BYTE> copy(kStride * kHeight);

    const int kRepeats = 10;
    const double copySeconds = BestSeconds([&] { std::memcpy(copy.data(), colour.bits, copy.size()); }, kRepeats);
    const double greySeconds = BestSeconds(
        [&] {
            for (int y = 0; y < kHeight; ++y)
                CScreenSelDlg::GreyRow(colour.bits + kStride * y, grey.bits + kStride * y, kWidth);
        },
        kRepeats);
    const RECT selection{800, 400, 2400, 1300};
    const double paintSeconds = BestSeconds(
        [&] {
            CScreenSelDlg::PaintSnapshot(back.dc, colour.dc, grey.dc, {kWidth, kHeight}, selection);
            ::GdiFlush();
        },
        kRepeats);
    ReportFigure("screensel_grey_2160p", greySeconds * 1000.0, "ms", greySeconds / copySeconds);
    ReportFigure("screensel_paint_2160p", paintSeconds * 1000.0, "ms", paintSeconds / copySeconds);
    return copy[5] == 0xFF && back.bits[5] == 0xFF ? 1 : 0;  // keeps the work from being optimised away
}
