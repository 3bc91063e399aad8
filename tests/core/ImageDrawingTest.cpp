#include "common/Test.h"
#include "common/TestFiles.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/ImageDrawing.h"
#include "platform/BitmapHeader.h"

namespace {

BITMAPINFOHEADER Format(int width, int height, int bits, DWORD compression = BI_RGB)
{
    return MakeBitmapHeader(width, height, WORD(bits), compression);
}

// A surface with a buffer of its own, every byte set to 'fill'.
void Make(CImageDrawing& surface, int width, int height, int bits, DWORD compression = BI_RGB, BYTE fill = 0)
{
    const BITMAPINFOHEADER header = Format(width, height, bits, compression);
    surface.Attach(nullptr, &header, 0);
    ASSERT_FALSE(surface.IsEmpty());
    for (int row = 0; row < height; ++row) std::memset(surface.Row(row), fill, size_t(std::abs(surface.Stride())));
}

std::vector<BYTE> RowBytes(const CImageDrawing& surface, int row, int count)
{
    return std::vector<BYTE>(surface.Row(row), surface.Row(row) + count);
}

// A 'GRAY' surface drawn as text: '#' for a nonzero byte, '.' for 0.
std::string Picture(const CImageDrawing& gray)
{
    std::string text;
    for (int row = 0; row < gray.Height(); ++row) {
        for (int x = 0; x < gray.Width(); ++x) text += gray.Row(row)[x] ? '#' : '.';
        text += '\n';
    }
    return text;
}

void MakeMask(CImageDrawing& mask, const std::vector<std::string>& rows)
{
    Make(mask, int(rows[0].size()), int(rows.size()), 8, CImageDrawing::kFourccGray);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t x = 0; x < rows[r].size(); ++x) mask.Row(int(r))[x] = rows[r][x] == '#' ? 0xFF : 0;
}

} // namespace

TEST(ImageDrawing, AttachChecksTheStride)
{
    struct Case { int width; int bits; DWORD compression; int stride; bool empty; int expectedStride; DWORD imageSize; };
    const Case cases[] = {
        {5, 24, BI_RGB, 0, false, 16, 48},          // default: 15 bytes rounded up to 16
        {5, 24, BI_RGB, 15, false, 15, 45},         // exactly the row size
        {5, 24, BI_RGB, 14, true, 0, 0},            // smaller than a row
        {5, 24, BI_RGB, -16, false, -16, 48},       // bottom-up
        {3, 16, CImageDrawing::kFourccYuy2, 6, true, 0, 0},  // YUY2 needs the row rounded up to 4
        {3, 16, CImageDrawing::kFourccYuy2, 8, false, 8, 24},
        {5, 12, CImageDrawing::kFourccNv12, 0, false, 6, 30},  // 6 x (3 + 2) rows
    };
    for (const Case& c : cases) {
        CImageDrawing surface;
        const BITMAPINFOHEADER header = Format(c.width, 3, c.bits, c.compression);
        surface.Attach(nullptr, &header, c.stride);
        EXPECT_EQ(c.empty, surface.IsEmpty()) << c.width << " " << c.stride;
        if (c.empty) continue;
        EXPECT_EQ(c.expectedStride, surface.Stride());
        EXPECT_EQ(c.imageSize, surface.Header().biSizeImage);
    }

    // With a negative stride the first logical row is the last one of the buffer.
    BYTE buffer[2][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}};
    CImageDrawing bottomUp;
    const BITMAPINFOHEADER header = Format(1, 2, 32);
    bottomUp.Attach(&buffer[1][0], &header, -4);
    EXPECT_EQ(2, bottomUp.Row(0)[0]);
    EXPECT_EQ(1, bottomUp.Row(1)[0]);
}

