// Flash movies: the frame rectangle read from plain and compressed headers, the
// files that are refused, and the control's wrapper made from its class record.
#include <zlib.h>

#include <string>

#include "HtmlDialogTesting.h"
#include "common/TestFiles.h"
#include "platform/Handles.h"
#include "views/Shockwaveflash.h"
#include "views/SwfHeaderReader.h"

namespace {

// Bits written most significant first, as the header stores them.
class BitWriter {
public:
    void Put(int32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i, ++m_bit) {
            if (m_bytes.size() * 8 <= m_bit) m_bytes.push_back('\0');
            if ((uint32_t(value) >> i) & 1) m_bytes[m_bit / 8] = char(m_bytes[m_bit / 8] | (0x80 >> (m_bit % 8)));
        }
    }
    std::string Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_bit = 0;
};

// A rectangle record of 'bits' bits a field: x minimum, x maximum, y minimum, y maximum.
std::string Rect(int bits, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax)
{
    BitWriter writer;
    writer.Put(bits, 5);
    for (const int32_t value : {xMin, xMax, yMin, yMax}) writer.Put(value, bits);
    return writer.Bytes();
}

std::string Compressed(const std::string& body)
{
    uLongf size = compressBound(uLong(body.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
             uLong(body.size()));
    return packed.substr(0, size);
}

// The eight header bytes: signature, version 10, the claimed length.
std::string Header(const char* signature, uint32_t length)
{
    std::string header(signature, 3);
    header += char(10);
    for (int i = 0; i < 4; ++i) header += char((length >> (8 * i)) & 0xFF);
    return header;
}

// The rest of a body after the rectangle: frame rate and frame count.
const std::string kTail("\x00\x19\x01\x00", 4);

TEST(SwfHeaderReader, FramesOfPlainAndCompressedMoviesAndTheFilesRefused)
{
    const std::string movie = Rect(15, 0, 11000, 0, 8000) + kTail;
    const struct {
        const char* name;
        std::string bytes;
        HRESULT result;
        RECT frame;
    } cases[] = {
        {"plain", Header("FWS", 8 + uint32_t(movie.size())) + movie, S_OK, {0, 0, 11000, 8000}},
        {"compressed", Header("CWS", 8 + uint32_t(movie.size())) + Compressed(movie), S_OK, {0, 0, 11000, 8000}},
        {"compressed, length far beyond the data", Header("CWS", 0xFFFFFFF0u) + Compressed(movie), S_OK,
         {0, 0, 11000, 8000}},
        {"negative minimum", Header("FWS", 40) + Rect(11, -200, 300, -5, 400) + kTail, S_OK, {-200, -5, 300, 400}},
        {"no field bits", Header("FWS", 40) + Rect(0, 0, 0, 0, 0) + kTail, S_OK, {0, 0, 0, 0}},
        {"seven bytes", Header("FWS", 40).substr(0, 7), E_FAIL, {}},
        {"eight bytes", Header("FWS", 40), E_FAIL, {}},
        {"other signature", Header("GWS", 40) + movie, E_FAIL, {}},
        {"compressed, length 7", Header("CWS", 7) + Compressed(movie), E_FAIL, {}},
        {"compressed, no zlib data", Header("CWS", 40) + std::string(20, 'x'), E_FAIL, {}},
        {"compressed, cut short", Header("CWS", 40) + Compressed(movie).substr(0, 4), E_FAIL, {}},
        // The rectangle's last byte ends the file: the read moves past the data.
        {"rectangle to the end", Header("FWS", 40) + Rect(15, 0, 11000, 0, 8000), E_FAIL, {}},
        {"a byte after the rectangle", Header("FWS", 40) + Rect(15, 0, 11000, 0, 8000) + '\0', S_OK,
         {0, 0, 11000, 8000}},
    };
    ScratchFolder folder;
    const CString path = folder.File(L"movie.swf");
    for (const auto& c : cases) {
        WriteFileBytes(path, c.bytes);
        CSwfHeaderReader reader;
        EXPECT_EQ(reader.ReadFile(path), c.result) << c.name;
        if (c.result != S_OK) continue;
        EXPECT_TRUE(::EqualRect(&reader.m_frame, &c.frame))
            << c.name << ": " << reader.m_frame.left << "," << reader.m_frame.top << "," << reader.m_frame.right
            << "," << reader.m_frame.bottom;
    }
    CSwfHeaderReader missing;
    EXPECT_EQ(missing.ReadFile(folder.File(L"none.swf")), E_FAIL);
}

TEST(SwfHeaderReader, PixelSizeRoundsTwipsToTheNearestPixel)
{
    CSwfHeaderReader reader;
    reader.m_frame = {-40, -40, 11000, 8000};
    EXPECT_EQ(reader.PixelSize().cx, 550);
    EXPECT_EQ(reader.PixelSize().cy, 400);
    reader.m_frame = {0, 0, 209, 210};
    EXPECT_EQ(reader.PixelSize().cx, 10);
    EXPECT_EQ(reader.PixelSize().cy, 11);
}

TEST(SwfHeaderReader, BitsAreReadAcrossBytesUpToTheBuffersEnd)
{
    CSwfHeaderReader reader;
    reader.m_buffer = {0xA5, 0xC0, 0x00};  // 10100101 11000000
    uint32_t value = 99;
    EXPECT_EQ(reader.ReadBits(value, 0), S_OK);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader.ReadBits(value, 3), S_OK);
    EXPECT_EQ(value, 0b101u);
    EXPECT_EQ(reader.ReadBits(value, 7), S_OK);  // 00101 and 11
    EXPECT_EQ(value, 0b0010111u);
    EXPECT_EQ(reader.m_position, 1u);
    EXPECT_EQ(reader.m_bitsLeft, 6);
    EXPECT_EQ(reader.ReadBits(value, 6), S_OK);  // using up a byte before the last one is fine...
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader.m_position, 2u);
    EXPECT_EQ(reader.ReadBits(value, 8), E_FAIL);  // ...moving past the last one is not
}

TEST(SwfHeaderReader, ACompressedFileOfFourGibibytesIsRefusedBeforeAnythingIsRead)
{
    ScratchFolder folder;
    const CString path = folder.File(L"huge.swf");
    {
        UniqueHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        const std::string header = Header("CWS", 100);
        DWORD written = 0;
        ::WriteFile(file.Get(), header.data(), DWORD(header.size()), &written, nullptr);
        LARGE_INTEGER end{};
        end.QuadPart = 0x100000000LL;
        ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file.Get()));
    }
    CSwfHeaderReader reader;
    EXPECT_EQ(reader.ReadFile(path), E_OUTOFMEMORY);
}

class FlashWrapper : public StandinTest {};

TEST_F(FlashWrapper, TheClassRecordMakesAWrapperThatHostsTheControl)
{
    const CRuntimeClass& record = CShockwaveflash::kRuntimeClass;
    EXPECT_STREQ(record.className, L"CShockwaveflash");
    std::unique_ptr<CWnd> made = record.CreateObject();
    auto* flash = dynamic_cast<CShockwaveflash*>(made.get());
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetRuntimeClass(), &record);
    EXPECT_EQ(flash->m_hWnd, nullptr);

    const HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                                          nullptr);
    ASSERT_TRUE(flash->Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 320, 240}, parent, 7, nullptr));
    EXPECT_EQ(flash->put_Movie(L"C:\\m\\b.swf"), S_OK);
    EXPECT_TRUE(JournalHas(FindStandin(L"flashcontrol").Get(), L"put_Movie(C:\\m\\b.swf)"));
    flash->DestroyWindow();
    ::DestroyWindow(parent);
}

} // namespace
