#include "core/PictureLoader.h"

#include <winternl.h>

#include <cstdlib>
#include <cstring>

#include "platform/BitmapHeader.h"
#include "platform/HResult.h"
#include "platform/Handles.h"
#include "platform/ScopedSelect.h"

namespace {

constexpr wchar_t kMappingPrefix[] = L"mmapfile:";

// A cleared 32-bit DIB section with bottom-up rows (positive height).
struct BottomUpDib {
    UniqueGdiObject bitmap;
    BYTE* bits = nullptr;
};

HRESULT CreateBottomUpDib(HDC dc, int width, int height, BottomUpDib& out)
{
    BITMAPINFO info{};
    info.bmiHeader = MakeBitmapHeader(width, height, 32);
    info.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    void* bits = nullptr;
    out.bitmap.Reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    RETURN_HR_IF(E_FAIL, !out.bitmap || !bits);
    out.bits = static_cast<BYTE*>(bits);
    std::memset(out.bits, 0, info.bmiHeader.biSizeImage);
    return S_OK;
}

// PNG goes straight to GDI+: OleLoadPicture reads it on some systems but keeps
// only a transparency mask, which would lose the alpha channel.
bool IsPng(IStream* stream)
{
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    BYTE head[sizeof(kSignature)] = {};
    ULONG read = 0;
    const bool png = SUCCEEDED(stream->Read(head, sizeof(head), &read)) && read == sizeof(head) &&
                     std::memcmp(head, kSignature, sizeof(kSignature)) == 0;
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return png;
}

} // namespace

SIZE_T MappedContentSize(HANDLE mapping, const void* view)
{
    MEMORY_BASIC_INFORMATION region{};
    if (!VirtualQuery(view, &region, sizeof(region))) return 0;
    SIZE_T size = region.RegionSize;

    struct SectionBasicInformation {
        PVOID base;
        ULONG attributes;
        LARGE_INTEGER size;
    };
    using QuerySection = LONG(NTAPI*)(HANDLE, int, PVOID, SIZE_T, PSIZE_T);
    constexpr int kSectionBasicInformation = 0;
    static const auto query = reinterpret_cast<QuerySection>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySection")));
    SectionBasicInformation section{};
    if (query && query(mapping, kSectionBasicInformation, &section, sizeof(section), nullptr) >= 0 &&
        section.size.QuadPart > 0 && ULONGLONG(section.size.QuadPart) < size)
        size = SIZE_T(section.size.QuadPart);
    return size;
}

CPictureLoader::CPictureLoader(HMODULE module, HRSRC resource, DWORD flags)
{
    LoadResourceHandle(module, resource, flags);
}

CPictureLoader::CPictureLoader(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD flags)
{
    LoadResource(module, name, type, flags);
}

CPictureLoader::CPictureLoader(const wchar_t* path, DWORD flags) { LoadFile(path, flags); }

CPictureLoader::~CPictureLoader()
{
    m_picture.Reset();
    m_image.Destroy();
}

UINT32 CPictureLoader::HashBytes(const BYTE* bytes, size_t count)
{
    UINT32 hash = 0x811C9DC5u;
    for (size_t i = 0; i < count; ++i) hash = (hash * 16777619u) ^ bytes[i];
    return hash;
}