TEST(ImageDrawing, LinesAndShapes)
{
    struct Case { const char* name; std::function<void(CImageDrawing&)> draw; const char* expected; };
    const Case cases[] = {
        {"a point", [](CImageDrawing& s) { s.DrawLine(2, 1, 2, 1, 0xFF, 1); },
         "......\n..#...\n......\n......\n"},
        {"a line partly outside", [](CImageDrawing& s) { s.DrawLine(-3, 2, 3, 2, 0xFF, 1); },
         "......\n......\n####..\n......\n"},
        {"a steep line", [](CImageDrawing& s) { s.DrawLine(0, 0, 2, 3, 0xFF, 1); },
         "#.....\n.#....\n.#....\n..#...\n"},
        {"a rectangle filled from (0, 0) to (3, 2)", [](CImageDrawing& s) { s.FillRectangle(0, 0, 3, 2, 0xFF); },
         "####..\n####..\n####..\n......\n"},
        {"a rectangle outline", [](CImageDrawing& s) { s.DrawRectangle(1, 0, 4, 3, 0xFF, 1); },
         ".####.\n.#..#.\n.#..#.\n.####.\n"},
        {"a triangle", [](CImageDrawing& s) { const POINT p[] = {{0, 0}, {3, 0}, {0, 3}}; s.FillPolygon(p, 3, 0xFF); },
         "####..\n###...\n##....\n#.....\n"},
        {"two points", [](CImageDrawing& s) { const POINT p[] = {{0, 0}, {3, 3}}; s.FillPolygon(p, 2, 0xFF); },
         "......\n......\n......\n......\n"},
        {"a line 3 pixels wide", [](CImageDrawing& s) { s.DrawLine(1, 1, 4, 1, 0xFF, 3); },
         ".####.\n.####.\n.####.\n......\n"},
    };
    for (const Case& c : cases) {
        CImageDrawing surface;
        Make(surface, 6, 4, 8, CImageDrawing::kFourccGray);
        c.draw(surface);
        EXPECT_EQ(c.expected, Picture(surface)) << c.name;
    }
}

TEST(ImageDrawing, ColoursPerFormat)
{
    const COLORREF colour = RGB(0x20, 0x40, 0x80);  // Y 68, Cb 162, Cr 110
    struct Case { const char* name; int bits; DWORD compression; std::vector<BYTE> expected; };
    const Case cases[] = {
        {"32-bit RGB keeps the fourth byte", 32, BI_RGB, {0x80, 0x40, 0x20, 0xEE, 0x80, 0x40, 0x20, 0xEE}},
        {"24-bit RGB", 24, BI_RGB, {0x80, 0x40, 0x20, 0x80, 0x40, 0x20}},
        {"YUY2", 16, CImageDrawing::kFourccYuy2, {68, 162, 68, 110}},
        {"UYVY", 16, CImageDrawing::kFourccUyvy, {162, 68, 110, 68}},
        {"16-bit RGB is not drawn on", 16, BI_RGB, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        CImageDrawing surface;
        Make(surface, 2, 1, c.bits, c.compression, 0xEE);
        surface.DrawLine(0, 0, 1, 0, colour, 1);
        EXPECT_EQ(c.expected, RowBytes(surface, 0, int(c.expected.size()))) << c.name;
    }

    // Red: Y 81, Cb 91, Cr 239. A line over one pixel writes its whole macropixel.
    CImageDrawing yuy2, uyvy;
    Make(yuy2, 4, 1, 16, CImageDrawing::kFourccYuy2);
    Make(uyvy, 4, 1, 16, CImageDrawing::kFourccUyvy);
    yuy2.DrawLine(3, 0, 3, 0, RGB(255, 0, 0), 1);
    uyvy.DrawLine(3, 0, 3, 0, RGB(255, 0, 0), 1);
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 81, 91, 81, 239}), RowBytes(yuy2, 0, 8));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 91, 81, 239, 81}), RowBytes(uyvy, 0, 8));
}

TEST(ImageDrawing, BayerPatternFollowsTheViewsPhase)
{
    const COLORREF colour = RGB(10, 20, 30);  // pattern B G / G R = 30 20 / 20 10
    CImageDrawing whole;
    Make(whole, 4, 2, 8, CImageDrawing::kFourccBayer);
    whole.FillRectangle(0, 0, 3, 2, colour);
    EXPECT_EQ((std::vector<BYTE>{30, 20, 30, 20}), RowBytes(whole, 0, 4));
    EXPECT_EQ((std::vector<BYTE>{20, 10, 20, 10}), RowBytes(whole, 1, 4));

    // Drawn through views at an odd left edge and an odd top the same pixels get the same colours.
    CImageDrawing throughViews;
    Make(throughViews, 4, 2, 8, CImageDrawing::kFourccBayer);
    CImageDrawing oddLeft, oddTop;
    RECT right{1, 0, 4, 2}, bottom{0, 1, 4, 2};
    oddLeft.AttachSurface(throughViews, &right);
    oddTop.AttachSurface(throughViews, &bottom);
    oddLeft.DrawLine(0, 0, 2, 0, colour, 1);
    oddTop.DrawLine(0, 0, 3, 0, colour, 1);
    throughViews.DrawLine(0, 0, 0, 0, colour, 1);
    EXPECT_EQ(RowBytes(whole, 0, 4), RowBytes(throughViews, 0, 4));
    EXPECT_EQ(RowBytes(whole, 1, 4), RowBytes(throughViews, 1, 4));

    bool green = false, swapped = false;
    oddLeft.GetFlags(&green, &swapped);
    EXPECT_TRUE(green);
    EXPECT_FALSE(swapped);
    oddTop.GetFlags(&green, &swapped);
    EXPECT_TRUE(green);
    EXPECT_TRUE(swapped);

    RECT outside{2, 0, 5, 2};
    CImageDrawing tooWide;
    tooWide.AttachSurface(whole, &outside);
    EXPECT_TRUE(tooWide.IsEmpty());
}

