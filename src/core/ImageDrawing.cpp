#include "core/ImageDrawing.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "core/YuvTables.h"
#include "platform/BitmapHeader.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "platform/ScopedSelect.h"
#include "platform/String.h"

// Types a Pen holds; in a named namespace because Pen, a member of CImageDrawing, holds them.
namespace image_drawing {

enum class Layout { Rgb, Bitfields, Nv12, Yuy2, Uyvy, Bayer, Gray, Other };

struct YCbCr {
    BYTE y, cb, cr;
};

} // namespace image_drawing

namespace {

using image_drawing::Layout;
using image_drawing::YCbCr;

Layout LayoutOf(const BITMAPINFOHEADER& header)
{
    switch (header.biCompression) {
    case BI_RGB: return Layout::Rgb;
    case BI_BITFIELDS: return Layout::Bitfields;
    case CImageDrawing::kFourccNv12: return Layout::Nv12;
    case CImageDrawing::kFourccYuy2: return Layout::Yuy2;
    case CImageDrawing::kFourccUyvy: return Layout::Uyvy;
    case CImageDrawing::kFourccBayer: return Layout::Bayer;
    case CImageDrawing::kFourccGray: return Layout::Gray;
    default: return Layout::Other;
    }
}

bool IsRgb(Layout layout) { return layout == Layout::Rgb || layout == Layout::Bitfields; }
bool IsPackedYuv(Layout layout) { return layout == Layout::Yuy2 || layout == Layout::Uyvy; }
long long RoundUp4(long long bytes) { return (bytes + 3) & ~3LL; }

// Bytes of one row of pixels, unpadded.
long long RowSize(const BITMAPINFOHEADER& header)
{
    if (LayoutOf(header) == Layout::Nv12) return (header.biWidth + 1LL) & ~1LL;
    return (static_cast<long long>(header.biWidth) * header.biBitCount + 7) / 8;
}

// The rows as stored in a BMP file or a DIB: padded to 4 bytes.
long long PaddedRowSize(const BITMAPINFOHEADER& header)
{
    return RoundUp4((static_cast<long long>(header.biWidth) * header.biBitCount + 7) / 8);
}

long long ImageSize(const BITMAPINFOHEADER& header, long long absStride)
{
    const long long height = header.biHeight;
    if (LayoutOf(header) == Layout::Nv12) return absStride * (height + (height + 1) / 2);
    return absStride * height;
}

// BT.601 studio range, each product truncated toward zero in single precision
// exactly as the program's YUV lookup tables hold them.
YCbCr YCbCrOf(COLORREF colour)
{
    const BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const auto& t = g_yuvTables;
    return {BYTE(t[kYFromR][r] + t[kYFromG][g] + t[kYFromB][b]),
            BYTE(t[kCbFromR][r] + t[kCbFromG][g] + t[kCbFromB][b]),
            BYTE(t[kCrFromR][r] + t[kCrFromG][g] + t[kCrFromB][b])};
}

WORD Rgb565(BYTE r, BYTE g, BYTE b) { return WORD(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

} // namespace

// A colour prepared for the surface's format.
struct CImageDrawing::Pen {
    Layout layout;
    int bytesPerPixel;
    BYTE b, g, r;
    WORD rgb565;
    BYTE bayer[4];      // by (row parity x 2 + column parity)
    BYTE macropixel[4]; // YUY2 or UYVY bytes of a pixel pair
    YCbCr yuv;
};

CImageDrawing::Pen CImageDrawing::MakePen(COLORREF colour) const
{
    Pen pen{};
    pen.layout = LayoutOf(m_header);
    pen.bytesPerPixel = m_header.biBitCount / 8;
    pen.r = GetRValue(colour);
    pen.g = GetGValue(colour);
    pen.b = GetBValue(colour);
    pen.rgb565 = Rgb565(pen.r, pen.g, pen.b);
    const BYTE patterns[4][4] = {
        {pen.b, pen.g, pen.g, pen.r}, // B G / G R
        {pen.g, pen.b, pen.r, pen.g}, // top-left green: G B / R G
        {pen.r, pen.g, pen.g, pen.b}, // swapped: R G / G B
        {pen.g, pen.r, pen.b, pen.g}, // both: G R / B G
    };
    std::memcpy(pen.bayer, patterns[m_flags & 3], 4);
    pen.yuv = YCbCrOf(colour);
    const YCbCr& c = pen.yuv;
    const BYTE yuy2[4] = {c.y, c.cb, c.y, c.cr};
    const BYTE uyvy[4] = {c.cb, c.y, c.cr, c.y};
    std::memcpy(pen.macropixel, pen.layout == Layout::Uyvy ? uyvy : yuy2, 4);
    return pen;
}

// ---------------------------------------------------------------------------
// Surface set-up

void CImageDrawing::Reset()
{
    m_header = BITMAPINFOHEADER{};
    m_pixels = nullptr;
    m_stride = 0;
    m_ownBuffer.clear();
    m_flags = 0;
}

void CImageDrawing::Attach(BYTE* pixels, const BITMAPINFOHEADER* header, int stride)
{
    Reset();
    if (!header) return;
    BITMAPINFOHEADER format = *header;
    format.biClrImportant = 0;
    const Layout layout = LayoutOf(format);
    if (layout == Layout::Nv12) format.biBitCount = 12;
    if (IsPackedYuv(layout)) format.biBitCount = 16;
    // Sizes that cannot describe a buffer leave the surface empty.
    if (format.biWidth <= 0 || format.biHeight <= 0 || format.biBitCount == 0) return;

    const long long rowSize = RowSize(format);
    const long long smallest = IsPackedYuv(layout) ? RoundUp4(rowSize) : rowSize;
    long long absStride = std::llabs(stride);
    if (stride == 0) {
        absStride = layout == Layout::Nv12 ? rowSize : RoundUp4(rowSize);
        stride = int(std::min<long long>(absStride, INT_MAX));
    }
    if (absStride < smallest) return;
    const long long imageSize = ImageSize(format, absStride);
    if (absStride > INT_MAX || imageSize > LONG_MAX) return;
    format.biSizeImage = DWORD(imageSize);

    if (pixels) {
        m_pixels = pixels;
    } else {
        try {
            m_ownBuffer.assign(size_t(imageSize), 0);
        } catch (const std::bad_alloc&) {
            return;
        }
        m_pixels = m_ownBuffer.data() + (stride < 0 ? absStride * (format.biHeight - 1) : 0);
    }
    m_header = format;
    m_stride = stride;
}

void CImageDrawing::AttachSurface(const CImageDrawing& other, RECT* rect)
{
    BITMAPINFOHEADER format = other.m_header;
    BYTE* pixels = other.m_pixels;
    const int stride = other.m_stride;
    unsigned flags = other.m_flags;
    if (&other != this) Reset();
    if (!pixels) {
        Reset();
        return;
    }
    if (rect) {
        if (IsPackedYuv(LayoutOf(format))) {
            rect->left &= ~1L;
            rect->right &= ~1L;
        }
        if (rect->left < 0 || rect->left >= rect->right || rect->right > format.biWidth || rect->top < 0 ||
            rect->top >= rect->bottom || rect->bottom > format.biHeight) {
            Reset();
            return;
        }
        pixels += ptrdiff_t(rect->top) * stride + (static_cast<long long>(rect->left) * format.biBitCount + 7) / 8;
        format.biWidth = rect->right - rect->left;
        format.biHeight = rect->bottom - rect->top;
        format.biSizeImage = DWORD(static_cast<long long>(std::abs(stride)) * format.biHeight);
        if (rect->left & 1) flags ^= 1;
        if (rect->top & 1) flags ^= 3;
    }
    m_header = format;
    m_pixels = pixels;
    m_stride = stride;
    m_flags = flags;
}

void CImageDrawing::SetFlags(bool topLeftGreen, bool redBlueSwapped)
{
    m_flags = (topLeftGreen ? 1u : 0u) | (redBlueSwapped ? 2u : 0u);
}

void CImageDrawing::GetFlags(bool* topLeftGreen, bool* redBlueSwapped) const
{
    if (topLeftGreen) *topLeftGreen = (m_flags & 1) != 0;
    if (redBlueSwapped) *redBlueSwapped = (m_flags & 2) != 0;
}

// ---------------------------------------------------------------------------
// BMP files and copies

HRESULT CImageDrawing::LoadBitmapFile(const wchar_t* path)
{
    Reset();
    RETURN_HR_IF_NULL(E_POINTER, path);
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    RETURN_HR_IF(E_FAIL, !file);
    LARGE_INTEGER fileSize{};
    RETURN_HR_IF(E_FAIL, !GetFileSizeEx(file.Get(), &fileSize) || fileSize.QuadPart > MAXDWORD);
    const DWORD size = DWORD(fileSize.QuadPart);

    std::vector<BYTE> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), size, &read, nullptr) || read != size) return E_FAIL;

    // Every offset and size the headers claim must lie inside the file.
    BITMAPFILEHEADER fileHeader{};
    if (size < sizeof(fileHeader) + sizeof(DWORD)) return E_FAIL;
    std::memcpy(&fileHeader, bytes.data(), sizeof(fileHeader));
    if (fileHeader.bfType != 0x4D42) return E_FAIL;
    BITMAPINFOHEADER header{};
    DWORD headerSize = 0;
    std::memcpy(&headerSize, bytes.data() + sizeof(fileHeader), sizeof(headerSize));
    if (headerSize < sizeof(header) || headerSize > size - sizeof(fileHeader)) return E_FAIL;
    std::memcpy(&header, bytes.data() + sizeof(fileHeader), sizeof(header));
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biBitCount == 0) return E_FAIL;

    const long long rowStride = PaddedRowSize(header);
    const long long pixelBytes = ImageSize(header, rowStride);
    if (rowStride > INT_MAX || fileHeader.bfOffBits > size || pixelBytes > size - fileHeader.bfOffBits)
        return E_FAIL;

    // Rows are stored bottom-up: the first logical row is the last one in the file.
    BYTE* firstRow = bytes.data() + fileHeader.bfOffBits + rowStride * (header.biHeight - 1);
    Attach(firstRow, &header, -int(rowStride));
    if (IsEmpty()) return E_FAIL;
    m_ownBuffer.swap(bytes);
    return S_OK;
}

