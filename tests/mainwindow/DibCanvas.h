// A 32-bit top-down DIB selected into a memory DC, for reading back what a control draws.
#pragma once

#include <windows.h>

#include "platform/Handles.h"

class DibCanvas {
public:
    DibCanvas(int width, int height, COLORREF background) : m_width(width), m_dc(::CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap.Reset(::CreateDIBSection(m_dc.Get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits),
                                          nullptr, 0));
        m_previous = ::SelectObject(m_dc.Get(), m_bitmap.Get());
        const UniqueGdiObject brush(::CreateSolidBrush(background));
        const RECT all{0, 0, width, height};
        ::FillRect(m_dc.Get(), &all, static_cast<HBRUSH>(brush.Get()));
    }
    ~DibCanvas() { ::SelectObject(m_dc.Get(), m_previous); }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC Dc() const { return m_dc.Get(); }
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        const DWORD pixel = m_bits[y * m_width + x];
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

private:
    int m_width;
    UniqueCreatedDc m_dc;
    UniqueGdiObject m_bitmap;
    HGDIOBJ m_previous = nullptr;
    DWORD* m_bits = nullptr;
};
