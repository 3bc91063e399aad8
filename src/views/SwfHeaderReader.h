// CSwfHeaderReader: the frame rectangle of a Flash movie file, read from its
// header: "FWS" (plain) or "CWS" (the body after the first eight bytes
// zlib-compressed). Only the start of the file is ever held: the header and the
// few body bytes that can carry the rectangle, whatever length the file claims.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class CSwfHeaderReader {
public:
    // S_OK when the frame was read; E_FAIL for a file that cannot be read, is
    // 7 bytes or shorter, carries another signature, does not inflate or ends
    // before the rectangle does; E_OUTOFMEMORY for a compressed file of 4 GiB
    // or more.
    HRESULT ReadFile(const wchar_t* path);
    // The next 'count' bits of the buffer, most significant first; E_FAIL when
    // reading moves to or past the buffer's end.
    HRESULT ReadBits(uint32_t& value, int count);
    // A rectangle record: the field size, then x minimum, x maximum, y minimum
    // and y maximum, sign-extended; with 'align' the read ends on a whole byte.
    HRESULT ReadRect(RECT& rect, bool align);
    // The frame in whole pixels, rounded to the nearest; the minimums are not
    // subtracted, as players size a movie.
    SIZE PixelSize() const;

    RECT m_frame{};              // in twips: left Xmin, top Ymin, right Xmax, bottom Ymax
    std::vector<BYTE> m_buffer;  // the start of the file as uncompressed data, header included
    uint64_t m_position = 0;     // the byte being read
    uint8_t m_bitsLeft = 8;      // its bits not yet read
};