HRESULT CImageDrawing::SaveBitmapFile(const wchar_t* path) const
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    RETURN_HR_IF(E_UNEXPECTED, IsEmpty());
    return ComBoundary([&]() -> HRESULT {
        const size_t rowBytes = size_t(PaddedRowSize(m_header));
        const size_t copied = std::min<size_t>(rowBytes, size_t(std::abs(m_stride)));
        const int height = m_header.biHeight;
        const size_t imageSize = rowBytes * size_t(height);
        constexpr DWORD kHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        RETURN_HR_IF(E_FAIL, imageSize > MAXDWORD - kHeadersSize);

        std::vector<BYTE> contents(kHeadersSize + imageSize, 0);
        BITMAPFILEHEADER fileHeader{};
        fileHeader.bfType = 0x4D42;
        fileHeader.bfSize = DWORD(imageSize + kHeadersSize);
        fileHeader.bfOffBits = kHeadersSize;
        BITMAPINFOHEADER header = m_header;
        header.biSize = sizeof(header);
        header.biSizeImage = DWORD(imageSize);
        std::memcpy(contents.data(), &fileHeader, sizeof(fileHeader));
        std::memcpy(contents.data() + sizeof(fileHeader), &header, sizeof(header));
        BYTE* row = contents.data() + kHeadersSize;
        for (int r = height - 1; r >= 0; --r, row += rowBytes) std::memcpy(row, Row(r), copied);

        UniqueHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        RETURN_HR_IF(E_INVALIDARG, !file);
        DWORD written = 0;
        const BOOL ok = WriteFile(file.Get(), contents.data(), DWORD(contents.size()), &written, nullptr);
        return ok && written == contents.size() ? S_OK : E_FAIL;
    });
}

