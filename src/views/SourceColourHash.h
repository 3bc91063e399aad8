// CSourceColourHash: the text colour of a source that several items show, so
// that its rows in the sources list read as one source. A CRC-like hash of the
// source id's GUID text picks a dark colour (each channel 0 to 135): the same
// source gets the same colour in every view and every run.
#pragma once

#include <windows.h>

#include <cstdint>

class CSourceColourHash {
public:
    // Black when the id cannot be written as text.
    COLORREF ColourOf(const GUID& sourceId) const;

private:
    uint16_t m_testMask = 0x0800;
    uint16_t m_polynomial = 0x180F;
    uint16_t m_redMask = 0x0F00, m_greenMask = 0x00F0, m_blueMask = 0x000F;
    uint8_t m_redShift = 8, m_greenShift = 4;
    uint16_t m_valueMask = 0x0FFF;
    uint8_t m_factor = 9;
};
