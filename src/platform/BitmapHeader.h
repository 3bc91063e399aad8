// A BITMAPINFOHEADER for a picture of the given size and format, one plane,
// the other fields zero.
#pragma once

#include <windows.h>

inline BITMAPINFOHEADER MakeBitmapHeader(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = compression;
    return header;
}