HRESULT CImageDrawing::MakeCopy(bool bottomUp)
{
    RETURN_HR_IF(E_UNEXPECTED, IsEmpty());
    const size_t rowBytes = size_t(PaddedRowSize(m_header));
    const size_t copied = std::min<size_t>(rowBytes, size_t(std::abs(m_stride)));
    const int height = m_header.biHeight;
    RETURN_HR_IF(E_OUTOFMEMORY, rowBytes > INT_MAX);
    std::vector<BYTE> copy;
    try {
        copy.assign(rowBytes * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (int r = 0; r < height; ++r) {
        const size_t to = size_t(bottomUp ? height - 1 - r : r) * rowBytes;
        std::memcpy(copy.data() + to, Row(r), copied);
    }
    m_ownBuffer.swap(copy);
    m_pixels = m_ownBuffer.data() + (bottomUp ? rowBytes * size_t(height - 1) : 0);
    m_stride = bottomUp ? -int(rowBytes) : int(rowBytes);
    m_header.biSizeImage = DWORD(m_ownBuffer.size());
    return S_OK;
}

HRESULT CImageDrawing::CreateDib(HDC dc, HBITMAP* bitmap, void** bits) const
{
    RETURN_HR_IF(E_UNEXPECTED, IsEmpty());
    RETURN_HR_IF_NULL(E_POINTER, bitmap);
    *bitmap = nullptr;
    // Room for the colour masks or palette that GDI reads after the header.
    struct {
        BITMAPINFOHEADER header;
        DWORD colours[256];
    } info{};
    info.header = m_header;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    if (m_header.biCompression == BI_BITFIELDS) {
        const bool rgb565 = m_header.biBitCount == 16;
        info.colours[0] = rgb565 ? 0xF800 : 0xFF0000;
        info.colours[1] = rgb565 ? 0x07E0 : 0x00FF00;
        info.colours[2] = rgb565 ? 0x001F : 0x0000FF;
    }
    void* dibBits = nullptr;
    UniqueGdiObject dib(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &dibBits, nullptr, 0));
    RETURN_HR_IF(E_FAIL, !dib || !dibBits);
    const size_t rowBytes = size_t(PaddedRowSize(m_header));
    const size_t copied = std::min<size_t>(rowBytes, size_t(std::abs(m_stride)));
    const int height = m_header.biHeight;
    for (int r = 0; r < height; ++r)
        std::memcpy(static_cast<BYTE*>(dibBits) + size_t(height - 1 - r) * rowBytes, Row(r), copied);
    *bitmap = static_cast<HBITMAP>(dib.Release());
    if (bits) *bits = dibBits;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Shapes. Coordinates inside are 16.16 fixed point.

namespace {

constexpr long long kOne = 65536;
constexpr long long kHalf = 32768;

int PixelOf(long long fixed) { return int((fixed + kHalf) >> 16); }

} // namespace

// Shapes write three bytes B, G, R only where a pixel has room for them:
// 24- and 32-bit BI_RGB surfaces.
void CImageDrawing::Plot(int x, int y, const Pen& pen)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    BYTE* row = Row(y);
    switch (pen.layout) {
    case Layout::Rgb:
        if (pen.bytesPerPixel >= 3) {
            BYTE* pixel = row + ptrdiff_t(x) * pen.bytesPerPixel;
            pixel[0] = pen.b, pixel[1] = pen.g, pixel[2] = pen.r;
        }
        break;
    case Layout::Bayer: row[x] = pen.bayer[(y & 1) * 2 + (x & 1)]; break;
    case Layout::Yuy2:
    case Layout::Uyvy: std::memcpy(row + (x & ~1) * 2, pen.macropixel, 4); break;
    case Layout::Gray: row[x] = pen.r; break;
    default: break;
    }
}

void CImageDrawing::FillSpan(int y, int from, int to, const Pen& pen)
{
    BYTE* row = Row(y);
    switch (pen.layout) {
    case Layout::Rgb:
        if (pen.bytesPerPixel >= 3)
            for (int x = from; x <= to; ++x) {
                BYTE* pixel = row + ptrdiff_t(x) * pen.bytesPerPixel;
                pixel[0] = pen.b, pixel[1] = pen.g, pixel[2] = pen.r;
            }
        break;
    case Layout::Bayer:
        for (int x = from; x <= to; ++x) row[x] = pen.bayer[(y & 1) * 2 + (x & 1)];
        break;
    case Layout::Yuy2:
    case Layout::Uyvy:
        // Whole macropixels; the stride of these formats has room for the last pair.
        for (int x = from & ~1; x <= to; x += 2) std::memcpy(row + x * 2, pen.macropixel, 4);
        break;
    case Layout::Gray: std::memset(row + from, pen.r, size_t(to - from + 1)); break;
    default: break;
    }
}

void CImageDrawing::ThinLine(long long x0, long long y0, long long x1, long long y1, const Pen& pen)
{
    const long long dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        Plot(PixelOf(x0), PixelOf(y0), pen);
        return;
    }
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const long long major = alongX ? std::llabs(dx) : std::llabs(dy);
    const long long stepX = alongX ? (dx > 0 ? kOne : -kOne) : dx * kOne / major;
    const long long stepY = alongX ? dy * kOne / major : (dy > 0 ? kOne : -kOne);
    const long long count = (major >> 16) + 1;
    long long x = x0, y = y0;
    for (long long i = 0; i < count; ++i, x += stepX, y += stepY) Plot(PixelOf(x), PixelOf(y), pen);
}

