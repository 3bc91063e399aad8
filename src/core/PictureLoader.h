// CPictureLoader: an encoded picture (PNG, JPEG, GIF, BMP, ICO, ...) from a
// module resource, memory, a file or a named file mapping, decoded into a
// 32-bit blue-green-red-alpha buffer at the display's resolution.
//
// Loading happens in the constructors, which keep no result: an empty
// buffer (and zero width and height) tells the caller the picture is unusable.
#pragma once

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <vector>

#include "core/DibImage.h"
#include "platform/ComPtr.h"

// Size of the content of a file mapping whose whole extent is mapped at 'view':
// the section's own size when the system tells it, never more than the view.
SIZE_T MappedContentSize(HANDLE mapping, const void* view);

class CPictureLoader {
public:
    // Load flags.
    static constexpr DWORD kFillAlpha = 1;   // alpha channel from the picture; else every alpha byte is 0
    static constexpr DWORD kComputeHash = 2; // FNV-1 hash of the encoded bytes

    CPictureLoader() = default;
    CPictureLoader(HMODULE module, HRSRC resource, DWORD flags);
    CPictureLoader(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD flags);
    // A path, or "mmapfile:" and the name of a file mapping that holds the encoded picture.
    CPictureLoader(const wchar_t* path, DWORD flags);
    ~CPictureLoader();
    CPictureLoader(const CPictureLoader&) = delete;
    CPictureLoader& operator=(const CPictureLoader&) = delete;

    // Each load returns E_UNEXPECTED, changing nothing, when a picture is held already.
    HRESULT LoadResourceHandle(HMODULE module, HRSRC resource, DWORD flags);
    HRESULT LoadResource(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD flags);
    HRESULT LoadFile(const wchar_t* path, DWORD flags);
    HRESULT LoadMemory(const void* bytes, DWORD count, DWORD flags);

    // OleLoadPicture first, GDI+ when that fails.
    HRESULT Decode(IStream* stream, DWORD count);
    // Fills the pixel buffer from the decoded picture.
    HRESULT ToDib(bool alpha);
    // Renders the picture into a new 32-bit DIB of the given size selected into
    // the DC and copies its bits (bottom-up rows) into the buffer.
    HRESULT Draw(HDC memoryDc, BYTE* pixels, int width, int height);
    // Alpha of an OLE picture whose rendering over black the buffer holds:
    // 255 where the picture draws, 0 where it is transparent.
    HRESULT MaskAlpha(HDC memoryDc, BYTE* pixels, int width, int height);
    static HRESULT SetAlpha(BYTE* pixels, int width, int height, BYTE value);

    // FNV-1, 32 bits.
    static UINT32 HashBytes(const BYTE* bytes, size_t count);

    UINT32 Hash() const { return m_hash; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // width x height x 4 bytes, rows bottom-up; empty when loading failed.
    const std::vector<BYTE>& Pixels() const { return m_pixels; }
    bool IsEmpty() const { return m_pixels.empty(); }

private:
    bool HoldsPicture() const { return m_picture || !m_image.IsNull(); }
    HRESULT LoadMapping(const wchar_t* name, DWORD flags);
    HRESULT DecodeGlobal(HGLOBAL block, DWORD count, DWORD flags);
    HRESULT RenderPicture(HDC dc, int width, int height);
    HRESULT BuildPixels(bool alpha);

    UINT32 m_hash = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<BYTE> m_pixels;
    CDibImage m_image;
    ComPtr<IPicture> m_picture;
};
