// The accelerated paint path on Direct3D 11. The libraries are loaded at run
// time, so the program starts on systems without them.
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi1_2.h>

#include <string>

#include "core/Log.h"
#include "html/AcceleratedPaint.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

const char kShaderSource[] = R"(
Texture2D frame : register(t0);
SamplerState point_wrap { Filter = MIN_MAG_MIP_POINT; AddressU = Wrap; AddressV = Wrap; };
struct VS_INPUT { float2 pos : POSITION; float2 tex : TEXCOORD; };
struct PS_INPUT { float4 pos : SV_POSITION; float2 tex : TEXCOORD; };
PS_INPUT BasicVS(VS_INPUT input)
{
    PS_INPUT output;
    output.pos = float4(input.pos, 0, 1);
    output.tex = input.tex;
    return output;
}
float4 BasicPS(PS_INPUT input) : SV_Target { return frame.Sample(point_wrap, input.tex); }
)";

// x, y, u, v of a strip over the whole target; v = 1 at the top edge.
const float kQuad[16] = {-1, 1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 0, 1, -1, 1, 0};

using D3DCompileFn = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const D3D_SHADER_MACRO*, ID3DInclude*,
                                      const char*, const char*, UINT, UINT, ID3DBlob**, ID3DBlob**);
using CreateDeviceFn = decltype(&D3D11CreateDevice);
using CreateFactory1Fn = HRESULT(WINAPI*)(REFIID, void**);
using CreateFactory2Fn = HRESULT(WINAPI*)(UINT, REFIID, void**);