void CImageDrawing::FillPolygonFixed(const long long* xs, const long long* ys, int count, const Pen& pen)
{
    if (count < 3) return;
    ThinLine(xs[count - 1], ys[count - 1], xs[0], ys[0], pen);
    for (int i = 0; i + 1 < count; ++i) ThinLine(xs[i], ys[i], xs[i + 1], ys[i + 1], pen);

    int top = 0;
    long long minY = ys[0], maxY = ys[0];
    for (int i = 1; i < count; ++i) {
        if (ys[i] < minY) minY = ys[i], top = i;
        maxY = std::max(maxY, ys[i]);
    }

    // Two chains of edges walk down from the topmost point, one backwards
    // through the points and one forwards.
    struct Chain {
        int direction;
        int from;
        int moves = 0;
        bool onEdge = false;
        long long x = 0, step = 0;
    };
    Chain chains[2] = {{-1, top}, {+1, top}};
    auto next = [count](int index, int direction) { return (index + direction + count) % count; };
    auto covers = [&](int a, int b, long long yc) {
        return ys[a] != ys[b] && yc >= std::min(ys[a], ys[b]) && yc <= std::max(ys[a], ys[b]);
    };
    auto advance = [&](Chain& chain, long long yc) {
        if (chain.onEdge && covers(chain.from, next(chain.from, chain.direction), yc)) {
            chain.x += chain.step;
            return true;
        }
        if (chain.onEdge) chain.from = next(chain.from, chain.direction), ++chain.moves;
        for (; chain.moves < count; chain.from = next(chain.from, chain.direction), ++chain.moves) {
            const int a = chain.from, b = next(a, chain.direction);
            if (!covers(a, b, yc)) continue;
            const long long dx = xs[b] - xs[a], dy = ys[b] - ys[a];
            chain.x = xs[a] + dx * (yc - ys[a]) / dy;
            chain.step = dx * kOne / std::llabs(dy);
            chain.onEdge = true;
            return true;
        }
        chain.onEdge = false;
        return false;
    };

    const int firstRow = std::max(0, int(minY >> 16) - 1);
    const int lastRow = std::min(Height() - 1, int(maxY >> 16) + 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        const long long yc = row * kOne + kHalf;
        if (yc <= minY || yc >= maxY) continue;
        if (!advance(chains[0], yc) || !advance(chains[1], yc)) break;
        const int from = std::max(0, PixelOf(std::min(chains[0].x, chains[1].x)));
        const int to = std::min(Width() - 1, PixelOf(std::max(chains[0].x, chains[1].x)));
        if (from <= to) FillSpan(row, from, to, pen);
    }
}

