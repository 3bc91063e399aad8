// A rendered frame as picture-file text for pages and thumbnails.
#pragma once

#include <windows.h>

#include <vector>

#include "core/GdiplusStartup.h"
#include "platform/String.h"

// The class id of the GDI+ encoder whose MIME type is exactly 'mimeType'; E_FAIL
// when there is none. GDI+ must be running.
HRESULT GetEncoderClsid(const wchar_t* mimeType, CLSID& clsid);
// The whole content of a stream, from its start to its end position. E_FAIL for
// an empty stream, one of more than 0x7FFFFFFF bytes or a short read; 'bytes'
// is written only on success.
HRESULT ReadStreamBytes(IStream* stream, std::vector<BYTE>& bytes);

// Saves a GDI+ picture with the encoder of 'mimeType' into memory and hands out
// the file's bytes. GDI+ must be running.
HRESULT SaveImageBytes(Gdiplus::GpImage* image, const wchar_t* mimeType, const Gdiplus::EncoderParameters* parameters,
                       std::vector<BYTE>& bytes);

// A bitmap as PNG file bytes. A 32-bit DIB section is read through its own bits,
// so its alpha channel is kept (GDI+ drops alpha from an HBITMAP); a 32-bit DIB
// whose alpha bytes are all 0 is opaque. Other bitmaps go through GDI+ as they are.
HRESULT EncodeBitmapAsPng(HBITMAP bitmap, std::vector<BYTE>& png);
// Encodes an icon's colour bitmap as "image/png", "image/jpeg" ... with GDI+
// over the bitmap's own bits, so a 32-bit icon keeps its alpha (GDI+'s own
// reading of a bitmap drops it); E_FAIL for an icon without colours. GDI+
// must be running.
HRESULT EncodeIconPicture(HICON icon, const wchar_t* mimeType, std::vector<BYTE>& bytes);

// The bytes of a DIB's rows as its header declares them: biSizeImage, or, for an
// uncompressed frame that leaves it 0, computed from its size. A frame holds no
// more than that, so nothing reads past it.
size_t DibPixelBytes(const BITMAPINFOHEADER& dib);

// Encodes a packed DIB (header, colour table when it has one, rows) with GDI+ as
// "image/<format>" ("jpeg", "png" ...) and hands out the file's bytes in Base64.
// 'quality' (JPEG) above 100 is taken as 70, any other value goes to the
// encoder as it is. The MIME type must match an
// encoder's exactly; none: E_FAIL. 'out' is written only on success.
HRESULT EncodeFrameAsImage(CString& out, const BITMAPINFOHEADER* dib, const wchar_t* format, int quality);