TEST(ImageDrawing, FillMaskedPaintsWhereTheMaskIsZero)
{
    CImageDrawing mask;
    MakeMask(mask, {".##.", "#..#"});

    // YUY2 and UYVY: each pixel gets its luma and its own chroma byte (Cb even, Cr odd).
    CImageDrawing yuy2, uyvy;
    Make(yuy2, 4, 1, 16, CImageDrawing::kFourccYuy2);
    Make(uyvy, 4, 1, 16, CImageDrawing::kFourccUyvy);
    yuy2.FillMasked(mask, POINT{0, 0}, RGB(255, 0, 0));
    uyvy.FillMasked(mask, POINT{0, 0}, RGB(255, 0, 0));
    EXPECT_EQ((std::vector<BYTE>{81, 91, 0, 0, 0, 0, 81, 239}), RowBytes(yuy2, 0, 8));
    EXPECT_EQ((std::vector<BYTE>{91, 81, 0, 0, 0, 0, 239, 81}), RowBytes(uyvy, 0, 8));

    // RGB565, with the mask partly outside the surface.
    CImageDrawing rgb16;
    Make(rgb16, 3, 2, 16);
    rgb16.FillMasked(mask, POINT{1, 1}, RGB(0xA8, 0xCC, 0x70));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0x6E, 0xAE, 0, 0}), RowBytes(rgb16, 1, 6));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0, 0, 0}), RowBytes(rgb16, 0, 6));

    // A mask that is not 8-bit 'GRAY' paints nothing.
    CImageDrawing notGray, target;
    Make(notGray, 2, 2, 8);
    Make(target, 2, 2, 24);
    target.FillMasked(notGray, POINT{0, 0}, RGB(1, 2, 3));
    EXPECT_EQ((std::vector<BYTE>(6, 0)), RowBytes(target, 0, 6));
}

TEST(ImageDrawing, DrawTextPaintsBlackGlyphPixels)
{
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_NE(nullptr, font);
    auto count = [](const CImageDrawing& s, COLORREF colour) {
        int n = 0;
        for (int row = 0; row < s.Height(); ++row)
            for (int x = 0; x < s.Width(); ++x) {
                const BYTE* p = s.Row(row) + x * 4;
                n += RGB(p[2], p[1], p[0]) == colour;
            }
        return n;
    };
    const COLORREF text = RGB(255, 0, 0), outline = RGB(0, 0, 255);

    CImageDrawing measured;
    Make(measured, 60, 30, 32);
    RECT rect{};
    measured.DrawText(L"Hello", 4, 4, text, font, DT_SINGLELINE | DT_CALCRECT, &rect, CImageDrawing::kNoOutline);
    EXPECT_GT(rect.right - rect.left, 0);
    EXPECT_GT(rect.bottom - rect.top, 0);
    EXPECT_EQ(0, count(measured, text));

    CImageDrawing plain;
    Make(plain, 60, 30, 32);
    plain.DrawText(L"Hello", 4, 4, text, font, DT_SINGLELINE, nullptr, CImageDrawing::kNoOutline);
    const int textPixels = count(plain, text);
    EXPECT_GT(textPixels, 0);
    EXPECT_EQ(60 * 30, textPixels + count(plain, RGB(0, 0, 0)));

    CImageDrawing outlined;
    Make(outlined, 60, 30, 32);
    outlined.DrawText(L"Hello", 4, 4, text, font, DT_SINGLELINE, nullptr, outline);
    EXPECT_EQ(textPixels, count(outlined, text));
    EXPECT_GT(count(outlined, outline), 0);
}