HRESULT CPictureLoader::LoadResourceHandle(HMODULE module, HRSRC resource, DWORD flags)
{
    RETURN_HR_IF(E_UNEXPECTED, HoldsPicture());
    RETURN_HR_IF_NULL(E_POINTER, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    RETURN_HR_IF(E_FAIL, !loaded);
    const void* bytes = LockResource(loaded);
    const HRESULT hr = bytes ? LoadMemory(bytes, SizeofResource(module, resource), flags) : E_FAIL;
    FreeResource(loaded);
    return hr;
}

HRESULT CPictureLoader::LoadResource(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD flags)
{
    RETURN_HR_IF(E_UNEXPECTED, HoldsPicture());
    return LoadResourceHandle(module, FindResourceW(module, name, type), flags);
}

HRESULT CPictureLoader::LoadFile(const wchar_t* path, DWORD flags)
{
    RETURN_HR_IF_NULL(E_POINTER, path);
    RETURN_HR_IF(E_UNEXPECTED, HoldsPicture());
    if (wcsncmp(path, kMappingPrefix, wcslen(kMappingPrefix)) == 0)
        return LoadMapping(wcschr(path, L':') + 1, flags);

    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    RETURN_HR_IF(E_INVALIDARG, !file);
    const DWORD size = GetFileSize(file.Get(), nullptr);
    RETURN_HR_IF(E_INVALIDARG, size == 0 || size == INVALID_FILE_SIZE);

    UniqueGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
    RETURN_HR_IF(E_OUTOFMEMORY, !block);
    {
        void* bytes = GlobalLock(block.Get());
        RETURN_HR_IF(E_FAIL, !bytes);
        DWORD read = 0;
        const BOOL ok = ReadFile(file.Get(), bytes, size, &read, nullptr);
        if (ok && read == size && (flags & kComputeHash)) m_hash = HashBytes(static_cast<BYTE*>(bytes), size);
        GlobalUnlock(block.Get());
        RETURN_HR_IF(E_FAIL, !ok || read != size);
    }
    file.Reset();
    return DecodeGlobal(block.Release(), size, flags);
}

HRESULT CPictureLoader::LoadMapping(const wchar_t* name, DWORD flags)
{
    // Read-only access; the query right lets us learn the section's exact size.
    UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ | SECTION_QUERY, FALSE, name));
    if (!mapping) mapping.Reset(OpenFileMappingW(FILE_MAP_READ, FALSE, name));
    RETURN_HR_IF(E_INVALIDARG, !mapping);
    UniqueMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
    RETURN_HR_IF(E_FAIL, !view);
    const SIZE_T size = MappedContentSize(mapping.Get(), view.Get());
    RETURN_HR_IF(E_FAIL, size == 0 || size > MAXDWORD);
    return LoadMemory(view.Get(), DWORD(size), flags);
}

HRESULT CPictureLoader::LoadMemory(const void* bytes, DWORD count, DWORD flags)
{
    RETURN_HR_IF_NULL(E_POINTER, bytes);
    RETURN_HR_IF(E_INVALIDARG, count == 0);
    RETURN_HR_IF(E_UNEXPECTED, HoldsPicture());
    if (flags & kComputeHash) m_hash = HashBytes(static_cast<const BYTE*>(bytes), count);

    UniqueGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, count));
    RETURN_HR_IF(E_OUTOFMEMORY, !block);
    void* copy = GlobalLock(block.Get());
    RETURN_HR_IF(E_FAIL, !copy);
    std::memcpy(copy, bytes, count);
    GlobalUnlock(block.Get());
    return DecodeGlobal(block.Release(), count, flags);
}

// Takes ownership of the block: the stream over it frees it.
HRESULT CPictureLoader::DecodeGlobal(HGLOBAL block, DWORD count, DWORD flags)
{
    UniqueGlobalMemory owned(block);
    ComPtr<IStream> stream;
    RETURN_HR_IF(E_FAIL, FAILED(CreateStreamOnHGlobal(owned.Get(), TRUE, stream.Put())));
    owned.Release();
    RETURN_IF_FAILED(Decode(stream.Get(), count));
    return ToDib((flags & kFillAlpha) != 0);
}

HRESULT CPictureLoader::Decode(IStream* stream, DWORD count)
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    RETURN_HR_IF(E_UNEXPECTED, HoldsPicture());
    if (!IsPng(stream) &&
        SUCCEEDED(OleLoadPicture(stream, LONG(count), FALSE, IID_IPicture, m_picture.PutVoid())) && m_picture)
        return S_OK;
    m_picture.Reset();
    return SUCCEEDED(m_image.Load(stream)) ? S_OK : E_FAIL;
}

HRESULT CPictureLoader::ToDib(bool alpha)
{
    const HRESULT hr = ComBoundary([&] { return BuildPixels(alpha); });
    if (FAILED(hr)) {
        m_pixels.clear();
        m_width = m_height = 0;
    }
    return hr;
}

