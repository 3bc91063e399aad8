// CSwfHeaderReader: the frame rectangle of a Flash movie file, read from its
// header: "FWS" (plain) or "CWS" (the body after the first eight bytes
// zlib-compressed).
#pragma once

#include <windows.h>

class CSwfHeaderReader {
public:
    // Reads the header of 'path'; false when the file cannot be opened, does not
    // start with a known signature or ends before the rectangle.
    bool ReadFile(const wchar_t* path);

    BYTE m_version = 0;
    DWORD m_fileLength = 0;  // as the header claims it; nothing is sized by it
    RECT m_frame{};          // in twips: x minimum, y minimum, x maximum, y maximum
};