TEST(ImageDrawing, CopyMaskedConvertsFormats)
{
    struct Case { int targetBits; DWORD targetFormat; int sourceBits; DWORD sourceFormat; std::vector<BYTE> from; std::vector<BYTE> expected; };
    const DWORD yuy2 = CImageDrawing::kFourccYuy2, uyvy = CImageDrawing::kFourccUyvy;
    const Case cases[] = {
        {32, BI_RGB, 24, BI_RGB, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 0, 4, 5, 6, 0}},
        {32, BI_RGB, 16, BI_RGB, {0x6E, 0xAE, 0x6E, 0xAE}, {0x70, 0xCC, 0xA8, 0, 0x70, 0xCC, 0xA8, 0}},
        {16, BI_RGB, 32, BI_RGB, {0x70, 0xCC, 0xA8, 9, 0x70, 0xCC, 0xA8, 9}, {0x6E, 0xAE, 0x6E, 0xAE}},
        {24, BI_RGB, 32, BI_BITFIELDS, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {32, BI_RGB, 32, BI_RGB, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {16, yuy2, 16, uyvy, {10, 20, 30, 40}, {20, 10, 40, 30}},
    };
    for (const Case& c : cases) {
        CImageDrawing target, source;
        Make(target, 2, 1, c.targetBits, c.targetFormat, 0xFF);
        Make(source, 2, 1, c.sourceBits, c.sourceFormat);
        std::memcpy(source.Row(0), c.from.data(), c.from.size());
        EXPECT_EQ(S_OK, target.CopyMasked(&source, 0, 0, nullptr));
        EXPECT_EQ(c.expected, RowBytes(target, 0, int(c.expected.size()))) << c.targetBits << " from " << c.sourceBits;
    }
}

TEST(ImageDrawing, CopyMaskedPlacesClipsAndMasks)
{
    CImageDrawing target, source, mask;
    Make(target, 3, 2, 8, CImageDrawing::kFourccGray);
    Make(source, 2, 2, 8, CImageDrawing::kFourccGray, 7);
    MakeMask(mask, {"#.", "##"});

    EXPECT_EQ(S_OK, target.CopyMasked(&source, 2, -1, &mask));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 7}), RowBytes(target, 0, 3));  // source row 1 column 0
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0}), RowBytes(target, 1, 3));

    CImageDrawing smallMask;
    MakeMask(smallMask, {"#"});
    EXPECT_EQ(S_OK, target.CopyMasked(&source, 0, 0, &smallMask));  // the mask limits the copy
    EXPECT_EQ((std::vector<BYTE>{7, 0, 7}), RowBytes(target, 0, 3));
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0}), RowBytes(target, 1, 3));

    EXPECT_EQ(S_FALSE, target.CopyMasked(&source, 3, 0, nullptr));
    EXPECT_EQ(S_FALSE, target.CopyMasked(&source, -2, 0, nullptr));
    EXPECT_EQ((std::vector<BYTE>{7, 0, 7}), RowBytes(target, 0, 3));

    CImageDrawing rgb, yuy2;
    Make(rgb, 2, 2, 32);
    Make(yuy2, 2, 2, 16, CImageDrawing::kFourccYuy2);
    EXPECT_EQ(E_POINTER, rgb.CopyMasked(nullptr, 0, 0, nullptr));
    EXPECT_EQ(E_INVALIDARG, rgb.CopyMasked(&yuy2, 0, 0, nullptr));
    EXPECT_EQ(E_INVALIDARG, target.CopyMasked(&source, 0, 0, &rgb));
    EXPECT_EQ(E_INVALIDARG, target.CopyMasked(&rgb, 0, 0, nullptr));
}