HRESULT CPictureLoader::BuildPixels(bool alpha)
{
    RETURN_HR_IF(E_UNEXPECTED, !HoldsPicture());
    UniqueCreatedDc display(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    RETURN_HR_IF(E_FAIL, !display);

    int width, height;
    if (m_picture) {
        OLE_XSIZE_HIMETRIC himetricWidth = 0;
        OLE_YSIZE_HIMETRIC himetricHeight = 0;
        RETURN_IF_FAILED(m_picture->get_Width(&himetricWidth));
        RETURN_IF_FAILED(m_picture->get_Height(&himetricHeight));
        width = MulDiv(std::abs(himetricWidth), GetDeviceCaps(display.Get(), LOGPIXELSX), 2540);
        height = MulDiv(std::abs(himetricHeight), GetDeviceCaps(display.Get(), LOGPIXELSY), 2540);
    } else {
        width = m_image.Width();
        height = m_image.Height();
    }

    UniqueCreatedDc memory(CreateCompatibleDC(display.Get()));
    display.Reset();
    RETURN_HR_IF(E_FAIL, !memory);
    RETURN_HR_IF(E_FAIL, width <= 0 || height <= 0);

    m_width = width;
    m_height = height;
    m_pixels.resize(size_t(width) * size_t(height) * 4);
    RETURN_IF_FAILED(Draw(memory.Get(), m_pixels.data(), width, height));

    if (!alpha) return SetAlpha(m_pixels.data(), width, height, 0);
    if (m_picture) return MaskAlpha(memory.Get(), m_pixels.data(), width, height);
    if (m_image.BitsPerPixel() != 32) return SetAlpha(m_pixels.data(), width, height, 255);
    // The image's rows are top-down, the buffer's bottom-up.
    for (int row = 0; row < height; ++row) {
        const BYTE* from = m_image.Row(row);
        BYTE* to = m_pixels.data() + size_t(height - 1 - row) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) to[x * 4 + 3] = from[x * 4 + 3];
    }
    return S_OK;
}

HRESULT CPictureLoader::RenderPicture(HDC dc, int width, int height)
{
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    RETURN_IF_FAILED(m_picture->get_Width(&himetricWidth));
    RETURN_IF_FAILED(m_picture->get_Height(&himetricHeight));
    return m_picture->Render(dc, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight, nullptr);
}

HRESULT CPictureLoader::Draw(HDC memoryDc, BYTE* pixels, int width, int height)
{
    RETURN_HR_IF(E_INVALIDARG, !memoryDc || width <= 0 || height <= 0);
    RETURN_HR_IF_NULL(E_POINTER, pixels);
    RETURN_HR_IF(E_UNEXPECTED, !HoldsPicture());
    BottomUpDib dib;
    RETURN_IF_FAILED(CreateBottomUpDib(memoryDc, width, height, dib));
    {
        ScopedSelect selected(memoryDc, dib.bitmap.Get());
        RETURN_HR_IF(E_FAIL, !selected.Selected());
        RETURN_IF_FAILED(m_picture ? RenderPicture(memoryDc, width, height) : m_image.Draw(memoryDc, width, height));
        GdiFlush();
    }
    std::memcpy(pixels, dib.bits, size_t(width) * size_t(height) * 4);
    return S_OK;
}

HRESULT CPictureLoader::MaskAlpha(HDC memoryDc, BYTE* pixels, int width, int height)
{
    RETURN_HR_IF(E_INVALIDARG, !memoryDc || width <= 0 || height <= 0);
    RETURN_HR_IF_NULL(E_POINTER, pixels);
    RETURN_HR_IF(E_UNEXPECTED, !m_picture);
    DWORD attributes = 0;
    RETURN_IF_FAILED(m_picture->get_Attributes(&attributes));
    if (!(attributes & PICTURE_TRANSPARENT)) return SetAlpha(pixels, width, height, 255);

    // The buffer holds the picture drawn over black. Drawn again over white, a
    // pixel that changes is one the picture leaves out; every other pixel is
    // opaque whatever its colour.
    BottomUpDib overWhite;
    RETURN_IF_FAILED(CreateBottomUpDib(memoryDc, width, height, overWhite));
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::memset(overWhite.bits, 0xFF, bytes);
    {
        ScopedSelect selected(memoryDc, overWhite.bitmap.Get());
        RETURN_HR_IF(E_FAIL, !selected.Selected());
        RETURN_IF_FAILED(RenderPicture(memoryDc, width, height));
        GdiFlush();
    }
    for (size_t i = 0; i < bytes; i += 4) {
        const bool same = pixels[i] == overWhite.bits[i] && pixels[i + 1] == overWhite.bits[i + 1] &&
                          pixels[i + 2] == overWhite.bits[i + 2];
        pixels[i + 3] = same ? 255 : 0;
    }
    return S_OK;
}

HRESULT CPictureLoader::SetAlpha(BYTE* pixels, int width, int height, BYTE value)
{
    RETURN_HR_IF_NULL(E_POINTER, pixels);
    RETURN_HR_IF(E_INVALIDARG, width <= 0 || height <= 0);
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = value;
    return S_OK;
}
