// GDI+ for the picture code: the process's one start of it, and a scope owner
// for its bitmaps.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include "core/GdiplusStartup.h"

// Disposes a GDI+ bitmap at the end of a scope.
class GdiplusBitmap {
public:
    GdiplusBitmap() = default;
    GdiplusBitmap(const GdiplusBitmap&) = delete;
    GdiplusBitmap& operator=(const GdiplusBitmap&) = delete;
    ~GdiplusBitmap()
    {
        if (m_bitmap) Gdiplus::DllExports::GdipDisposeImage(m_bitmap);
    }
    Gdiplus::GpBitmap** Put() { return &m_bitmap; }
    Gdiplus::GpBitmap* Get() const { return m_bitmap; }

private:
    Gdiplus::GpBitmap* m_bitmap = nullptr;
};
