#include "core/DibImage.h"

#include "core/GdiplusStartup.h"
#include "platform/BitmapHeader.h"
#include "platform/CriticalSection.h"
#include "platform/HResult.h"
#include "platform/ScopedSelect.h"

namespace gp = Gdiplus;
namespace flat = Gdiplus::DllExports;

HRESULT CDibImage::Load(IStream* stream)
{
    RETURN_HR_IF_NULL(E_POINTER, stream);
    RETURN_HR_IF(E_UNEXPECTED, !IsNull());
    RETURN_HR_IF(E_FAIL, !EnsureGdiplusStarted());

    const LARGE_INTEGER start{};
    RETURN_HR_IF(E_FAIL, FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)));
    GdiplusBitmap decoded;
    RETURN_HR_IF(E_FAIL, flat::GdipCreateBitmapFromStream(stream, decoded.Put()) != gp::Ok);

    UINT width = 0, height = 0;
    gp::PixelFormat format = 0;
    RETURN_HR_IF(E_FAIL, flat::GdipGetImageWidth(decoded.Get(), &width) != gp::Ok);
    RETURN_HR_IF(E_FAIL, flat::GdipGetImageHeight(decoded.Get(), &height) != gp::Ok);
    RETURN_HR_IF(E_FAIL, flat::GdipGetImagePixelFormat(decoded.Get(), &format) != gp::Ok);
    RETURN_HR_IF(E_FAIL, width == 0 || height == 0 || width > 0x7FFF'FFFF || height > 0x7FFF'FFFF);

    const bool hasAlpha = gp::IsAlphaPixelFormat(format);
    const int bitsPerPixel = hasAlpha ? 32 : 24;
    BITMAPINFO info{};
    info.bmiHeader = MakeBitmapHeader(LONG(width), -LONG(height), WORD(bitsPerPixel));  // top-down
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    RETURN_HR_IF(E_FAIL, !bitmap || !bits);
    const int pitch = ((int(width) * bitsPerPixel + 31) / 32) * 4;

    // GDI+ writes straight into the DIB's rows.
    gp::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = pitch;
    data.PixelFormat = hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    data.Scan0 = bits;
    const gp::GpRect all(0, 0, INT(width), INT(height));
    RETURN_HR_IF(E_FAIL, flat::GdipBitmapLockBits(decoded.Get(), &all,
                                                  gp::ImageLockModeRead | gp::ImageLockModeUserInputBuf,
                                                  data.PixelFormat, &data) != gp::Ok);
    RETURN_HR_IF(E_FAIL, flat::GdipBitmapUnlockBits(decoded.Get(), &data) != gp::Ok);

    m_bitmap = std::move(bitmap);
    m_bits = static_cast<BYTE*>(bits);
    m_width = int(width);
    m_height = int(height);
    m_pitch = pitch;
    m_bitsPerPixel = bitsPerPixel;
    m_hasAlpha = hasAlpha;
    return S_OK;
}

void CDibImage::Destroy()
{
    m_bitmap.Reset();
    m_bits = nullptr;
    m_width = m_height = m_pitch = m_bitsPerPixel = 0;
    m_hasAlpha = false;
}

HRESULT CDibImage::Draw(HDC target, int width, int height) const
{
    RETURN_HR_IF(E_UNEXPECTED, IsNull());
    UniqueCreatedDc source(CreateCompatibleDC(target));
    RETURN_HR_IF(E_FAIL, !source);
    ScopedSelect selected(source.Get(), m_bitmap.Get());
    RETURN_HR_IF(E_FAIL, !selected.Selected());
    BOOL drawn;
    if (m_hasAlpha) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        drawn = AlphaBlend(target, 0, 0, width, height, source.Get(), 0, 0, m_width, m_height, blend);
    } else {
        drawn = StretchBlt(target, 0, 0, width, height, source.Get(), 0, 0, m_width, m_height, SRCCOPY);
    }
    return drawn ? S_OK : E_FAIL;
}