void CImageDrawing::DrawLine(int x0, int y0, int x1, int y1, COLORREF colour, int width)
{
    if (IsEmpty()) return;
    const Pen pen = MakePen(colour);
    const long long fx0 = x0 * kOne, fy0 = y0 * kOne, fx1 = x1 * kOne, fy1 = y1 * kOne;
    if (width <= 1) {
        ThinLine(fx0, fy0, fx1, fy1, pen);
        return;
    }
    // A wide line is the quadrilateral around it, half the width on either side.
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    long long u = 0, v = 0;
    if (dx * dx + dy * dy > DBL_EPSILON) {
        const double scale = width * 32768.0 / length;
        u = (long long)(dy * scale + 0.5);
        v = (long long)(-dx * scale + 0.5);
    }
    const long long xs[4] = {fx0 + u, fx0 - u, fx1 - u, fx1 + u};
    const long long ys[4] = {fy0 + v, fy0 - v, fy1 - v, fy1 + v};
    FillPolygonFixed(xs, ys, 4, pen);
}

void CImageDrawing::DrawRectangle(int left, int top, int right, int bottom, COLORREF colour, int width)
{
    DrawLine(left, top, right, top, colour, width);
    DrawLine(left, top, left, bottom, colour, width);
    DrawLine(right, top, right, bottom, colour, width);
    DrawLine(left, bottom, right, bottom, colour, width);
}

void CImageDrawing::FillRectangle(int left, int top, int right, int bottom, COLORREF colour)
{
    const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    FillPolygon(corners, 4, colour);
}

void CImageDrawing::FillPolygon(const POINT* points, int count, COLORREF colour)
{
    if (IsEmpty() || !points || count < 3) return;
    std::vector<long long> xs, ys;
    for (int i = 0; i < count; ++i) xs.push_back(points[i].x * kOne), ys.push_back(points[i].y * kOne);
    FillPolygonFixed(xs.data(), ys.data(), count, MakePen(colour));
}

