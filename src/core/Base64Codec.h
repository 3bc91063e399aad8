// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) for binary
// data carried inside text. All lengths are in bytes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

class CBase64Codec {
public:
    CBase64Codec();

    static size_t GetEncodedLength(size_t length) { return length / 3 * 4 + (length % 3 ? 4 : 0); }
    // An upper bound: skipped characters and padding make the real length smaller.
    static size_t GetDecodedLength(size_t length) { return (length + 3) / 4 * 3; }

    // 'outLength' gives the buffer's size (in characters) and receives the length written.
    HRESULT EncodeBlock(const BYTE* data, size_t length, char* out, size_t* outLength) const;
    HRESULT EncodeBlock(const BYTE* data, size_t length, wchar_t* out, size_t* outLength) const;
    // Characters outside the alphabet (padding and white space too) are skipped.
    HRESULT DecodeBlock(const char* text, size_t length, BYTE* out, size_t* outLength) const;

    HRESULT Encode(const BYTE* data, size_t length, std::string& out) const;
    // The bytes decoded, zero bytes included.
    HRESULT Decode(const char* text, size_t length, std::string& out) const;

private:
    static constexpr BYTE kNotInAlphabet = 0xFF;
    BYTE m_decodeTable[256];
};