TEST(ImageDrawing, BlendScaled)
{
    auto pixel = [](const CImageDrawing& s, int x, int y) { return std::vector<BYTE>(s.Row(y) + x * 4, s.Row(y) + x * 4 + 4); };
    CImageDrawing source;
    Make(source, 2, 1, 32);
    const BYTE sourceBytes[8] = {200, 255, 0, 255, 10, 20, 30, 0};  // opaque, then fully transparent
    std::memcpy(source.Row(0), sourceBytes, 8);

    // Half opacity without per-pixel alpha: (source x 128 + target x 128) >> 8; scaled 2x1 onto 4x2.
    CImageDrawing half;
    Make(half, 4, 2, 32, BI_RGB, 100);
    EXPECT_EQ(S_OK, half.BlendScaled(&source, 0.5, false));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ((std::vector<BYTE>{150, 177, 50, 0}), pixel(half, 0, y));
        EXPECT_EQ((std::vector<BYTE>{150, 177, 50, 0}), pixel(half, 1, y));
        EXPECT_EQ((std::vector<BYTE>{55, 60, 65, 0}), pixel(half, 2, y));
        EXPECT_EQ((std::vector<BYTE>{55, 60, 65, 0}), pixel(half, 3, y));
    }

    // Opacity 1 with per-pixel alpha: alpha 255 copies the source, 0 keeps the target.
    CImageDrawing alpha;
    Make(alpha, 2, 1, 32, BI_RGB, 100);
    EXPECT_EQ(S_OK, alpha.BlendScaled(&source, 1.0, true));
    EXPECT_EQ((std::vector<BYTE>{200, 255, 0, 0, 100, 100, 100, 0}), RowBytes(alpha, 0, 8));

    // A 24-bit target is blended through a 32-bit copy.
    CImageDrawing rgb24;
    Make(rgb24, 2, 1, 24, BI_RGB, 100);
    EXPECT_EQ(S_OK, rgb24.BlendScaled(&source, 2.0, true));
    EXPECT_EQ((std::vector<BYTE>{200, 255, 0, 100, 100, 100}), RowBytes(rgb24, 0, 6));

    CImageDrawing untouched, rgbSource;
    Make(untouched, 2, 1, 32, BI_RGB, 100);
    Make(rgbSource, 2, 1, 24);
    EXPECT_EQ(S_OK, untouched.BlendScaled(&source, 0.0, false));
    EXPECT_EQ(std::vector<BYTE>(8, 100), RowBytes(untouched, 0, 8));
    EXPECT_EQ(E_INVALIDARG, untouched.BlendScaled(&rgbSource, 1.0, false));
    EXPECT_EQ(E_POINTER, untouched.BlendScaled(nullptr, 1.0, false));
}

TEST(ImageDrawing, BlendScaledMatchesTheFormulaOnEveryPixel)
{
    // Rows long enough for the four-pixel steps and a remainder, with every kind of alpha.
    constexpr int kWidth = 11;
    CImageDrawing source;
    Make(source, kWidth, 1, 32);
    for (int i = 0; i < kWidth * 4; ++i) source.Row(0)[i] = BYTE(i * 37 + 5);
    const BYTE alphas[kWidth] = {0, 255, 1, 254, 128, 127, 255, 0, 64, 200, 255};
    for (int x = 0; x < kWidth; ++x) source.Row(0)[x * 4 + 3] = alphas[x];

    struct Case { double opacity; bool perPixelAlpha; int targetWidth; };
    const Case cases[] = {{1.0, true, kWidth}, {0.7, true, kWidth}, {0.5, false, kWidth}, {1.0, false, kWidth},
                          {1.0, true, 17}, {0.3, false, 6}};
    for (const Case& c : cases) {
        CImageDrawing target;
        Make(target, c.targetWidth, 1, 32);
        for (int i = 0; i < c.targetWidth * 4; ++i) target.Row(0)[i] = BYTE(250 - i * 3);
        const std::vector<BYTE> before = RowBytes(target, 0, c.targetWidth * 4);
        ASSERT_EQ(S_OK, target.BlendScaled(&source, c.opacity, c.perPixelAlpha));
        for (int x = 0; x < c.targetWidth; ++x) {
            const BYTE* s = source.Row(0) + (x * kWidth / c.targetWidth) * 4;
            const int w = int((c.perPixelAlpha ? s[3] : 255) * c.opacity * 256.0 / 255.0);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ((s[channel] * w + before[size_t(x * 4 + channel)] * (256 - w)) >> 8,
                          target.Row(0)[x * 4 + channel])
                    << "opacity " << c.opacity << " pixel " << x << " channel " << channel;
            EXPECT_EQ(0, target.Row(0)[x * 4 + 3]);
        }
    }
}

