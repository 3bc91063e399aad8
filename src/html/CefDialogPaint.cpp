// Off-screen frames shown in the dialog: pixels through a DIB (software path) or
// a shared texture drawn by the graphics device (accelerated path).
#include <cstring>

#include "html/CefDialog.h"
#include "platform/Handles.h"
#include "platform/HResult.h"
#include "platform/ScopedSelect.h"
#include "platform/WindowDc.h"

namespace {

bool IsLayered(HWND window)
{
    return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

} // namespace

void FlipRowsInto(BYTE* bottomUp, const BYTE* topFirst, size_t rowBytes, LONG rows)
{
    for (LONG row = 0; row < rows; ++row)
        memcpy(bottomUp + size_t(rows - 1 - row) * rowBytes, topFirst + size_t(row) * rowBytes, rowBytes);
}

void CCefDialog::UpdateLayered(HDC source, LONG width, LONG height)
{
    WindowDc screen(nullptr);
    SIZE size{width, height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, screen.Get(), nullptr, &size, source, &origin, 0, &blend, ULW_ALPHA);
}

HRESULT CCefDialog::OnPaint(const BYTE* pixels, LONG width, LONG height)
{
    if (width <= 0 || height <= 0 || !pixels) return 0;
    WindowDc screen(nullptr);
    UniqueCreatedDc memory(::CreateCompatibleDC(screen.Get()));
    if (!memory) return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(width) * 4 * DWORD(height);
    void* bits = nullptr;
    UniqueGdiObject bitmap(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return 0;
    FlipRowsInto(static_cast<BYTE*>(bits), pixels, size_t(width) * 4, height);
    ScopedSelect select(memory.Get(), bitmap.Get());
    if (IsLayered(m_hWnd)) {
        UpdateLayered(memory.Get(), width, height);
    } else {
        WindowDc window(m_hWnd);
        ::BitBlt(window.Get(), 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
    }
    return 0;
}

HRESULT CCefDialog::OpenAcceleratedTexture(IAcceleratedPaintDevice& graphics, HANDLE sharedTexture)
{
    if (sharedTexture != m_lastSharedTexture || !graphics.HasSharedTexture()) {
        m_lastSharedTexture = nullptr;
        graphics.ReleaseTextures();
        if (graphics.HasDevice()) {
            if (FAILED(graphics.OpenSharedTexture(sharedTexture))) {
                graphics.ResetDeviceState();
                if (graphics.HasFactory() && !graphics.IsFactoryCurrent()) graphics.ReleaseFactory();
            } else {
                m_lastSharedTexture = sharedTexture;
            }
        }
    }
    if (!graphics.HasFactory()) RETURN_IF_FAILED(graphics.CreateFactory());
    if (!graphics.HasDevice()) {
        // The first adapter that makes a device and opens the handle on it keeps it.
        HRESULT hr = E_FAIL;
        for (UINT adapter = 0;; ++adapter) {
            hr = graphics.CreateDevice(adapter);
            if (hr == DXGI_ERROR_NOT_FOUND) break;
            if (SUCCEEDED(hr)) {
                hr = graphics.OpenSharedTexture(sharedTexture);
                if (SUCCEEDED(hr)) break;
                graphics.ResetDeviceState();
            }
        }
        RETURN_IF_FAILED(hr);
        m_lastSharedTexture = sharedTexture;
    }
    return graphics.HasSharedTexture() ? S_OK : E_UNEXPECTED;
}

HRESULT CCefDialog::OnAcceleratedPaint(HANDLE sharedTexture, LONG width, LONG height)
{
    if (width < 1 || height < 1) return 0;
    if (!m_graphics) m_graphics = CreateD3D11PaintDevice();
    IAcceleratedPaintDevice& graphics = *m_graphics;
    RETURN_IF_FAILED(graphics.CompileShaders());
    RETURN_IF_FAILED(graphics.LoadModule());
    if (graphics.HasDevice() && graphics.IsDeviceRemoved()) {
        graphics.ResetDeviceState();
        m_lastSharedTexture = nullptr;
    }
    RETURN_IF_FAILED(OpenAcceleratedTexture(graphics, sharedTexture));
    UINT textureWidth = 0, textureHeight = 0;
    graphics.SharedTextureSize(textureWidth, textureHeight);
    const bool layered = IsLayered(m_hWnd);
    RETURN_IF_FAILED(layered ? graphics.EnsureLayeredTarget(textureWidth, textureHeight)
                             : graphics.EnsureSwapChain(m_hWnd, textureWidth, textureHeight));
    RETURN_IF_FAILED(graphics.EnsurePipeline());
    RETURN_IF_FAILED(graphics.Draw(layered, textureWidth, textureHeight));
    return layered ? graphics.ShowLayered(m_hWnd, width, height) : graphics.Present();
}
