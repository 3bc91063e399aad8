// The watermark filter against a reference written here: its own unpacking,
// colour conversion, blend and packing of the pictures the program carries.
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "common/FakeMediaSample.h"
#include "common/Test.h"
#include "core/PictureLoader.h"
#include "outputs/CorvixMavrenWatermark.h"
#include "platform/MediaType.h"

namespace {

constexpr WORD kResourceIds[] = {158, 162, 161, 160, 159};

CMediaTypeCopy VideoType(const GUID& subtype, LONG width, LONG height, WORD bits, const GUID& format = kFormatVideoInfo,
                         ULONG size = kVideoInfoSize)
{
    std::vector<BYTE> block(std::max<ULONG>(size, sizeof(VIDEOINFOHEADER)));
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = bits;
    AM_MEDIA_TYPE type{};
    type.majortype = kMediaTypeVideo;
    type.subtype = subtype;
    type.formattype = format;
    type.cbFormat = size;
    type.pbFormat = block.data();
    CMediaTypeCopy copy;
    copy.Set(&type);
    return copy;
}

std::vector<BYTE> Noise(size_t count, unsigned seed)
{
    std::vector<BYTE> bytes(count);
    for (BYTE& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = BYTE(seed >> 16);
    }
    return bytes;
}

// A picture as B, G, R, A (or V, U, Y, A) rows top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    const BYTE* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

Picture LoadPicture(int index, bool yuv)
{
    CPictureLoader loader(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kResourceIds[index]), L"PNG",
                          CPictureLoader::kFillAlpha);
    Picture picture{loader.Width(), loader.Height(), {}};
    for (int y = picture.height - 1; y >= 0; --y) {
        const BYTE* row = loader.Pixels().data() + size_t(y) * picture.width * 4;
        picture.pixels.insert(picture.pixels.end(), row, row + picture.width * 4);
    }
    if (yuv) {
        for (size_t i = 0; i < picture.pixels.size(); i += 4) {
            const int b = picture.pixels[i], g = picture.pixels[i + 1], r = picture.pixels[i + 2];
            const int luma = 16 + int(0.257 * r) + int(0.504 * g) + int(0.098 * b);
            const int u = 128 - int(0.148 * r) - int(0.291 * g) + int(0.439 * b);
            const int v = 128 + int(0.439 * r) - int(0.368 * g) - int(0.071 * b);
            picture.pixels[i] = BYTE(v);
            picture.pixels[i + 1] = BYTE(u);
            picture.pixels[i + 2] = BYTE(luma);
        }
    }
    return picture;
}

// The picture scaled by nearest neighbour over a width x height target, each
// channel source x w + target x (256 - w) >> 8 with w = alpha x 256 / 255.
template <class At> void BlendReference(At at, int width, int height, const Picture& picture, bool keepFourth)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* s = picture.At(x * picture.width / width, y * picture.height / height);
            BYTE* t = at(x, y);
            const int w = s[3] * 256 / 255;
            for (int c = 0; c < 3; ++c) t[c] = BYTE((s[c] * w + t[c] * (256 - w)) >> 8);
            if (!keepFourth) t[3] = 0;
        }
}

struct FrameCase {
    const char* name;
    GUID subtype;
    LONG width, height;  // height as the header gives it
    int index;
    RECT rect;
};

std::vector<BYTE> Reference(const FrameCase& c, std::vector<BYTE> frame)
{
    const int height = std::abs(c.height);
    const int bits = c.subtype == kSubtypeYuy2 ? 16 : 32;
    const int stride = ((bits * c.width + 7) / 8 + 3) & ~3;
    const RECT& r = c.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (c.subtype == kSubtypeYuy2) {
        const int left = r.left & ~1, right = (r.right + 1) & ~1;
        std::vector<BYTE> work(size_t(right - left) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = left; x < right; x += 2) {
                const BYTE* p = &frame[size_t(r.top + y) * stride + x * 2];
                BYTE* q = &work[(size_t(y) * (right - left) + (x - left)) * 4];
                const BYTE pair[8] = {p[3], p[1], p[0], 0, p[3], p[1], p[2], 0};
                memcpy(q, pair, 8);
            }
        BlendReference([&](int x, int y) { return &work[(size_t(y) * (right - left) + x + r.left - left) * 4]; }, w, h,
                       LoadPicture(c.index, true), false);
        for (int y = 0; y < h; ++y)
            for (int x = left; x < right; x += 2) {
                BYTE* p = &frame[size_t(r.top + y) * stride + x * 2];
                const BYTE* q = &work[(size_t(y) * (right - left) + (x - left)) * 4];
                p[0] = q[2];
                p[1] = BYTE((q[1] + q[5]) / 2);
                p[2] = q[6];
                p[3] = BYTE((q[0] + q[4]) / 2);
            }
        return frame;
    }
    const bool ayuv = c.subtype == kSubtypeAyuv;
    const bool bottomUp = !ayuv && c.height > 0;
    BlendReference(
        [&](int x, int y) {
            const int row = bottomUp ? height - 1 - (r.top + y) : r.top + y;
            return &frame[size_t(row) * stride + (r.left + x) * 4];
        },
        w, h, LoadPicture(c.index, ayuv), ayuv);
    return frame;
}

