// The HTML dialog's pictures: frames encoded for the page, the crop search over
// the last frame, and the eyedropper's screen capture.
#include <shlwapi.h>

#include <string>
#include <vector>

#include "HtmlDialogTesting.h"
#include "core/Base64Codec.h"
#include "core/FrameImageEncoder.h"
#include "core/GdiplusStartup.h"

namespace {

// A packed 32-bit bottom-up frame filled by 'colour(x, y)' (image coordinates).
template <class Colour>
std::vector<BYTE> MakeFrame(LONG width, LONG height, Colour colour, bool withImageSize = true, WORD bits = 32)
{
    const size_t stride = ((size_t(width) * bits + 7) / 8 + 3) & ~size_t(3);
    std::vector<BYTE> frame(sizeof(BITMAPINFOHEADER) + stride * height);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(frame.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = bits;
    header->biSizeImage = withImageSize ? DWORD(stride * height) : 0;
    if (bits < 24) return frame;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            BYTE* pixel = frame.data() + sizeof(BITMAPINFOHEADER) + (height - 1 - y) * stride + x * (bits / 8);
            pixel[0] = GetBValue(c), pixel[1] = GetGValue(c), pixel[2] = GetRValue(c);
        }
    return frame;
}

const BITMAPINFOHEADER* Header(const std::vector<BYTE>& frame)
{
    return reinterpret_cast<const BITMAPINFOHEADER*>(frame.data());
}

// The Base64 picture decoded by GDI+: its colour at (x, y) as 0x00RRGGBB, or -1.
int64_t DecodedPixel(const CString& base64, UINT x, UINT y)
{
    const std::string text(base64.GetString(), base64.GetString() + base64.GetLength());
    std::vector<BYTE> bytes(CBase64Codec::GetDecodedLength(text.size()));
    size_t length = bytes.size();
    if (FAILED(CBase64Codec().DecodeBlock(text.data(), text.size(), bytes.data(), &length))) return -1;
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(bytes.data(), UINT(length)));
    GdiplusBitmap picture;
    if (!stream || Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.Get(), picture.Put()) != Gdiplus::Ok) return -1;
    Gdiplus::ARGB colour = 0;
    if (Gdiplus::DllExports::GdipBitmapGetPixel(picture.Get(), INT(x), INT(y), &colour) != Gdiplus::Ok) return -1;
    return colour & 0xFFFFFF;
}

TEST(HtmlPictures, FramesEncodeForThePage)
{
    const auto quadrants = [](LONG x, LONG y) -> COLORREF {
        return x == 0 ? (y == 0 ? RGB(255, 0, 0) : RGB(0, 255, 0)) : (y == 0 ? RGB(0, 0, 255) : RGB(255, 255, 255));
    };
    // With its image size and without it: the rows are there either way.
    for (const bool withImageSize : {true, false}) {
        const std::vector<BYTE> frame = MakeFrame(2, 2, quadrants, withImageSize);
        CTestHtmlDlg dialog;
        CString png;
        ASSERT_EQ(dialog.EncodeFrame(png, Header(frame), L"png", 100), S_OK) << withImageSize;
        EXPECT_EQ(DecodedPixel(png, 0, 0), 0xFF0000) << withImageSize;
        EXPECT_EQ(DecodedPixel(png, 0, 1), 0x00FF00) << withImageSize;
        EXPECT_EQ(DecodedPixel(png, 1, 0), 0x0000FF) << withImageSize;
        EXPECT_EQ(dialog.m_lastFrame, frame) << withImageSize;
        RECT crop{};
        EXPECT_EQ(dialog.GetAutoCrop(crop, 0), S_OK) << withImageSize;
    }

    const std::vector<BYTE> noisy = MakeFrame(16, 16, [](LONG x, LONG y) { return RGB(x * 15, y * 15, (x * y) & 255); });
    CString q70, q101;
    ASSERT_EQ(EncodeFrameAsImage(q70, Header(noisy), L"jpeg", 70), S_OK);
    ASSERT_EQ(EncodeFrameAsImage(q101, Header(noisy), L"jpeg", 101), S_OK);
    EXPECT_EQ(q101, q70);

    CString unchanged = L"kept";
    EXPECT_EQ(EncodeFrameAsImage(unchanged, Header(noisy), L"foo", 70), E_FAIL);
    EXPECT_EQ(EncodeFrameAsImage(unchanged, Header(noisy), L"PNG", 70), E_FAIL);  // MIME types match exactly
    EXPECT_EQ(unchanged, CString(L"kept"));
}

