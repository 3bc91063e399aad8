#include "core/FrameImageEncoder.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "core/Base64Codec.h"
#include "core/GdiplusStartup.h"
#include "platform/ComPtr.h"
#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

namespace gp = Gdiplus;
namespace flat = Gdiplus::DllExports;

size_t ColourTableBytes(const BITMAPINFOHEADER& header)
{
    if (header.biCompression == BI_BITFIELDS) return 3 * sizeof(RGBQUAD);
    if (header.biBitCount > 8) return header.biClrUsed * sizeof(RGBQUAD);
    return (header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount)) * sizeof(RGBQUAD);
}

} // namespace

HRESULT GetEncoderClsid(const wchar_t* mimeType, CLSID& clsid)
{
    UINT count = 0, bytes = 0;
    RETURN_HR_IF(E_FAIL, flat::GdipGetImageEncodersSize(&count, &bytes) != gp::Ok || bytes == 0);
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<gp::ImageCodecInfo*>(buffer.data());
    RETURN_HR_IF(E_FAIL, flat::GdipGetImageEncoders(count, bytes, encoders) != gp::Ok);
    for (UINT i = 0; i < count; ++i) {
        if (mimeType && wcscmp(mimeType, encoders[i].MimeType) == 0) {
            clsid = encoders[i].Clsid;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT ReadStreamBytes(IStream* stream, std::vector<BYTE>& bytes)
{
    const LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    RETURN_IF_FAILED(stream->Seek(zero, STREAM_SEEK_END, &end));
    RETURN_HR_IF(E_FAIL, end.QuadPart < 1 || end.QuadPart > 0x7FFFFFFF);
    RETURN_IF_FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr));
    std::vector<BYTE> read(size_t(end.QuadPart));
    ULONG count = 0;
    RETURN_IF_FAILED(stream->Read(read.data(), ULONG(read.size()), &count));
    RETURN_HR_IF(E_FAIL, count != read.size());
    bytes = std::move(read);
    return S_OK;
}

HRESULT SaveImageBytes(gp::GpImage* image, const wchar_t* mimeType, const gp::EncoderParameters* parameters,
                       std::vector<BYTE>& bytes)
{
    CLSID encoder{};
    RETURN_IF_FAILED(GetEncoderClsid(mimeType, encoder));
    ComPtr<IStream> output;
    output.Attach(SHCreateMemStream(nullptr, 0));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, output);
    RETURN_HR_IF(E_FAIL, flat::GdipSaveImageToStream(image, output.Get(), &encoder, parameters) != gp::Ok);
    return ReadStreamBytes(output.Get(), bytes);
}

HRESULT EncodeBitmapAsPng(HBITMAP bitmap, std::vector<BYTE>& png)
{
    RETURN_HR_IF_NULL(E_INVALIDARG, bitmap);
    RETURN_HR_IF(E_FAIL, !EnsureGdiplusStarted());
    DIBSECTION section{};
    const bool ownBits = GetObjectW(bitmap, sizeof(section), &section) == sizeof(section) &&
                         section.dsBm.bmBits && section.dsBm.bmBitsPixel == 32 && section.dsBm.bmHeight > 0;
    GdiplusBitmap picture;
    if (ownBits) {
        const BITMAP& bits = section.dsBm;
        auto* first = static_cast<BYTE*>(bits.bmBits);
        int stride = bits.bmWidthBytes;
        // A bottom-up DIB keeps its top row last in memory.
        if (section.dsBmih.biHeight > 0) {
            first += size_t(bits.bmHeight - 1) * size_t(stride);
            stride = -stride;
        }
        bool alpha = false;
        const auto* pixels = static_cast<const BYTE*>(bits.bmBits);
        for (size_t i = 3; !alpha && i < size_t(bits.bmWidthBytes) * size_t(bits.bmHeight); i += 4) alpha = pixels[i] != 0;
        RETURN_HR_IF(E_FAIL, flat::GdipCreateBitmapFromScan0(bits.bmWidth, bits.bmHeight, stride,
                                                             alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB, first,
                                                             picture.Put()) != gp::Ok);
    } else {
        RETURN_HR_IF(E_FAIL, flat::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, picture.Put()) != gp::Ok);
    }
    return SaveImageBytes(picture.Get(), L"image/png", nullptr, png);
}