void CImageDrawing::FillMasked(const CImageDrawing& mask, POINT position, COLORREF colour)
{
    if (IsEmpty() || mask.IsEmpty()) return;
    if (LayoutOf(mask.m_header) != Layout::Gray || mask.m_header.biBitCount != 8) return;
    const Pen pen = MakePen(colour);
    const int bits = m_header.biBitCount;
    const bool rgb = IsRgb(pen.layout);
    const long long left = std::max<long long>(0, position.x);
    const long long right = std::min<long long>(Width(), static_cast<long long>(position.x) + mask.Width());
    const long long top = std::max<long long>(0, position.y);
    const long long bottom = std::min<long long>(Height(), static_cast<long long>(position.y) + mask.Height());
    for (long long y = top; y < bottom; ++y) {
        const BYTE* maskRow = mask.Row(int(y - position.y));
        BYTE* row = Row(int(y));
        for (long long x = left; x < right; ++x) {
            if (maskRow[x - position.x] != 0) continue;
            if (rgb && (bits == 24 || bits == 32)) {
                BYTE* pixel = row + x * (bits / 8);
                pixel[0] = pen.b, pixel[1] = pen.g, pixel[2] = pen.r;
            } else if (rgb && bits == 16) {
                std::memcpy(row + x * 2, &pen.rgb565, 2);
            } else if (pen.layout == Layout::Bayer) {
                row[x] = pen.bayer[(y & 1) * 2 + (x & 1)];
            } else if (IsPackedYuv(pen.layout)) {
                // The half of the macropixel that belongs to this pixel: its luma and one chroma byte.
                const BYTE chroma = (x & 1) ? pen.yuv.cr : pen.yuv.cb;
                BYTE* half = row + x * 2;
                half[0] = pen.layout == Layout::Yuy2 ? pen.yuv.y : chroma;
                half[1] = pen.layout == Layout::Yuy2 ? chroma : pen.yuv.y;
            } else if (pen.layout == Layout::Gray) {
                row[x] = pen.r;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Text

void CImageDrawing::DrawText(const wchar_t* text, int x, int y, COLORREF colour, HFONT font, UINT format,
                             RECT* measured, COLORREF outline)
{
    if (!text || !font) return;
    CString resourceText;
    if (IS_INTRESOURCE(text)) {
        const wchar_t* loaded = nullptr;
        const int length = LoadStringW(GetModuleHandleW(nullptr), UINT(reinterpret_cast<ULONG_PTR>(text)),
                                       reinterpret_cast<wchar_t*>(&loaded), 0);
        if (length <= 0 || !loaded) return;
        resourceText = CString(loaded, length);
        text = resourceText;
    }
    if (!*text) return;

    UniqueCreatedDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return;
    ScopedSelect fontSelected(dc.Get(), font);
    RECT size{};
    const int measuredHeight = DrawTextExW(dc.Get(), const_cast<wchar_t*>(text), -1, &size, format | DT_CALCRECT, nullptr);
    if (!measuredHeight || (format & DT_CALCRECT)) {
        if ((format & DT_CALCRECT) && measured) *measured = size;
        return;
    }
    const int width = size.right - size.left, height = size.bottom - size.top;
    if (width <= 0 || height <= 0) return;

    // The text in black on white in an 8-bit grey DIB, which then serves as the mask.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD palette[256];
    } info{};
    info.header = MakeBitmapHeader(width, -height, 8);  // top-down
    info.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) info.palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    UniqueGdiObject dib(CreateDIBSection(dc.Get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return;
    const int stride = int(RoundUp4(width));
    std::memset(bits, 128, size_t(stride) * size_t(height));
    {
        ScopedSelect dibSelected(dc.Get(), dib.Get());
        if (!dibSelected.Selected()) return;
        RECT area{0, 0, width, height};
        DrawTextExW(dc.Get(), const_cast<wchar_t*>(text), -1, &area, format, nullptr);
        GdiFlush();
    }

    const BITMAPINFOHEADER maskFormat = MakeBitmapHeader(width, height, 8, kFourccGray);
    CImageDrawing mask;
    mask.Attach(static_cast<BYTE*>(bits), &maskFormat, stride);
    if (outline != kNoOutline) {
        for (const POINT at : {POINT{x + 1, y}, POINT{x - 1, y}, POINT{x, y + 1}, POINT{x, y - 1}})
            FillMasked(mask, at, outline);
    }
    FillMasked(mask, POINT{x, y}, colour);
}

// ---------------------------------------------------------------------------
// Copy with conversion and blending

namespace {

bool IsCopyDepth(int bits) { return bits == 16 || bits == 24 || bits == 32; }

// One pixel from 'from' (fromBits) into 'to' (toBits); RGB formats and the 8-bit ones.
void ConvertPixel(BYTE* to, int toBits, const BYTE* from, int fromBits)
{
    BYTE b, g, r;
    if (fromBits == 16) {
        const WORD value = WORD(from[0] | (from[1] << 8));
        b = BYTE(from[0] << 3);
        g = BYTE((value >> 3) & 0xFC);
        r = BYTE(from[1] & 0xF8);
    } else {
        b = from[0], g = from[1], r = from[2];
    }
    switch (toBits) {
    case 32:
        if (fromBits == 32) std::memcpy(to, from, 4);
        else to[0] = b, to[1] = g, to[2] = r, to[3] = 0;
        break;
    case 24: to[0] = b, to[1] = g, to[2] = r; break;
    case 16:
        if (fromBits == 16) {
            to[0] = from[0], to[1] = from[1];
        } else {
            const WORD value = Rgb565(r, g, b);
            std::memcpy(to, &value, 2);
        }
        break;
    default: break;
    }
}

} // namespace

HRESULT CImageDrawing::CopyMasked(const CImageDrawing* source, int x, int y, const CImageDrawing* mask)
{
    RETURN_HR_IF_NULL(E_POINTER, source);
    const Layout target = LayoutOf(m_header), from = LayoutOf(source->m_header);
    const int targetBits = m_header.biBitCount, sourceBits = source->m_header.biBitCount;
    bool supported;
    if (IsRgb(target) || target == Layout::Gray) {
        const bool same = m_header.biCompression == source->m_header.biCompression && targetBits == sourceBits &&
                          (targetBits == 8 || IsCopyDepth(targetBits));
        supported = same || (IsRgb(target) && IsRgb(from) && IsCopyDepth(targetBits) && IsCopyDepth(sourceBits));
    } else if (IsPackedYuv(target)) {
        supported = IsPackedYuv(from);
        x &= ~1;
    } else {
        supported = false;
    }
    RETURN_HR_IF(E_INVALIDARG, !supported);
    RETURN_HR_IF(E_INVALIDARG, mask && (LayoutOf(mask->m_header) != Layout::Gray || mask->m_header.biBitCount != 8));
    if (IsEmpty() || source->IsEmpty() || (mask && mask->IsEmpty())) return S_FALSE;

    // The overlap, in this surface's coordinates; a mask smaller than the source limits it too.
    long long right = std::min<long long>(Width(), static_cast<long long>(x) + source->Width());
    long long bottom = std::min<long long>(Height(), static_cast<long long>(y) + source->Height());
    if (mask) {
        right = std::min<long long>(right, static_cast<long long>(x) + mask->Width());
        bottom = std::min<long long>(bottom, static_cast<long long>(y) + mask->Height());
    }
    const long long left = std::max(0, x), top = std::max(0, y);
    if (left >= right || top >= bottom) return S_FALSE;

    RECT targetArea{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    RECT sourceArea{LONG(left - x), LONG(top - y), LONG(right - x), LONG(bottom - y)};
    RECT maskArea = sourceArea;
    CImageDrawing targetView, sourceView, maskView;
    targetView.AttachSurface(*this, &targetArea);
    sourceView.AttachSurface(*source, &sourceArea);
    if (mask) maskView.AttachSurface(*mask, &maskArea);
    if (targetView.IsEmpty() || sourceView.IsEmpty() || (mask && maskView.IsEmpty())) return S_FALSE;

    const int width = std::min(targetView.Width(), sourceView.Width());
    const int height = std::min(targetView.Height(), sourceView.Height());
    const bool yuv = IsPackedYuv(target);
    // Packed YUV: where the luma and the chroma byte of a pixel sit in its two bytes.
    const int targetLuma = target == Layout::Yuy2 ? 0 : 1, sourceLuma = from == Layout::Yuy2 ? 0 : 1;
    const int targetStep = targetBits / 8, sourceStep = sourceBits / 8;
    for (int row = 0; row < height; ++row) {
        BYTE* to = targetView.Row(row);
        const BYTE* fromRow = sourceView.Row(row);
        const BYTE* maskRow = mask ? maskView.Row(row) : nullptr;
        for (int column = 0; column < width; ++column) {
            if (maskRow && !maskRow[column]) continue;
            BYTE* toPixel = to + ptrdiff_t(column) * targetStep;
            const BYTE* fromPixel = fromRow + ptrdiff_t(column) * sourceStep;
            if (yuv) {
                toPixel[targetLuma] = fromPixel[sourceLuma];
                toPixel[1 - targetLuma] = fromPixel[1 - sourceLuma];
            } else if (targetBits == 8) {
                *toPixel = *fromPixel;
            } else {
                ConvertPixel(toPixel, targetBits, fromPixel, sourceBits);
            }
        }
    }
    return S_OK;
}

HRESULT CImageDrawing::BlendScaled(const CImageDrawing* source, double opacity, bool perPixelAlpha)
{
    RETURN_HR_IF_NULL(E_POINTER, source);
    RETURN_HR_IF(E_INVALIDARG, !IsRgb(LayoutOf(m_header)) || !IsCopyDepth(m_header.biBitCount));
    RETURN_HR_IF(E_INVALIDARG, source->m_header.biCompression != BI_RGB || source->m_header.biBitCount != 32);
    if (!(opacity > 0) || IsEmpty() || source->IsEmpty()) return S_OK;
    opacity = std::min(opacity, 1.0);
    if (m_header.biBitCount == 32) {
        Blend32(*source, opacity, perPixelAlpha);
        return S_OK;
    }
    // 16 and 24 bits: blend in a 32-bit copy and convert back.
    BITMAPINFOHEADER wide = m_header;
    wide.biBitCount = 32;
    wide.biCompression = BI_RGB;
    CImageDrawing copy;
    copy.Attach(nullptr, &wide, 0);
    RETURN_HR_IF(E_OUTOFMEMORY, copy.IsEmpty());
    RETURN_IF_FAILED(copy.CopyMasked(this, 0, 0, nullptr));
    copy.Blend32(*source, opacity, perPixelAlpha);
    RETURN_IF_FAILED(CopyMasked(&copy, 0, 0, nullptr));
    return S_OK;
}

namespace {

// One row of the blend. 'columns' maps target columns to source byte offsets;
// null when the source row has the target's width.
template <bool kPerPixelAlpha, bool kCopy>
void BlendRow(BYTE* to, const BYTE* from, const int* columns, int width, const int* weights)
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Four pixels at a time, blue and red in the 16-bit lanes of one vector,
    // green and alpha in another. Every sum source x w + target x (256 - w)
    // stays below 65536, so the lanes give exactly the scalar result.
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    const __m128i greenByte = _mm_set1_epi32(0x0000FF00);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i constant = _mm_set1_epi16(short(weights[255]));
    const bool fullOpacity = weights[254] == 254 && weights[255] == 256;
    for (; i + 4 <= width; i += 4) {
        const __m128i s = columns ? _mm_setr_epi32(*reinterpret_cast<const int*>(from + columns[i]),
                                                   *reinterpret_cast<const int*>(from + columns[i + 1]),
                                                   *reinterpret_cast<const int*>(from + columns[i + 2]),
                                                   *reinterpret_cast<const int*>(from + columns[i + 3]))
                                  : _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
        __m128i result;
        if constexpr (!kCopy) {
            __m128i w = constant;  // each pixel's weight in both of its 16-bit lanes
            if constexpr (kPerPixelAlpha) {
                if (fullOpacity) {
                    // At full opacity w[a] is a, and 256 for 255: a + (a + 1) / 256.
                    const __m128i a = _mm_srli_epi32(s, 24);
                    const __m128i wa = _mm_add_epi32(a, _mm_srli_epi32(_mm_add_epi32(a, _mm_set1_epi32(1)), 8));
                    w = _mm_or_si128(wa, _mm_slli_epi32(wa, 16));
                } else {
                    auto weightOf = [&](int k) {
                        const BYTE alpha = columns ? from[columns[i + k] + 3] : from[(i + k) * 4 + 3];
                        return weights[alpha] * 0x10001;
                    };
                    w = _mm_setr_epi32(weightOf(0), weightOf(1), weightOf(2), weightOf(3));
                }
            }
            const __m128i keep = _mm_sub_epi16(full, w);
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i * 4));
            const __m128i blueRed = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, lowBytes), w),
                              _mm_mullo_epi16(_mm_and_si128(t, lowBytes), keep)), 8);
            const __m128i greenAlpha = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), w),
                                                     _mm_mullo_epi16(_mm_srli_epi16(t, 8), keep));
            // Green from the high byte of its lane; the fourth byte is written as 0.
            result = _mm_or_si128(blueRed, _mm_and_si128(greenAlpha, greenByte));
        } else {
            result = _mm_and_si128(s, colourBytes);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), result);
    }