// A frame copied to the very end of readable memory: a read past its bytes faults.
class FrameAtTheEdge {
public:
    explicit FrameAtTheEdge(const std::vector<BYTE>& bytes)
    {
        SYSTEM_INFO system{};
        ::GetSystemInfo(&system);
        const size_t page = system.dwPageSize, pages = (bytes.size() + page - 1) / page;
        m_memory = static_cast<BYTE*>(::VirtualAlloc(nullptr, (pages + 1) * page, MEM_COMMIT | MEM_RESERVE,
                                                     PAGE_READWRITE));
        DWORD previous = 0;
        ::VirtualProtect(m_memory + pages * page, page, PAGE_NOACCESS, &previous);
        m_frame = m_memory + pages * page - bytes.size();
        memcpy(m_frame, bytes.data(), bytes.size());
    }
    ~FrameAtTheEdge() { ::VirtualFree(m_memory, 0, MEM_RELEASE); }
    const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_frame); }

private:
    BYTE* m_memory = nullptr;
    BYTE* m_frame = nullptr;
};

TEST(HtmlPictures, AFrameIsReadNoFurtherThanTheImageSizeItDeclares)
{
    // The header declares half the rows its width and height would need.
    std::vector<BYTE> bytes = MakeFrame(16, 16, [](LONG, LONG) { return RGB(1, 2, 3); });
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.data());
    header->biSizeImage /= 2;
    bytes.resize(header->biSize + header->biSizeImage);
    const FrameAtTheEdge frame(bytes);

    CTestHtmlDlg dialog;
    CString encoded;
    const HRESULT hr = dialog.EncodeFrame(encoded, frame.Header(), L"png", 70);
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << std::hex << hr;
    EXPECT_EQ(dialog.m_lastFrame, bytes);
}