class CD3D11PaintDevice final : public IAcceleratedPaintDevice {
public:
    HRESULT CompileShaders() override
    {
        if (m_vertexCode && m_pixelCode) return S_OK;
        if (!m_compiler) m_compiler.Reset(::LoadLibraryW(L"d3dcompiler_47.dll"));
        const auto compile = m_compiler ? reinterpret_cast<D3DCompileFn>(reinterpret_cast<void (*)()>(::GetProcAddress(m_compiler.Get(), "D3DCompile")))
                                        : nullptr;
        if (!compile) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        RETURN_IF_FAILED(Compile(compile, "BasicVS", "vs_4_0", m_vertexCode));
        return Compile(compile, "BasicPS", "ps_4_0", m_pixelCode);
    }
    HRESULT LoadModule() override
    {
        if (!m_dxgi) m_dxgi.Reset(::LoadLibraryW(L"dxgi.dll"));
        if (!m_dxgi) return HRESULT_FROM_WIN32(::GetLastError());
        if (!m_d3d11) m_d3d11.Reset(::LoadLibraryW(L"d3d11.dll"));
        return m_d3d11 ? S_OK : HRESULT_FROM_WIN32(::GetLastError());
    }
    bool HasFactory() const override { return m_factory.Get() != nullptr; }
    HRESULT CreateFactory() override
    {
        if (auto create2 = reinterpret_cast<CreateFactory2Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(m_dxgi.Get(), "CreateDXGIFactory2")))) {
            ComPtr<IDXGIFactory2> factory;
            RETURN_IF_FAILED(create2(0, __uuidof(IDXGIFactory2), factory.PutVoid()));
            return factory.As(m_factory);
        }
        if (auto create1 = reinterpret_cast<CreateFactory1Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(m_dxgi.Get(), "CreateDXGIFactory1"))))
            return create1(__uuidof(IDXGIFactory1), m_factory.PutVoid());
        return E_FAIL;
    }
    bool IsFactoryCurrent() override { return m_factory && m_factory->IsCurrent(); }
    void ReleaseFactory() override { m_factory.Reset(); }
    bool HasDevice() const override { return m_device.Get() != nullptr; }
    bool IsDeviceRemoved() override { return m_device && FAILED(m_device->GetDeviceRemovedReason()); }
    HRESULT CreateDevice(UINT index) override
    {
        ComPtr<IDXGIAdapter1> adapter;
        RETURN_IF_FAILED(m_factory->EnumAdapters1(index, adapter.Put()));
        const auto create = reinterpret_cast<CreateDeviceFn>(reinterpret_cast<void (*)()>(::GetProcAddress(m_d3d11.Get(), "D3D11CreateDevice")));
        if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        return create(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0,
                      7, m_device.Put(), nullptr, nullptr);
    }
    void ResetDeviceState() override
    {
        ReleaseTextures();
        m_swapChain.Reset();
        m_vertexBuffer.Reset();
        m_vertexShader.Reset();
        m_pixelShader.Reset();
        m_layout.Reset();
        m_device.Reset();
    }
    HRESULT OpenSharedTexture(HANDLE handle) override
    {
        RETURN_HR_IF_NULL(E_UNEXPECTED, m_device.Get());
        return m_device->OpenSharedResource(handle, __uuidof(ID3D11Texture2D), m_shared.PutVoid());
    }
    bool HasSharedTexture() const override { return m_shared.Get() != nullptr; }
    void ReleaseTextures() override
    {
        m_shared.Reset();
        m_target.Reset();
    }
    void SharedTextureSize(UINT& width, UINT& height) override
    {
        D3D11_TEXTURE2D_DESC description{};
        m_shared->GetDesc(&description);
        width = description.Width;
        height = description.Height;
    }
    HRESULT EnsureLayeredTarget(UINT width, UINT height) override
    {
        if (m_target) return S_OK;
        D3D11_TEXTURE2D_DESC description{};
        description.Width = width;
        description.Height = height;
        description.MipLevels = 1;
        description.ArraySize = 1;
        description.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        description.SampleDesc.Count = 1;
        description.Usage = D3D11_USAGE_DEFAULT;
        description.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
        description.MiscFlags = D3D11_RESOURCE_MISC_GDI_COMPATIBLE;
        return m_device->CreateTexture2D(&description, nullptr, m_target.Put());
    }
    HRESULT EnsureSwapChain(HWND window, UINT width, UINT height) override
    {
        if (m_swapChain) return S_OK;
        // The factory that owns the device's adapter makes the swap chain.
        ComPtr<IDXGIDevice> dxgiDevice;
        ComPtr<IDXGIAdapter> adapter;
        ComPtr<IDXGIFactory> factory;
        RETURN_IF_FAILED(m_device.As(dxgiDevice));
        RETURN_IF_FAILED(dxgiDevice->GetAdapter(adapter.Put()));
        RETURN_IF_FAILED(adapter->GetParent(__uuidof(IDXGIFactory), factory.PutVoid()));
        DXGI_SWAP_CHAIN_DESC description{};
        description.BufferDesc.Width = width;
        description.BufferDesc.Height = height;
        description.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        description.SampleDesc.Count = 1;
        description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        description.BufferCount = 1;
        description.OutputWindow = window;
        description.Windowed = TRUE;
        description.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        return factory->CreateSwapChain(m_device.Get(), &description, m_swapChain.Put());
    }
    HRESULT EnsurePipeline() override
    {
        if (!m_vertexBuffer) {
            D3D11_BUFFER_DESC description{};
            description.ByteWidth = sizeof(kQuad);
            description.Usage = D3D11_USAGE_IMMUTABLE;
            description.BindFlags = D3D11_BIND_VERTEX_BUFFER;
            D3D11_SUBRESOURCE_DATA data{kQuad, 0, 0};
            RETURN_IF_FAILED(m_device->CreateBuffer(&description, &data, m_vertexBuffer.Put()));
        }
        if (!m_vertexShader)
            RETURN_IF_FAILED(m_device->CreateVertexShader(m_vertexCode->GetBufferPointer(),
                                                          m_vertexCode->GetBufferSize(), nullptr,
                                                          m_vertexShader.Put()));
        if (!m_pixelShader)
            RETURN_IF_FAILED(m_device->CreatePixelShader(m_pixelCode->GetBufferPointer(), m_pixelCode->GetBufferSize(),
                                                         nullptr, m_pixelShader.Put()));
        if (!m_layout) {
            const D3D11_INPUT_ELEMENT_DESC elements[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0},
            };
            RETURN_IF_FAILED(m_device->CreateInputLayout(elements, 2, m_vertexCode->GetBufferPointer(),
                                                         m_vertexCode->GetBufferSize(), m_layout.Put()));
        }
        return S_OK;
    }
    HRESULT Draw(bool layered, UINT width, UINT height) override
    {
        ComPtr<ID3D11Texture2D> backBuffer;
        if (!layered) RETURN_IF_FAILED(m_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), backBuffer.PutVoid()));
        ComPtr<ID3D11RenderTargetView> targetView;
        ComPtr<ID3D11ShaderResourceView> frameView;
        RETURN_IF_FAILED(m_device->CreateRenderTargetView(layered ? m_target.Get() : backBuffer.Get(), nullptr,
                                                          targetView.Put()));
        RETURN_IF_FAILED(m_device->CreateShaderResourceView(m_shared.Get(), nullptr, frameView.Put()));
        ComPtr<ID3D11DeviceContext> context;
        m_device->GetImmediateContext(context.Put());
        context->ClearState();
        ID3D11RenderTargetView* targets[] = {targetView.Get()};
        context->OMSetRenderTargets(1, targets, nullptr);
        const D3D11_VIEWPORT viewport{0, 0, float(width), float(height), 0, 1};
        context->RSSetViewports(1, &viewport);
        ID3D11Buffer* buffers[] = {m_vertexBuffer.Get()};
        const UINT stride = 16, offset = 0;
        context->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        context->IASetInputLayout(m_layout.Get());
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->VSSetShader(m_vertexShader.Get(), nullptr, 0);
        context->PSSetShader(m_pixelShader.Get(), nullptr, 0);
        ID3D11ShaderResourceView* views[] = {frameView.Get()};
        context->PSSetShaderResources(0, 1, views);
        context->Draw(4, 0);
        context->Flush();
        return S_OK;
    }
    HRESULT ShowLayered(HWND window, LONG width, LONG height) override
    {
        ComPtr<IDXGISurface1> surface;
        RETURN_IF_FAILED(m_target.As(surface));
        HDC dc = nullptr;
        RETURN_IF_FAILED(surface->GetDC(FALSE, &dc));
        HDC screen = ::GetDC(nullptr);
        SIZE size{width, height};
        POINT origin{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::UpdateLayeredWindow(window, screen, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA);
        if (screen) ::ReleaseDC(nullptr, screen);
        RECT empty{};
        return surface->ReleaseDC(&empty);
    }
    HRESULT Present() override { return m_swapChain->Present(0, 0); }

private:
    static HRESULT Compile(D3DCompileFn compile, const char* entry, const char* profile, ComPtr<ID3DBlob>& code)
    {
        ComPtr<ID3DBlob> errors;
        const HRESULT hr = compile(kShaderSource, sizeof(kShaderSource) - 1, nullptr, nullptr, nullptr, entry, profile,
                                   D3DCOMPILE_OPTIMIZATION_LEVEL2, 0, code.Put(), errors.Put());
        if (FAILED(hr) && errors)
            WriteLogLineA(std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()).c_str());
        return hr;
    }

    UniqueModule m_compiler, m_dxgi, m_d3d11;
    ComPtr<ID3DBlob> m_vertexCode, m_pixelCode;
    ComPtr<IDXGIFactory1> m_factory;
    ComPtr<ID3D11Device> m_device;
    ComPtr<ID3D11Texture2D> m_shared, m_target;
    ComPtr<IDXGISwapChain> m_swapChain;
    ComPtr<ID3D11Buffer> m_vertexBuffer;
    ComPtr<ID3D11VertexShader> m_vertexShader;
    ComPtr<ID3D11PixelShader> m_pixelShader;
    ComPtr<ID3D11InputLayout> m_layout;
};

} // namespace

std::unique_ptr<IAcceleratedPaintDevice> CreateD3D11PaintDevice()
{
    return std::make_unique<CD3D11PaintDevice>();
}