TEST(ImageDrawing, BitmapFileRoundTrip)
{
    ScratchFolder folder;
    const CString path = folder.File(L"picture.bmp");
    CImageDrawing saved;
    Make(saved, 3, 2, 24);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 9; ++i) saved.Row(row)[i] = BYTE(row * 16 + i + 1);
    ASSERT_EQ(S_OK, saved.SaveBitmapFile(path));
    EXPECT_EQ(54u + 2 * 12, ReadFileBytes(path).size());

    CImageDrawing loaded;
    ASSERT_EQ(S_OK, loaded.LoadBitmapFile(path));
    EXPECT_EQ(3, loaded.Width());
    EXPECT_EQ(2, loaded.Height());
    EXPECT_EQ(24, loaded.Header().biBitCount);
    EXPECT_EQ(DWORD(BI_RGB), loaded.Header().biCompression);
    EXPECT_EQ(-12, loaded.Stride());
    for (int row = 0; row < 2; ++row) EXPECT_EQ(RowBytes(saved, row, 9), RowBytes(loaded, row, 9));

    EXPECT_EQ(E_POINTER, saved.SaveBitmapFile(nullptr));
    EXPECT_EQ(E_INVALIDARG, saved.SaveBitmapFile(folder.File(L"no-folder\\picture.bmp")));
    EXPECT_EQ(E_UNEXPECTED, CImageDrawing().SaveBitmapFile(path));
}

TEST(ImageDrawing, LoadBitmapFileRefusesWhatDoesNotFitTheFile)
{
    const std::string good = ReadFileBytes(L"data\\rgb2x2.bmp");  // 2x2, 24 bits, 54 + 16 bytes
    ASSERT_EQ(70u, good.size());
    auto with = [&](size_t offset, std::initializer_list<BYTE> bytes) {
        std::string changed = good;
        for (BYTE b : bytes) changed[offset++] = char(b);
        return changed;
    };
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"truncated pixels", good.substr(0, 69)},
        {"truncated header", good.substr(0, 30)},
        {"only the file header", good.substr(0, 14)},
        {"empty", ""},
        {"not BM", with(0, {'B', 'A'})},
        {"pixel offset past the end", with(10, {0x40, 0, 0, 0})},
        {"pixel offset far away", with(10, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"header size past the end", with(14, {0xFF, 0, 0, 0})},
        {"header smaller than an info header", with(14, {12, 0, 0, 0})},
        {"height larger than the pixels", with(22, {3, 0, 0, 0})},
        {"huge width", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"negative width", with(18, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"zero height", with(22, {0, 0, 0, 0})},
        {"wider than the pixels", with(18, {3, 0, 0, 0})},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const CString path = folder.File(L"broken.bmp");
        WriteFileBytes(path, c.bytes);
        CImageDrawing surface;
        Make(surface, 2, 2, 32);
        EXPECT_EQ(E_FAIL, surface.LoadBitmapFile(path)) << c.name;
        EXPECT_TRUE(surface.IsEmpty()) << c.name;
    }
    CImageDrawing surface;
    EXPECT_EQ(S_OK, surface.LoadBitmapFile(L"data\\rgb2x2.bmp"));
    EXPECT_EQ((std::vector<BYTE>{70, 80, 90, 100, 110, 120}), RowBytes(surface, 0, 6));
    EXPECT_EQ(E_FAIL, surface.LoadBitmapFile(L"data\\missing.bmp"));
    EXPECT_TRUE(surface.IsEmpty());
}

TEST(ImageDrawing, MakeCopyAndCreateDibKeepThePicture)
{
    BYTE pixels[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const BITMAPINFOHEADER header = Format(1, 2, 32);
    CImageDrawing surface;
    surface.Attach(&pixels[0][0], &header, 4);
    ASSERT_EQ(S_OK, surface.MakeCopy(true));
    pixels[0][0] = 99;  // no longer shared
    EXPECT_EQ(-4, surface.Stride());
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), RowBytes(surface, 0, 4));
    EXPECT_EQ((std::vector<BYTE>{5, 6, 7, 8}), RowBytes(surface, 1, 4));

    HBITMAP dib = nullptr;
    void* bits = nullptr;
    ASSERT_EQ(S_OK, surface.CreateDib(nullptr, &dib, &bits));
    const BYTE* dibBytes = static_cast<const BYTE*>(bits);
    EXPECT_EQ((std::vector<BYTE>{5, 6, 7, 8, 1, 2, 3, 4}), std::vector<BYTE>(dibBytes, dibBytes + 8));  // bottom-up
    DeleteObject(dib);
    EXPECT_EQ(E_UNEXPECTED, CImageDrawing().MakeCopy(false));
}
