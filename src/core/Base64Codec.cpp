#include "core/Base64Codec.h"

#include <cstring>

#include "platform/HResult.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';

// Runs a block operation into 'out' sized 'capacity' and keeps what it wrote;
// nothing on failure.
template <class Block> HRESULT IntoString(std::string& out, size_t capacity, Block block)
{
    return ComBoundary([&] {
        out.assign(capacity, '\0');
        if (capacity == 0) return S_OK;
        size_t written = capacity;
        const HRESULT hr = block(out.data(), &written);
        out.resize(SUCCEEDED(hr) ? written : 0);
        return hr;
    });
}

// One loop for narrow and wide text: Base64 is ASCII either way.
template <class Char> HRESULT EncodeInto(const BYTE* data, size_t length, Char* out, size_t* outLength)
{
    RETURN_HR_IF(E_POINTER, !data || !out || !outLength);
    const size_t needed = CBase64Codec::GetEncodedLength(length);
    RETURN_HR_IF(E_OUTOFMEMORY, *outLength < needed);

    Char* write = out;
    const BYTE* const fullGroupsEnd = data + length / 3 * 3;
    for (const BYTE* read = data; read != fullGroupsEnd; read += 3, write += 4) {
        const UINT32 group = (UINT32(read[0]) << 16) | (UINT32(read[1]) << 8) | read[2];
        write[0] = Char(kAlphabet[group >> 18]);
        write[1] = Char(kAlphabet[(group >> 12) & 63]);
        write[2] = Char(kAlphabet[(group >> 6) & 63]);
        write[3] = Char(kAlphabet[group & 63]);
    }
    const size_t rest = length % 3;
    if (rest) {
        const UINT32 group = (UINT32(fullGroupsEnd[0]) << 16) | (rest == 2 ? UINT32(fullGroupsEnd[1]) << 8 : 0);
        write[0] = Char(kAlphabet[group >> 18]);
        write[1] = Char(kAlphabet[(group >> 12) & 63]);
        write[2] = Char(rest == 2 ? kAlphabet[(group >> 6) & 63] : kPadding);
        write[3] = Char(kPadding);
    }
    *outLength = needed;
    return S_OK;
}

} // namespace

CBase64Codec::CBase64Codec()
{
    memset(m_decodeTable, kNotInAlphabet, sizeof(m_decodeTable));
    for (int i = 0; i < 64; ++i) m_decodeTable[BYTE(kAlphabet[i])] = BYTE(i);
}

HRESULT CBase64Codec::EncodeBlock(const BYTE* data, size_t length, char* out, size_t* outLength) const
{
    return EncodeInto(data, length, out, outLength);
}

HRESULT CBase64Codec::EncodeBlock(const BYTE* data, size_t length, wchar_t* out, size_t* outLength) const
{
    return EncodeInto(data, length, out, outLength);
}

HRESULT CBase64Codec::DecodeBlock(const char* text, size_t length, BYTE* out, size_t* outLength) const
{
    RETURN_HR_IF(E_POINTER, !text || !out || !outLength);
    const size_t capacity = *outLength;
    size_t written = 0;
    UINT32 group = 0;
    int sextets = 0;
    for (size_t i = 0; i < length; ++i) {
        const BYTE value = m_decodeTable[BYTE(text[i])];
        if (value == kNotInAlphabet) continue;
        group = (group << 6) | value;
        if (++sextets < 4) continue;
        if (capacity - written < 3) {
            *outLength = written;
            return E_OUTOFMEMORY;
        }
        out[written] = BYTE(group >> 16);
        out[written + 1] = BYTE(group >> 8);
        out[written + 2] = BYTE(group);
        written += 3;
        group = 0;
        sextets = 0;
    }
    // Two or three characters left carry one or two bytes; a single one carries none.
    if (sextets >= 2) {
        const size_t bytes = size_t(sextets - 1);
        if (capacity - written < bytes) {
            *outLength = written;
            return E_OUTOFMEMORY;
        }
        group <<= 6 * (4 - sextets);
        out[written++] = BYTE(group >> 16);
        if (bytes == 2) out[written++] = BYTE(group >> 8);
    }
    *outLength = written;
    return S_OK;
}

HRESULT CBase64Codec::Encode(const BYTE* data, size_t length, std::string& out) const
{
    // No bytes (an empty buffer may have no address) give an empty text.
    RETURN_HR_IF(E_POINTER, !data && length);
    return IntoString(out, GetEncodedLength(length), [&](char* buffer, size_t* written) {
        return EncodeBlock(data, length, buffer, written);
    });
}

HRESULT CBase64Codec::Decode(const char* text, size_t length, std::string& out) const
{
    RETURN_HR_IF(E_POINTER, !text && length);
    return IntoString(out, GetDecodedLength(length), [&](char* buffer, size_t* written) {
        return DecodeBlock(text, length, reinterpret_cast<BYTE*>(buffer), written);
    });
}