size_t FrameBytes(const FrameCase& c)
{
    const int bits = c.subtype == kSubtypeYuy2 ? 16 : 32;
    return size_t(((bits * c.width + 7) / 8 + 3) & ~3) * std::abs(c.height);
}

class WatermarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CCorvixMavrenWatermark::Create(filterObject), S_OK);
        filter = static_cast<CCorvixMavrenWatermark*>(filterObject.Get());
    }
    // One frame through Transform, bringing its type.
    std::vector<BYTE> Run(const CMediaTypeCopy& type, std::vector<BYTE> frame, HRESULT expected = S_OK)
    {
        FakeMediaSample sample(std::move(frame));
        sample.brought = type;
        EXPECT_EQ(filter->Transform(&sample), expected);
        return sample.bytes;
    }

    ComPtr<IBaseFilter> filterObject;
    CCorvixMavrenWatermark* filter = nullptr;
};

const FrameCase kFrames[] = {
    {"rgb32 1080p bottom-up", kSubtypeRgb32, 1920, 1080, 0, {1547, 924, 1728, 972}},
    {"rgb32 360p top-down", kSubtypeRgb32, 640, -360, 3, {458, 290, 576, 324}},
    {"yuy2 1080p odd left edge", kSubtypeYuy2, 1920, 1080, 0, {1547, 924, 1728, 972}},
    {"yuy2 odd right edge", kSubtypeYuy2, 330, 180, 4, {198, 134, 297, 162}},
    {"ayuv 180p", kSubtypeAyuv, 320, 180, 4, {189, 134, 288, 162}},
    {"ayuv scaled to fit", kSubtypeAyuv, 50, 20, 4, {0, 6, 50, 20}},
};

TEST(WatermarkPlacement, PicksTheLargestFittingPictureInTheBottomRightCorner)
{
    for (const FrameCase& c : kFrames) {
        const auto placement = CCorvixMavrenWatermark::Place(c.width, std::abs(c.height));
        EXPECT_EQ(placement.index, c.index) << c.name;
        EXPECT_TRUE(EqualRect(&placement.rect, &c.rect)) << c.name << ": " << placement.rect.left << ","
                                                          << placement.rect.top << "," << placement.rect.right << ","
                                                          << placement.rect.bottom;
    }
    // The area too narrow for picture 4: the whole width, the picture unscaled.
    const auto narrow = CCorvixMavrenWatermark::Place(100, 40);
    const RECT expected{1, 8, 100, 36};
    EXPECT_EQ(narrow.index, 4);
    EXPECT_TRUE(EqualRect(&narrow.rect, &expected));
}

TEST_F(WatermarkTest, FramesEqualTheReferenceAndPassUnchangedWithTheFlagCleared)
{
    for (const FrameCase& c : kFrames) {
        const CMediaTypeCopy type = VideoType(c.subtype, c.width, c.height, c.subtype == kSubtypeYuy2 ? 16 : 32);
        const std::vector<BYTE> frame = Noise(FrameBytes(c), 7);
        const std::vector<BYTE> drawn = Run(type, frame);
        EXPECT_NE(drawn, frame) << c.name;
        EXPECT_TRUE(drawn == Reference(c, frame)) << c.name;
        ASSERT_EQ(filter->ClearFlagBits(CCorvixMavrenWatermark::kDrawFlag), S_OK);
        EXPECT_TRUE(Run(type, frame) == frame) << c.name;
        ASSERT_EQ(filter->SetFlags(1), S_OK);
    }
}

