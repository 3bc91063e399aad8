// The graphics calls of the accelerated paint path: a shared texture that the
// browser renders into is drawn with one quad into a layered target texture (or
// a swap chain) of the dialog. The order of the calls and the decisions are the
// dialog's (CCefDialog::OnAcceleratedPaint); this interface holds the Direct3D
// and DXGI objects and makes each call. Tests hand the dialog a fake.
#pragma once

#include <windows.h>

#include <memory>

class IAcceleratedPaintDevice {
public:
    virtual ~IAcceleratedPaintDevice() = default;

    // Compiles the two shaders once; a failure is logged with the compiler's text.
    virtual HRESULT CompileShaders() = 0;
    // Loads the graphics module once; HRESULT_FROM_WIN32 of the last error.
    virtual HRESULT LoadModule() = 0;
    // The factory: E_FAIL when the module exports neither creation function.
    virtual bool HasFactory() const = 0;
    virtual HRESULT CreateFactory() = 0;
    virtual bool IsFactoryCurrent() = 0;
    virtual void ReleaseFactory() = 0;
    // The device: made on an adapter by its index (DXGI_ERROR_NOT_FOUND past the
    // last one); removal is asked of an existing device.
    virtual bool HasDevice() const = 0;
    virtual bool IsDeviceRemoved() = 0;
    virtual HRESULT CreateDevice(UINT adapter) = 0;
    // Releases everything of the device state: device, textures, swap chain, buffers.
    virtual void ResetDeviceState() = 0;
    // The shared texture, opened on the device from its handle.
    virtual HRESULT OpenSharedTexture(HANDLE handle) = 0;
    virtual bool HasSharedTexture() const = 0;
    // Releases the shared texture and the layered target texture.
    virtual void ReleaseTextures() = 0;
    virtual void SharedTextureSize(UINT& width, UINT& height) = 0;
    // The layered window's target texture, or the swap chain of a plain window,
    // made when missing.
    virtual HRESULT EnsureLayeredTarget(UINT width, UINT height) = 0;
    virtual HRESULT EnsureSwapChain(HWND window, UINT width, UINT height) = 0;
    // Vertex buffer, both shaders and the input layout, made when missing.
    virtual HRESULT EnsurePipeline() = 0;
    // Draws the shared texture into the target and flushes.
    virtual HRESULT Draw(bool layered, UINT width, UINT height) = 0;
    // Shows the layered target in the window, or presents the swap chain.
    virtual HRESULT ShowLayered(HWND window, LONG width, LONG height) = 0;
    virtual HRESULT Present() = 0;
};

// The Direct3D 11 implementation.
std::unique_ptr<IAcceleratedPaintDevice> CreateD3D11PaintDevice();
