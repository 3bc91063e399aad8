// The one GDI+ start of the process, shared by everything that decodes or draws
// pictures through it, and a scope owner for its bitmaps.
#pragma once

#include <windows.h>

#include <gdiplus.h>

// Starts GDI+ on first use (version 1, its own background thread, no debug
// callback); true while it runs. False once it was shut down for good, and
// when the start fails (a later call tries again). Any thread.
bool EnsureGdiplusStarted();
// Ends GDI+ at process shut-down; no later call starts it again.
void ShutdownGdiplusForGood();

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
