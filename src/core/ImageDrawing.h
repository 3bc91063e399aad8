// CImageDrawing: a small software drawing surface over a pixel buffer that a
// bitmap header describes. It draws lines, rectangles, filled polygons and
// text, copies and blends other surfaces into itself with format conversion,
// and reads and writes BMP files. Its pixels are its own or someone else's
// (a video frame, a decoded picture, a DIB section).
//
// Formats: RGB (BI_RGB, BI_BITFIELDS), YUY2, UYVY, NV12, 8-bit Bayer 'BA81'
// and the 8-bit 'GRAY' mask. Colours are COLORREF values (0x00BBGGRR).
// Rows are addressed in logical (top-down) order; a negative stride means the
// rows lie bottom-up in memory.
#pragma once

#include <windows.h>

#include <vector>

class CImageDrawing {
public:
    static constexpr DWORD kFourccNv12 = 0x3231564E;
    static constexpr DWORD kFourccYuy2 = 0x32595559;
    static constexpr DWORD kFourccUyvy = 0x59565955;
    static constexpr DWORD kFourccBayer = 0x31384142;  // 'BA81'
    static constexpr DWORD kFourccGray = 0x59415247;   // 'GRAY', one byte per pixel
    static constexpr COLORREF kNoOutline = 0xFFFFFFFF;

    CImageDrawing() = default;
    virtual ~CImageDrawing() = default;
    CImageDrawing(const CImageDrawing&) = delete;
    CImageDrawing& operator=(const CImageDrawing&) = delete;

    // A view of another surface's pixels, or of the rectangle of them given
    // (left and right of YUY2 and UYVY surfaces are rounded down to even, in
    // the caller's rectangle too). A rectangle outside the surface leaves this one empty.
    virtual void AttachSurface(const CImageDrawing& other, RECT* rect);
    // The given pixels (the first logical row), or a buffer of our own when
    // null. A stride of 0 is the default one (rows padded to 4 bytes, NV12
    // unpadded); one too small for a row leaves the surface empty.
    virtual void Attach(BYTE* pixels, const BITMAPINFOHEADER* header, int stride);
    virtual void Reset();
    virtual HRESULT LoadBitmapFile(const wchar_t* path);
    virtual HRESULT SaveBitmapFile(const wchar_t* path) const;
    // Moves the pixels into a buffer of our own with rows padded to 4 bytes.
    virtual HRESULT MakeCopy(bool bottomUp);
    // A new DIB section with a copy of the pixels; the caller deletes it.
    virtual HRESULT CreateDib(HDC dc, HBITMAP* bitmap, void** bits) const;
    // Bayer phase: bit 0, the top-left pixel is green; bit 1, red and blue are swapped.
    virtual void SetFlags(bool topLeftGreen, bool redBlueSwapped);
    virtual void GetFlags(bool* topLeftGreen, bool* redBlueSwapped) const;

    virtual void DrawLine(int x0, int y0, int x1, int y1, COLORREF colour, int width);
    virtual void DrawRectangle(int left, int top, int right, int bottom, COLORREF colour, int width);
    virtual void FillRectangle(int left, int top, int right, int bottom, COLORREF colour);
    virtual void FillPolygon(const POINT* points, int count, COLORREF colour);
    // Paints the colour wherever the 8-bit 'GRAY' mask placed at the position has a 0 byte.
    virtual void FillMasked(const CImageDrawing& mask, POINT position, COLORREF colour);
    // Draws a text (or a string resource of the program, by id) with its top
    // left at (x, y); an outline colour other than kNoOutline rings the glyphs.
    // With DT_CALCRECT in the format only the measured rectangle is returned.
    virtual void DrawText(const wchar_t* text, int x, int y, COLORREF colour, HFONT font, UINT format,
                          RECT* measured, COLORREF outline);
    // Copies the source into this surface at (x, y), converting the format,
    // where the mask (placed with the source) is nonzero. S_FALSE when nothing overlaps.
    virtual HRESULT CopyMasked(const CImageDrawing* source, int x, int y, const CImageDrawing* mask);
    // Blends a 32-bit source, scaled to this surface, over it.
    virtual HRESULT BlendScaled(const CImageDrawing* source, double opacity, bool perPixelAlpha);

    const BITMAPINFOHEADER& Header() const { return m_header; }
    BYTE* Pixels() const { return m_pixels; }
    int Stride() const { return m_stride; }
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    bool IsEmpty() const { return m_pixels == nullptr; }
    BYTE* Row(int row) const { return m_pixels + ptrdiff_t(row) * m_stride; }

private:
    struct Pen;
    Pen MakePen(COLORREF colour) const;
    void Plot(int x, int y, const Pen& pen);
    void FillSpan(int y, int from, int to, const Pen& pen);
    void ThinLine(long long x0, long long y0, long long x1, long long y1, const Pen& pen);
    void FillPolygonFixed(const long long* xs, const long long* ys, int count, const Pen& pen);
    void Blend32(const CImageDrawing& source, double opacity, bool perPixelAlpha);

    BITMAPINFOHEADER m_header{};
    BYTE* m_pixels = nullptr;
    int m_stride = 0;
    std::vector<BYTE> m_ownBuffer;
    unsigned m_flags = 0;
};
