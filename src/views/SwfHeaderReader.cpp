#include "views/SwfHeaderReader.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "platform/Handles.h"

namespace {

// Signature, version and file length.
constexpr size_t kFixedHeader = 8;
// The rectangle (5 bits of field size, four fields of up to 31 bits), the frame
// rate and the frame count: all a header read ever needs of the body.
constexpr size_t kBodyHeader = 21;
// Compressed input read at most to produce those bytes.
constexpr size_t kMaxCompressedRead = 64 * 1024;

// Reads bits from the most significant one on.
class BitReader {
public:
    explicit BitReader(const BYTE* data) : m_data(data) {}
    uint32_t Unsigned(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_position)
            value = (value << 1) | ((m_data[m_position / 8] >> (7 - m_position % 8)) & 1);
        return value;
    }
    int32_t Signed(int bits)
    {
        const uint32_t value = Unsigned(bits);
        if (bits == 0) return 0;
        const uint32_t sign = 1u << (bits - 1);
        return int32_t((value ^ sign) - sign);
    }

private:
    const BYTE* m_data;
    size_t m_position = 0;
};

bool ReadExactly(HANDLE file, BYTE* into, DWORD length)
{
    DWORD read = 0;
    return ::ReadFile(file, into, length, &read, nullptr) && read == length;
}

// Inflates the start of the compressed body into 'body', reading the file in
// small pieces; true when all of 'body' was produced.
bool InflateStart(HANDLE file, BYTE* body, size_t length)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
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
    const bool complete = stream.avail_out == 0;
    inflateEnd(&stream);
    return complete;
}

} // namespace

bool CSwfHeaderReader::ReadFile(const wchar_t* path)
{
    if (!path) return false;
    UniqueHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    BYTE fixed[kFixedHeader];
    if (!ReadExactly(file.Get(), fixed, sizeof(fixed))) return false;
    if (fixed[1] != 'W' || fixed[2] != 'S' || (fixed[0] != 'F' && fixed[0] != 'C')) return false;
    BYTE body[kBodyHeader] = {};
    // A plain body may end right after its rectangle: read what is there.
    if (fixed[0] == 'C') {
        if (!InflateStart(file.Get(), body, sizeof(body))) return false;
    } else {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), body, sizeof(body), &read, nullptr)) return false;
        const int bits = body[0] >> 3;
        if (read < DWORD((5 + 4 * bits + 7) / 8)) return false;
    }
    m_version = fixed[3];
    std::memcpy(&m_fileLength, fixed + 4, sizeof(m_fileLength));
    BitReader bits(body);
    const int size = int(bits.Unsigned(5));
    m_frame.left = bits.Signed(size);
    m_frame.right = bits.Signed(size);
    m_frame.top = bits.Signed(size);
    m_frame.bottom = bits.Signed(size);
    return true;
}