TEST_F(WatermarkTest, TypesAndSamplesThatDoNotDescribeTheFrameAreNotDrawnInto)
{
    struct Refused {
        const char* name;
        CMediaTypeCopy type;
    } refused[] = {
        {"nv12", VideoType(kSubtypeNv12, 640, 480, 12)},
        {"short block", VideoType(kSubtypeRgb32, 640, 480, 32, kFormatVideoInfo, 80)},
        {"video info 2", VideoType(kSubtypeRgb32, 640, 480, 32, kFormatVideoInfo2, kVideoInfo2Size)},
        {"zero width", VideoType(kSubtypeYuy2, 0, 480, 16)},
        {"zero height", VideoType(kSubtypeYuy2, 640, 0, 16)},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(filter->CheckInputType(r.type.Get()), VFW_E_TYPE_NOT_ACCEPTED) << r.name;
        const std::vector<BYTE> frame = Noise(640 * 480 * 4, 3);
        EXPECT_TRUE(Run(r.type, frame) == frame) << r.name;
    }
    EXPECT_EQ(filter->CheckInputType(nullptr), E_POINTER);
    EXPECT_EQ(filter->Transform(nullptr), E_POINTER);

    // A frame one byte short of stride x |height|, top-down or not, passes as it came.
    for (LONG height : {360, -360}) {
        const std::vector<BYTE> frame = Noise(640 * 360 * 4 - 1, 5);
        EXPECT_TRUE(Run(VideoType(kSubtypeRgb32, 640, height, 32), frame) == frame) << height;
    }
    // A new type of another subtype on a connected stream: the frame passes.
    Run(VideoType(kSubtypeYuy2, 640, 360, 16), Noise(640 * 360 * 2, 1));
    const std::vector<BYTE> nv12 = Noise(640 * 360 * 2, 9);
    EXPECT_TRUE(Run(VideoType(kSubtypeNv12, 640, 360, 12), nv12) == nv12);
    FakeMediaSample plain(nv12);
    EXPECT_EQ(filter->Transform(&plain), S_OK);
    EXPECT_TRUE(plain.bytes == nv12);
}