namespace {

HRESULT EncodeBitmapKeepingAlpha(HBITMAP bitmap, const wchar_t* mimeType, std::vector<BYTE>& bytes)
{
    GdiplusBitmap picture;
    RETURN_HR_IF(E_FAIL, flat::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, picture.Put()) != gp::Ok);
    UINT width = 0, height = 0;
    gp::PixelFormat format = 0;
    RETURN_HR_IF(E_FAIL, flat::GdipGetImageWidth(picture.Get(), &width) != gp::Ok ||
                             flat::GdipGetImageHeight(picture.Get(), &height) != gp::Ok ||
                             flat::GdipGetImagePixelFormat(picture.Get(), &format) != gp::Ok);
    // The fourth byte of a 32-bit bitmap is its alpha. Rows of other formats
    // are converted, so the second bitmap never reads past them.
    const gp::PixelFormat lockFormat = ((format >> 8) & 0xFF) == 32 ? format : PixelFormat32bppARGB;
    const gp::GpRect whole(0, 0, INT(width), INT(height));
    gp::BitmapData rows{};
    RETURN_HR_IF(E_FAIL, flat::GdipBitmapLockBits(picture.Get(), &whole, gp::ImageLockModeRead, lockFormat, &rows) !=
                             gp::Ok);
    // The second bitmap reads the locked rows, which a converted lock frees at its unlock.
    HRESULT result = S_OK;
    {
        GdiplusBitmap withAlpha;
        if (flat::GdipCreateBitmapFromScan0(INT(width), INT(height), rows.Stride, PixelFormat32bppARGB,
                                            static_cast<BYTE*>(rows.Scan0), withAlpha.Put()) != gp::Ok)
            result = E_FAIL;
        if (SUCCEEDED(result)) result = SaveImageBytes(withAlpha.Get(), mimeType, nullptr, bytes);
    }
    flat::GdipBitmapUnlockBits(picture.Get(), &rows);
    return result;
}

} // namespace

HRESULT EncodeIconPicture(HICON icon, const wchar_t* mimeType, std::vector<BYTE>& bytes)
{
    ICONINFO info{};
    RETURN_HR_IF(E_FAIL, !icon || !::GetIconInfo(icon, &info));
    UniqueGdiObject colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    RETURN_HR_IF(E_FAIL, !colour || ::GetObjectW(colour.Get(), sizeof(bitmap), &bitmap) != sizeof(bitmap));
    return EncodeBitmapKeepingAlpha(HBITMAP(colour.Get()), mimeType, bytes);
}

size_t DibPixelBytes(const BITMAPINFOHEADER& dib)
{
    if (dib.biSizeImage || (dib.biCompression != BI_RGB && dib.biCompression != BI_BITFIELDS))
        return dib.biSizeImage;
    const size_t stride = (size_t(dib.biWidth < 0 ? 0 : dib.biWidth) * dib.biBitCount + 31) / 32 * 4;
    const size_t rows = size_t(dib.biHeight < 0 ? -int64_t(dib.biHeight) : dib.biHeight);
    return stride * rows;
}

HRESULT EncodeFrameAsImage(CString& out, const BITMAPINFOHEADER* dib, const wchar_t* format, int quality)
{
    RETURN_HR_IF_NULL(E_POINTER, dib);
    RETURN_HR_IF_NULL(E_POINTER, format);
    RETURN_HR_IF(E_INVALIDARG, dib->biSize < sizeof(BITMAPINFOHEADER) || dib->biWidth < 1 || dib->biHeight == 0 ||
                                   dib->biBitCount == 0 || dib->biBitCount > 32);
    RETURN_HR_IF(E_FAIL, !EnsureGdiplusStarted());

    // The frame as a BMP file in memory, which GDI+ reads like any picture.
    const size_t infoBytes = dib->biSize + ColourTableBytes(*dib);
    const size_t pixelBytes = DibPixelBytes(*dib);
    RETURN_HR_IF(E_INVALIDARG, infoBytes + pixelBytes > 0x7FFFFFF0);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = DWORD(sizeof(file) + infoBytes);
    file.bfSize = DWORD(file.bfOffBits + pixelBytes);
    std::vector<BYTE> bmp(file.bfSize);
    memcpy(bmp.data(), &file, sizeof(file));
    memcpy(bmp.data() + sizeof(file), dib, infoBytes + pixelBytes);

    ComPtr<IStream> input;
    input.Attach(SHCreateMemStream(bmp.data(), UINT(bmp.size())));
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, input);
    GdiplusBitmap picture;
    RETURN_HR_IF(E_FAIL, flat::GdipCreateBitmapFromStream(input.Get(), picture.Put()) != gp::Ok);

    // The encoder judges any value up to 100 itself.
    LONG qualityValue = quality > 100 ? 70 : quality;
    gp::EncoderParameters parameters{};
    parameters.Count = 1;
    parameters.Parameter[0].Guid = gp::EncoderQuality;
    parameters.Parameter[0].Type = gp::EncoderParameterValueTypeLong;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Value = &qualityValue;

    std::vector<BYTE> encoded;
    RETURN_IF_FAILED(SaveImageBytes(picture.Get(), FormatString(L"image/%s", format), &parameters, encoded));

    std::string text;
    RETURN_IF_FAILED(CBase64Codec().Encode(encoded.data(), encoded.size(), text));
    RETURN_HR_IF(E_FAIL, text.empty());
    out = CString(std::wstring(text.begin(), text.end()));
    return S_OK;
}
