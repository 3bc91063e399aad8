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

// GDI+ for one piece of work, started and shut down around it: for modules
// that cannot end the process-wide start (plug-ins are unloaded meanwhile).
class GdiplusSession {
public:
    GdiplusSession()
    {
        const Gdiplus::GdiplusStartupInput input;
        m_started = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (m_started) Gdiplus::GdiplusShutdown(m_token);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    explicit operator bool() const { return m_started; }

private:
    ULONG_PTR m_token = 0;
    bool m_started = false;
};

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