TEST_F(WatermarkTest, FlagWordAndInterfaces)
{
    ULONGLONG flags = 0;
    EXPECT_EQ(filter->GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(filter->GetFlags(nullptr), E_POINTER);
    EXPECT_EQ(filter->SetFlagBits(0x20000000000ull), S_OK);
    EXPECT_EQ(filter->TestFlagBits(0x20000000001ull), S_OK);
    EXPECT_EQ(filter->ClearFlagBits(1), S_OK);
    EXPECT_EQ(filter->TestFlagBits(0x20000000001ull), S_FALSE);
    EXPECT_EQ(filter->GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0x20000000000ull);

    for (const IID& iid : {__uuidof(IKRFilterProp), __uuidof(IBaseFilter), __uuidof(IMediaFilter), IID_IPersist,
                           __uuidof(IAMovieSetup), IID_IUnknown}) {
        ComPtr<IUnknown> answered;
        EXPECT_EQ(filterObject->QueryInterface(iid, answered.PutVoid()), S_OK);
    }
    ComPtr<IUnknown> none;
    EXPECT_EQ(filterObject->QueryInterface(__uuidof(IMemInputPin), none.PutVoid()), E_NOINTERFACE);
    CLSID clsid{1, 0, 0, {}};  // anything but the answer
    EXPECT_EQ(filterObject->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, GUID{});
}

TEST_F(WatermarkTest, FlagsSwitchedWhileFramesFlowGiveWholeFrames)
{
    const FrameCase& c = kFrames[2];
    const CMediaTypeCopy type = VideoType(c.subtype, c.width, c.height, 16);
    const std::vector<BYTE> frame = Noise(FrameBytes(c), 11);
    const std::vector<BYTE> drawn = Reference(c, frame);
    std::atomic<bool> done{false};
    // Between switches the switcher sleeps: one that only yields takes the flags'
    // lock again and again, and on a busy machine each frame's turn at that lock
    // waits for the switcher to be given a core. A switch each millisecond still
    // falls inside frames.
    std::thread switcher([&] {
        for (ULONGLONG i = 0; !done; ++i) {
            filter->SetFlags(i & 1);
            Sleep(1);
        }
    });
    // Each frame is a 1080p one, copied and compared whole: forty of them meet
    // the switches often enough without a minute's work on a busy machine.
    int seen[2] = {0, 0};
    for (int i = 0; i < 40; ++i) {
        const std::vector<BYTE> out = Run(type, frame);
        const bool isDrawn = out == drawn;
        EXPECT_TRUE(isDrawn || out == frame) << i;
        ++seen[isDrawn];
    }
    done = true;
    switcher.join();
    EXPECT_GT(seen[0] + seen[1], 0);
}

// The filter downstream: takes any type and keeps the frames it receives.
class TestSink final : public IPin, public IMemInputPin {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == __uuidof(IPin))
            *object = static_cast<IPin*>(this);
        else if (iid == __uuidof(IMemInputPin))
            *object = static_cast<IMemInputPin*>(this);
        else
            return (*object = nullptr), E_NOINTERFACE;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin*, const AM_MEDIA_TYPE* type) override
    {
        connected.Set(type);
        return S_OK;
    }
    STDMETHODIMP Disconnect() override { return S_OK; }
    STDMETHODIMP ConnectedTo(IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override { return (*direction = PINDIR_INPUT), S_OK; }
    STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override { return ++endOfStream, S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }
    STDMETHODIMP GetAllocator(IMemAllocator**) override { return VFW_E_NO_ALLOCATOR; }
    STDMETHODIMP NotifyAllocator(IMemAllocator*, BOOL) override { return S_OK; }
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
    STDMETHODIMP Receive(IMediaSample* sample) override
    {
        BYTE* bytes = nullptr;
        sample->GetPointer(&bytes);
        received.emplace_back(bytes, bytes + sample->GetActualDataLength());
        return S_OK;
    }
    STDMETHODIMP ReceiveMultiple(IMediaSample**, long, long*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveCanBlock() override { return S_FALSE; }

    CMediaTypeCopy connected;
    std::vector<std::vector<BYTE>> received;
    int endOfStream = 0;
};

TEST_F(WatermarkTest, FramesTravelThroughThePinsFromASourceToASink)
{
    const FrameCase& c = kFrames[0];
    const CMediaTypeCopy type = VideoType(c.subtype, c.width, c.height, 32);
    TestSink source, sink;
    IPin* input = filter->InputPin();
    ComPtr<IMemInputPin> memInput;
    ASSERT_EQ(input->QueryInterface(__uuidof(IMemInputPin), memInput.PutVoid()), S_OK);
    EXPECT_EQ(filter->OutputPin()->Connect(&sink, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);  // input first
    EXPECT_EQ(input->ReceiveConnection(&source, VideoType(kSubtypeNv12, 640, 480, 12).Get()), VFW_E_TYPE_NOT_ACCEPTED);
    ASSERT_EQ(input->ReceiveConnection(&source, type.Get()), S_OK);
    ASSERT_EQ(filter->OutputPin()->Connect(&sink, nullptr), S_OK);
    EXPECT_EQ(sink.connected.Get()->subtype, kSubtypeRgb32);

    const std::vector<BYTE> frame = Noise(FrameBytes(c), 13);
    FakeMediaSample sample(frame);
    EXPECT_EQ(memInput->Receive(&sample), VFW_E_WRONG_STATE);  // stopped
    ASSERT_EQ(filterObject->Run(0), S_OK);
    ASSERT_EQ(memInput->Receive(&sample), S_OK);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received[0] == Reference(c, frame));
    EXPECT_EQ(input->EndOfStream(), S_OK);
    EXPECT_EQ(sink.endOfStream, 1);

    ComPtr<IEnumPins> pins;
    ASSERT_EQ(filterObject->EnumPins(pins.Put()), S_OK);
    IPin* both[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(pins->Next(3, both, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(both[0], input);
    EXPECT_EQ(both[1], filter->OutputPin());
    for (ULONG i = 0; i < fetched; ++i) both[i]->Release();
    EXPECT_EQ(filterObject->Stop(), S_OK);
    // The pins let go of the test's source and sink before they go.
    EXPECT_EQ(input->Disconnect(), S_OK);
    EXPECT_EQ(filter->OutputPin()->Disconnect(), S_OK);
    EXPECT_EQ(input->Disconnect(), S_FALSE);
}

} // namespace