#endif
    const int constantWeight = weights[255];
    for (; i < width; ++i) {
        const BYTE* s = columns ? from + columns[i] : from + i * 4;
        BYTE* t = to + i * 4;
        if constexpr (kCopy) {
            t[0] = s[0], t[1] = s[1], t[2] = s[2];
        } else {
            const int w = kPerPixelAlpha ? weights[s[3]] : constantWeight;
            const int keep = 256 - w;
            t[0] = BYTE((s[0] * w + t[0] * keep) >> 8);
            t[1] = BYTE((s[1] * w + t[1] * keep) >> 8);
            t[2] = BYTE((s[2] * w + t[2] * keep) >> 8);
        }
        t[3] = 0;
    }
}

} // namespace

void CImageDrawing::Blend32(const CImageDrawing& source, double opacity, bool perPixelAlpha)
{
    const int width = Width(), height = Height();
    const long long sourceWidth = source.Width(), sourceHeight = source.Height();
    int weights[256];
    for (int k = 0; k < 256; ++k) weights[k] = int(k * opacity * 256.0 / 255.0);

    // Nearest neighbour: target column i reads source column i x source width / width.
    std::vector<int> columns;
    if (sourceWidth != width) {
        columns.resize(size_t(width));
        for (int i = 0; i < width; ++i) columns[size_t(i)] = int(i * sourceWidth / width) * 4;
    }
    const int* columnMap = columns.empty() ? nullptr : columns.data();
    auto blendRow = perPixelAlpha ? BlendRow<true, false> : opacity == 1.0 ? BlendRow<false, true> : BlendRow<false, false>;
    for (int row = 0; row < height; ++row)
        blendRow(Row(row), source.Row(int(row * sourceHeight / height)), columnMap, width, weights);
}
