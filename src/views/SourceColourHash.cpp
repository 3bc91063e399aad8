#include "views/SourceColourHash.h"

#include <objbase.h>

COLORREF CSourceColourHash::ColourOf(const GUID& sourceId) const
{
    LPOLESTR text = nullptr;
    if (FAILED(StringFromCLSID(sourceId, &text)) || !text) return 0;
    uint16_t hash = 0;
    // The text's UTF-16LE bytes, the zero high bytes included.
    for (const wchar_t* character = text; *character; ++character) {
        const uint8_t bytes[2] = {uint8_t(*character & 0xFF), uint8_t(*character >> 8)};
        for (uint8_t byte : bytes) {
            hash ^= uint16_t(byte << 8);
            for (int bit = 0; bit < 8; ++bit) {
                const uint16_t shifted = uint16_t(hash << 1);
                hash = (hash & kTestMask) ? uint16_t(shifted ^ kPolynomial) : shifted;
            }
        }
    }
    ::CoTaskMemFree(text);
    const uint16_t value = hash & kValueMask;
    const uint8_t red = uint8_t(kFactor * ((value & kRedMask) >> kRedShift));
    const uint8_t green = uint8_t(kFactor * ((value & kGreenMask) >> kGreenShift));
    const uint8_t blue = uint8_t(kFactor * (value & kBlueMask));
    return RGB(red, green, blue);
}
