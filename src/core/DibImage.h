// A picture decoded by GDI+ and kept as a top-down DIB section, ready to be
// drawn with GDI. 32 bits with straight alpha when the decoded bitmap has an
// alpha channel, 24 bits otherwise.
#pragma once

#include <objidl.h>
#include <windows.h>

#include "platform/Handles.h"

class CDibImage {
public:
    CDibImage() = default;
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // Decodes the stream from its start. E_FAIL when GDI+ cannot be used or
    // cannot decode it; E_UNEXPECTED when a picture is held already.
    HRESULT Load(IStream* stream);
    void Destroy();

    bool IsNull() const { return !m_bitmap; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    bool HasAlpha() const { return m_hasAlpha; }
    // Row 0 is the top row.
    const BYTE* Row(int row) const { return m_bits + size_t(m_pitch) * size_t(row); }

    // Draws the whole picture stretched to (0, 0, width, height) of the target:
    // blended by its own alpha when it has one, copied otherwise.
    HRESULT Draw(HDC target, int width, int height) const;

private:
    UniqueGdiObject m_bitmap;
    BYTE* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    int m_bitsPerPixel = 0;
    bool m_hasAlpha = false;
};
