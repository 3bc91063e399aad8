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
    static constexpr uint16_t kTestMask = 0x0800;
    static constexpr uint16_t kPolynomial = 0x180F;
    static constexpr uint16_t kRedMask = 0x0F00, kGreenMask = 0x00F0, kBlueMask = 0x000F;
    static constexpr uint8_t kRedShift = 8, kGreenShift = 4;
    static constexpr uint16_t kValueMask = 0x0FFF;
    static constexpr uint8_t kFactor = 9;
};
