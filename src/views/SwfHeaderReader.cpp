#include "views/SwfHeaderReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/Handles.h"
#include "platform/HResult.h"

namespace {

// Signature, version and file length.
constexpr size_t kFixedHeader = 8;
// The header and what a header read can need of the body: the rectangle (5 bits
// of field size, four fields of up to 31 bits) and a byte after it.
constexpr size_t kHeldBytes = 29;
// Compressed input read at most while inflating those bytes.
constexpr size_t kMaxCompressedRead = 64 * 1024;

bool ReadExactly(HANDLE file, BYTE* into, DWORD length)
{
    DWORD read = 0;
    return ::ReadFile(file, into, length, &read, nullptr) && read == length;
}

// Inflates the compressed body into 'body' until it is full or the stream
// ends, reading the file in small pieces; the bytes produced, or -1 when the
// data does not inflate.
int64_t InflateStart(HANDLE file, BYTE* body, size_t length)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return -1;
    BYTE input[4096];
    size_t consumed = 0;
    stream.next_out = body;
    stream.avail_out = uInt(length);
    int status = Z_OK;
    while (stream.avail_out > 0 && status == Z_OK && consumed < kMaxCompressedRead) {
        DWORD read = 0;
        if (!::ReadFile(file, input, sizeof(input), &read, nullptr) || read == 0) break;
        consumed += read;
        stream.next_in = input;
        stream.avail_in = read;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    const bool usable = stream.avail_out == 0 || status == Z_STREAM_END;
    const int64_t produced = int64_t(length - stream.avail_out);
    inflateEnd(&stream);
    return usable ? produced : -1;
}

} // namespace

HRESULT CSwfHeaderReader::ReadFile(const wchar_t* path)
{
    m_buffer.clear();
    RETURN_HR_IF(E_FAIL, !path);
    UniqueHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    RETURN_HR_IF(E_FAIL, !file);
    LARGE_INTEGER size{};
    RETURN_HR_IF(E_FAIL, !::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= LONGLONG(kFixedHeader - 1));
    m_buffer.resize(kFixedHeader);
    RETURN_HR_IF(E_FAIL, !ReadExactly(file.Get(), m_buffer.data(), DWORD(kFixedHeader)));
    RETURN_HR_IF(E_FAIL, (m_buffer[0] != 'F' && m_buffer[0] != 'C') || m_buffer[1] != 'W' || m_buffer[2] != 'S');

    if (m_buffer[0] == 'F') {
        m_buffer.resize(size_t(std::min<LONGLONG>(size.QuadPart, kHeldBytes)));
        RETURN_HR_IF(E_FAIL, !ReadExactly(file.Get(), m_buffer.data() + kFixedHeader,
                                          DWORD(m_buffer.size() - kFixedHeader)));
    } else {
        RETURN_HR_IF(E_OUTOFMEMORY, size.QuadPart >= 0x100000000LL);
        uint32_t fileLength = 0;
        std::memcpy(&fileLength, m_buffer.data() + 4, sizeof(fileLength));
        RETURN_HR_IF(E_FAIL, fileLength <= kFixedHeader - 1);
        // The claimed length only bounds the read; it never sizes an allocation.
        m_buffer.resize(std::min<size_t>(fileLength, kHeldBytes));
        const int64_t inflated =
            InflateStart(file.Get(), m_buffer.data() + kFixedHeader, m_buffer.size() - kFixedHeader);
        RETURN_HR_IF(E_FAIL, inflated < 0);
        m_buffer.resize(kFixedHeader + size_t(inflated));
    }
    m_position = kFixedHeader;
    m_bitsLeft = 8;
    return ReadRect(m_frame, true);
}

HRESULT CSwfHeaderReader::ReadBits(uint32_t& value, int count)
{
    value = 0;
    while (count > 0) {
        RETURN_HR_IF(E_FAIL, m_position >= m_buffer.size());
        const int taken = std::min<int>(count, m_bitsLeft);
        const uint32_t unread = m_buffer[size_t(m_position)] & ((1u << m_bitsLeft) - 1);
        value = (value << taken) | (unread >> (m_bitsLeft - taken));
        m_bitsLeft = uint8_t(m_bitsLeft - taken);
        count -= taken;
        if (m_bitsLeft == 0) {
            ++m_position;
            m_bitsLeft = 8;
            RETURN_HR_IF(E_FAIL, m_position >= m_buffer.size());
        }
    }
    return S_OK;
}

HRESULT CSwfHeaderReader::ReadRect(RECT& rect, bool align)
{
    uint32_t bits = 0, fields[4] = {};
    RETURN_IF_FAILED(ReadBits(bits, 5));
    for (uint32_t& field : fields) RETURN_IF_FAILED(ReadBits(field, int(bits)));
    if (align && m_bitsLeft != 8) {
        ++m_position;
        m_bitsLeft = 8;
        RETURN_HR_IF(E_FAIL, m_position >= m_buffer.size());
    }
    if (bits > 0) {
        const uint32_t sign = 1u << (bits - 1);
        for (uint32_t& field : fields)
            if (field & sign) field |= ~(sign | (sign - 1));
    }
    rect.left = LONG(int32_t(fields[0]));
    rect.right = LONG(int32_t(fields[1]));
    rect.top = LONG(int32_t(fields[2]));
    rect.bottom = LONG(int32_t(fields[3]));
    return S_OK;
}

SIZE CSwfHeaderReader::PixelSize() const
{
    return {(m_frame.right + 10) / 20, (m_frame.bottom + 10) / 20};
}
