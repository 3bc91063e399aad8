// The HTML dialog's picture operations: the last frame encoded for the page, the
// borders of uniform colour in it, and screen pixels for the eyedropper.
#include <algorithm>
#include <cstring>

#include "core/FrameImageEncoder.h"
#include "html/ControlHtmlDlg.h"
#include "platform/HResult.h"
#include "platform/WindowDc.h"

namespace {

// How long one screen capture serves pixel reads.
constexpr uint64_t kCaptureReuseMs = 1000;

// The running range of blue, green and red over the pixels a search has scanned.
class ColourRange {
public:
    explicit ColourRange(const BYTE* first)
    {
        for (int c = 0; c < 3; ++c) m_min[c] = m_max[c] = first[c];
    }
    void Add(const BYTE* pixel)
    {
        for (int c = 0; c < 3; ++c) {
            m_min[c] = std::min(m_min[c], pixel[c]);
            m_max[c] = std::max(m_max[c], pixel[c]);
        }
    }
    bool Within(int threshold) const
    {
        for (int c = 0; c < 3; ++c)
            if (m_max[c] - m_min[c] > threshold) return false;
        return true;
    }

private:
    BYTE m_min[3], m_max[3];
};

// One border search: whether it walks columns or rows, from which end, and the
// corner pixel its range starts from.
struct CropSearch {
    bool columns;
    bool fromEnd;
    bool cornerRight, cornerBottom;
};
constexpr CropSearch kCropSearches[] = {
    {true, false, false, false},  // left
    {true, true, true, false},    // right
    {false, false, false, false}, // top
    {false, true, false, true},   // bottom
};

class FrameView {
public:
    FrameView(const BYTE* bits, LONG width, LONG height, size_t stride, size_t pixelBytes)
        : m_bits(bits), m_width(width), m_height(height), m_stride(stride), m_pixelBytes(pixelBytes)
    {
    }
    // Image coordinates: x from the left, y from the top of the bottom-up rows.
    const BYTE* At(LONG x, LONG y) const
    {
        return m_bits + size_t(m_height - 1 - y) * m_stride + size_t(x) * m_pixelBytes;
    }
    // Adds every pixel of one column or one full row.
    void AddLine(ColourRange& range, bool column, LONG index) const
    {
        if (column) {
            for (LONG y = 0; y < m_height; ++y) range.Add(At(index, y));
        } else {
            const BYTE* pixel = At(0, index);
            for (LONG x = 0; x < m_width; ++x, pixel += m_pixelBytes) range.Add(pixel);
        }
    }
    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }

private:
    const BYTE* m_bits;
    LONG m_width, m_height;
    size_t m_stride, m_pixelBytes;
};

// Moves one edge of 'rect' over the lines within the threshold.
void RunCropSearch(const FrameView& frame, const CropSearch& search, int threshold, RECT& rect)
{
    ColourRange range(frame.At(search.cornerRight ? frame.Width() - 1 : 0, search.cornerBottom ? frame.Height() - 1 : 0));
    LONG& low = search.columns ? rect.left : rect.top;
    LONG& high = search.columns ? rect.right : rect.bottom;
    while (high > low) {
        frame.AddLine(range, search.columns, search.fromEnd ? high - 1 : low);
        if (!range.Within(threshold)) return;
        if (search.fromEnd)
            --high;
        else
            ++low;
    }
}

} // namespace

HRESULT CControlHtmlDlg::EncodeFrame(CString& out, const BITMAPINFOHEADER* frame, const wchar_t* format, int quality)
{
    RETURN_HR_IF_NULL(E_POINTER, frame);
    const size_t bytes = size_t(frame->biSize) + DibPixelBytes(*frame);
    const auto* first = reinterpret_cast<const BYTE*>(frame);
    m_lastFrame.assign(first, first + bytes);
    return EncodeFrameAsImage(out, frame, format, quality);
}

HRESULT CControlHtmlDlg::GetAutoCrop(RECT& crop, int threshold)
{
    RETURN_HR_IF(E_FAIL, m_lastFrame.size() < sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    memcpy(&header, m_lastFrame.data(), sizeof(header));
    // Three colour bytes a pixel are read: smaller pixels or an empty side cannot be searched.
    RETURN_HR_IF(E_FAIL, header.biBitCount < 24 || header.biWidth < 1 || header.biHeight < 1);
    const size_t stride = ((size_t(header.biWidth) * header.biBitCount + 7) / 8 + 3) & ~size_t(3);
    const size_t computed = stride * size_t(header.biHeight);
    RETURN_HR_IF(E_FAIL, m_lastFrame.size() < size_t(header.biSize) + header.biSizeImage ||
                             m_lastFrame.size() < size_t(header.biSize) + computed);

    const FrameView frame(m_lastFrame.data() + header.biSize, header.biWidth, header.biHeight, stride,
                          header.biBitCount / 8);
    RECT rect{0, 0, header.biWidth, header.biHeight};
    for (const CropSearch& search : kCropSearches) RunCropSearch(frame, search, threshold, rect);
    crop = rect;
    return S_OK;
}

HRESULT CControlHtmlDlg::CaptureScreenRect(const RECT& rect)
{
    m_captureBitmap.Reset();
    m_captureBits = nullptr;
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    RETURN_HR_IF(E_INVALIDARG, width <= 0 || height <= 0);

    const WindowDc screen(nullptr);
    RETURN_HR_IF_NULL(E_FAIL, screen.Get());
    UniqueCreatedDc memory(::CreateCompatibleDC(screen.Get()));
    RETURN_HR_IF(E_FAIL, !memory);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject bitmap(::CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    RETURN_HR_IF(E_FAIL, !bitmap || !bits);
    const HGDIOBJ previous = ::SelectObject(memory.Get(), bitmap.Get());
    const BOOL copied = ::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top,
                                 SRCCOPY | CAPTUREBLT);
    ::SelectObject(memory.Get(), previous);
    RETURN_HR_IF(E_FAIL, !copied);
    m_captureBitmap = std::move(bitmap);
    m_captureBits = static_cast<const BYTE*>(bits);
    m_captureRect = rect;
    m_captureTime = m_clock.Now();
    return S_OK;
}

HRESULT CControlHtmlDlg::GetScreenPixel(POINT point, COLORREF& colour, bool fresh)
{
    const bool reuse = !fresh && m_captureBits && m_clock.Now() - m_captureTime <= kCaptureReuseMs &&
                       ::PtInRect(&m_captureRect, point);
    if (fresh) {
        RETURN_IF_FAILED(CaptureScreenRect(RECT{point.x, point.y, point.x + 1, point.y + 1}));
    } else if (!reuse) {
        const HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
        RETURN_HR_IF_NULL(E_FAIL, monitor);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        RETURN_HR_IF(E_FAIL, !::GetMonitorInfoW(monitor, &info) || !::PtInRect(&info.rcMonitor, point));
        RETURN_HR_IF(E_FAIL, FAILED(CaptureScreenRect(info.rcMonitor)) || !::PtInRect(&m_captureRect, point));
    }
    const LONG width = m_captureRect.right - m_captureRect.left;
    const LONG row = m_captureRect.bottom - point.y - 1;
    const BYTE* pixel = m_captureBits + (size_t(row) * width + (point.x - m_captureRect.left)) * 4;
    colour = RGB(pixel[2], pixel[1], pixel[0]);
    return S_OK;
}