// A stream whose end lies at 'size' but that gives only 'holds' bytes when read.
class CSizedStream : public IStream {
public:
    CSizedStream(ULONGLONG size, ULONG holds) : m_size(size), m_holds(holds) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG count, ULONG* read) override
    {
        const ULONG given = count < m_holds ? count : m_holds;
        memset(into, 'x', given);
        if (read) *read = given;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD origin, ULARGE_INTEGER* position) override
    {
        if (position) position->QuadPart = origin == STREAM_SEEK_END ? m_size : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override
    {
        *stat = STATSTG{};
        stat->cbSize.QuadPart = m_size;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    ULONGLONG m_size;
    ULONG m_holds;
};

TEST(HtmlPictures, AnEncodedPictureIsReadWholeOrNotAtAll)
{
    const struct {
        const char* name;
        ULONGLONG size;
        ULONG holds;
        HRESULT result;
    } cases[] = {
        {"whole", 5, 5, S_OK},
        {"empty", 0, 0, E_FAIL},
        {"short read", 5, 4, E_FAIL},
        {"above 2 GB", 0x80000000ull, 5, E_FAIL},
    };
    for (const auto& test : cases) {
        CSizedStream stream(test.size, test.holds);
        std::vector<BYTE> bytes{7};
        EXPECT_EQ(ReadStreamBytes(&stream, bytes), test.result) << test.name;
        EXPECT_EQ(bytes, test.result == S_OK ? std::vector<BYTE>(5, 'x') : std::vector<BYTE>{7}) << test.name;
    }
}

TEST(HtmlPictures, AutoCropFindsTheUniformBorders)
{
    const COLORREF border = RGB(10, 10, 10), content = RGB(200, 100, 50);
    const struct {
        const char* name;
        LONG width, height;
        RECT inner;  // where the content is
        int threshold;
        RECT expected;
    } cases[] = {
        {"left margin of 10", 40, 20, {10, 0, 30, 20}, 30, {10, 0, 30, 20}},
        // Content reaching the right edge is as uniform from there as the margin.
        {"content to the right edge", 40, 20, {10, 0, 40, 20}, 30, {10, 0, 10, 20}},
        {"all four margins", 40, 30, {3, 4, 35, 27}, 30, {3, 4, 35, 27}},
        {"uniform", 8, 6, {0, 0, 0, 0}, 30, {8, 6, 8, 6}},
        {"difference within the threshold", 8, 6, {2, 2, 6, 4}, 255, {8, 6, 8, 6}},
    };
    for (const auto& test : cases) {
        const std::vector<BYTE> frame = MakeFrame(test.width, test.height, [&](LONG x, LONG y) {
            const POINT point{x, y};
            return ::PtInRect(&test.inner, point) ? content : border;
        });
        CTestHtmlDlg dialog;
        CString encoded;
        ASSERT_EQ(dialog.EncodeFrame(encoded, Header(frame), L"png", 100), S_OK) << test.name;
        RECT crop{};
        ASSERT_EQ(dialog.GetAutoCrop(crop, test.threshold), S_OK) << test.name;
        EXPECT_TRUE(EqualRect(&crop, &test.expected))
            << test.name << ": " << crop.left << "," << crop.top << "," << crop.right << "," << crop.bottom;
    }
}

TEST(HtmlPictures, AutoCropRefusesFramesItCannotRead)
{
    CTestHtmlDlg dialog;
    RECT crop{};
    EXPECT_EQ(dialog.GetAutoCrop(crop, 0), E_FAIL);  // before any frame

    const auto black = [](LONG, LONG) { return RGB(0, 0, 0); };
    const std::vector<BYTE> frames[] = {
        MakeFrame(4, 4, black, true, 16),             // two bytes a pixel
        MakeFrame(4, 4, black, true, 24),             // fine, but cut short below
    };
    dialog.m_lastFrame = frames[0];
    EXPECT_EQ(dialog.GetAutoCrop(crop, 0), E_FAIL);
    dialog.m_lastFrame = frames[1];
    EXPECT_EQ(dialog.GetAutoCrop(crop, 0), S_OK);
    dialog.m_lastFrame.resize(dialog.m_lastFrame.size() - 1);
    EXPECT_EQ(dialog.GetAutoCrop(crop, 0), E_FAIL);
    dialog.m_lastFrame = MakeFrame(4, 4, black);
    reinterpret_cast<BITMAPINFOHEADER*>(dialog.m_lastFrame.data())->biHeight = -4;  // no bottom-up rows
    EXPECT_EQ(dialog.GetAutoCrop(crop, 0), E_FAIL);
}

TEST(HtmlPictures, OneScreenCaptureServesPixelReadsForASecond)
{
    CTestHtmlDlg dialog;
    RECT empty{5, 5, 5, 9};
    EXPECT_EQ(dialog.CaptureScreenRect(empty), E_INVALIDARG);

    // A capture of (0, 0)-(4, 2) taken at 5000 ms; red in the low byte of the answer.
    BYTE pixels[2][4][4] = {};
    pixels[1][2][0] = 0x30, pixels[1][2][1] = 0x20, pixels[1][2][2] = 0x10;  // image row 0, x 2
    dialog.m_captureBits = &pixels[0][0][0];
    dialog.m_captureRect = RECT{0, 0, 4, 2};
    dialog.m_captureTime = 5000;
    COLORREF colour = 0;
    dialog.m_clock.Set(6000);
    ASSERT_EQ(dialog.GetScreenPixel(POINT{2, 0}, colour), S_OK);
    EXPECT_EQ(colour, COLORREF(0x302010));
    EXPECT_EQ(dialog.m_captureBits, &pixels[0][0][0]);  // reused

    // A second and a millisecond later the monitor is captured anew (where the
    // screen can be read at all), never read from the old capture.
    dialog.m_clock.Set(6001);
    const HRESULT read = dialog.GetScreenPixel(POINT{2, 0}, colour);
    EXPECT_NE(dialog.m_captureBits, &pixels[0][0][0]);
    if (SUCCEEDED(read)) {
        EXPECT_EQ(dialog.m_captureTime, 6001u);
    }
}

} // namespace
