#include "outputs/CorvixMavrenWatermark.h"

#include <vfwmsgs.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/PictureLoader.h"
#include "platform/BitmapHeader.h"
#include "platform/HResult.h"
#include "platform/MediaType.h"

// The fingerprints are those of the PNG files in src/resources/watermark, as
// make_pictures.py prints them.
const CCorvixMavrenWatermark::Picture CCorvixMavrenWatermark::kPictures[kPictureCount] = {
    {158, 181, 48, 0x72D37AD5u},
    {162, 140, 39, 0x3899F75Du},
    {161, 139, 39, 0x24B50354u},
    {160, 118, 34, 0xD7F1CCA2u},
    {159, 99, 28, 0x98AFB991u},
};

namespace {

// BT.601 studio range, each product truncated toward zero, sums kept to a byte.
void ConvertToYuv(CImageDrawing& picture)
{
    for (int y = 0; y < picture.Height(); ++y) {
        BYTE* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += 4) {
            const double b = p[0], g = p[1], r = p[2];
            const int luma = 16 + int(0.257 * r) + int(0.504 * g) + int(0.098 * b);
            const int u = 128 - int(0.148 * r) - int(0.291 * g) + int(0.439 * b);
            const int v = 128 + int(0.439 * r) - int(0.368 * g) - int(0.071 * b);
            p[0] = BYTE(v);
            p[1] = BYTE(u);
            p[2] = BYTE(luma);
        }
    }
}

// The frame's row stride: bits x width rounded up to bytes, then to 32-bit words.
int64_t FrameStride(int width, int bits) { return ((int64_t(bits) * width + 7) / 8 + 3) & ~int64_t(3); }

} // namespace

CCorvixMavrenWatermark::Placement CCorvixMavrenWatermark::Place(int width, int height)
{
    RECT area{width / 10, height / 10, width - width / 10, height - height / 10};
    int index = kPictureCount - 1;
    for (int i = 0; i < kPictureCount - 1; ++i) {
        if (kPictures[i].width <= width / 5 && kPictures[i].height <= height / 5) {
            index = i;
            break;
        }
    }
    const int w = kPictures[index].width, h = kPictures[index].height;
    if (area.right - area.left < w) {
        area.left = 0;
        area.right = width;
    }
    if (area.bottom - area.top < h) {
        area.top = 0;
        area.bottom = height;
    }
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    int drawnWidth = w, drawnHeight = h;
    if (areaWidth < w || areaHeight < h) {
        // Scaled to fit, keeping the aspect.
        const int fitWidth = w * areaHeight / h;
        if (fitWidth > areaWidth) {
            drawnWidth = areaWidth;
            drawnHeight = h * areaWidth / w;
        } else {
            drawnWidth = fitWidth;
            drawnHeight = areaHeight;
        }
    }
    return {index, RECT{area.right - drawnWidth, area.bottom - drawnHeight, area.right, area.bottom}};
}

CCorvixMavrenWatermark::CCorvixMavrenWatermark(IUnknown* outer, HRESULT* result)
    : CTransInPlaceFilter(L"CorvixMavrenWatermark", outer, GUID{})
{
    bool whole = true;
    for (int i = 0; i < kPictureCount; ++i) whole = LoadPicture(i) && whole;
    if (result) *result = whole ? S_OK : E_FAIL;
}

bool CCorvixMavrenWatermark::LoadPicture(int index)
{
    const Picture& picture = kPictures[index];
    CPictureLoader loader;
    loader.LoadResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture.resourceId), L"PNG",
                        CPictureLoader::kFillAlpha | CPictureLoader::kComputeHash);
    if (loader.IsEmpty() || loader.Hash() != picture.fingerprint || loader.Width() != picture.width ||
        loader.Height() != picture.height)
        return false;
    BITMAPINFOHEADER header = MakeBitmapHeader(picture.width, picture.height, 32);
    header.biSizeImage = DWORD(picture.width) * picture.height * 4;
    const int stride = picture.width * 4;
    // The loader's rows are bottom-up: start at the last one with a negative stride.
    BYTE* lastRow = const_cast<BYTE*>(loader.Pixels().data()) + ptrdiff_t(picture.height - 1) * stride;
    for (CImageDrawing* surface : {&m_rgb[index], &m_yuv[index]}) {
        surface->Attach(lastRow, &header, -stride);
        if (FAILED(surface->MakeCopy(false)) || surface->IsEmpty()) return false;
    }
    ConvertToYuv(m_yuv[index]);
    return true;
}

HRESULT CCorvixMavrenWatermark::Create(ComPtr<IBaseFilter>& filter)
{
    HRESULT made = S_OK;
    auto* created = new (std::nothrow) CCorvixMavrenWatermark(nullptr, &made);
    RETURN_HR_IF_NULL(E_OUTOFMEMORY, created);
    ComPtr<IBaseFilter> held(static_cast<IBaseFilter*>(created));
    RETURN_HR_IF(E_FAIL, FAILED(made));
    filter = held;
    return S_OK;
}

STDMETHODIMP CCorvixMavrenWatermark::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    RETURN_HR_IF_NULL(E_POINTER, object);
    if (iid == __uuidof(IKRFilterProp)) return GetInterface(static_cast<IKRFilterProp*>(this), object);
    if (iid == __uuidof(IAMovieSetup)) return GetInterface(static_cast<IAMovieSetup*>(this), object);
    return CTransInPlaceFilter::NonDelegatingQueryInterface(iid, object);
}

HRESULT CCorvixMavrenWatermark::CheckInputType(const AM_MEDIA_TYPE* type)
{
    RETURN_HR_IF_NULL(E_POINTER, type);
    if (type->majortype != kMediaTypeVideo || type->formattype != kFormatVideoInfo ||
        (type->subtype != kSubtypeRgb32 && type->subtype != kSubtypeYuy2 && type->subtype != kSubtypeAyuv))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The frame is located from the header: it must be there and describe a picture.
    if (!type->pbFormat || type->cbFormat < kVideoInfoSize) return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER& header = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
    if (header.biWidth < 1 || header.biHeight == 0 || header.biHeight == LONG(0x80000000)) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CCorvixMavrenWatermark::Transform(IMediaSample* sample)
{
    RETURN_HR_IF_NULL(E_POINTER, sample);
    AM_MEDIA_TYPE* brought = nullptr;
    if (sample->GetMediaType(&brought) == S_OK && brought) {
        const std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter> owned(brought);
        SetMediaType(brought);
    }
    // A type the filter does not take, or a sample too short for its frame, passes unchanged.
    const AM_MEDIA_TYPE* type = InputType();
    if (!type || CheckInputType(type) != S_OK) return S_OK;
    if (TestFlagBits(kDrawFlag) != S_OK) return S_OK;

    const BITMAPINFOHEADER& header = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
    const bool yuy2 = type->subtype == kSubtypeYuy2, ayuv = type->subtype == kSubtypeAyuv;
    const int bits = yuy2 ? 16 : 32;
    const int width = header.biWidth, height = std::abs(header.biHeight);
    const int64_t stride = FrameStride(width, bits);
    BYTE* buffer = nullptr;
    if (FAILED(sample->GetPointer(&buffer)) || !buffer) return S_OK;
    const long length = sample->GetActualDataLength();
    if (length < 0 || stride * height > int64_t(length) || stride > INT_MAX) return S_OK;

    const Placement placement = Place(width, height);
    if (yuy2) return DrawYuy2(buffer, int(stride), placement);

    // RGB32 rows lie bottom-up unless the height is negative; AYUV rows top-down,
    // its bytes blended like RGB32's with the alpha byte kept.
    const BITMAPINFOHEADER frameHeader = MakeBitmapHeader(width, height, 32);
    const bool bottomUp = !ayuv && header.biHeight > 0;
    CImageDrawing frame;
    frame.Attach(bottomUp ? buffer + (height - 1) * stride : buffer, &frameHeader, int(bottomUp ? -stride : stride));
    RECT rect = placement.rect;
    CImageDrawing target;
    target.AttachSurface(frame, &rect);
    if (target.IsEmpty()) return S_OK;
    std::vector<BYTE> alpha;
    if (ayuv) {
        alpha.reserve(size_t(target.Width()) * target.Height());
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) alpha.push_back(target.Row(y)[x * 4 + 3]);
    }
    RETURN_IF_FAILED(target.BlendScaled(ayuv ? &m_yuv[placement.index] : &m_rgb[placement.index], 1.0, true));
    if (ayuv) {
        const BYTE* kept = alpha.data();
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) target.Row(y)[x * 4 + 3] = *kept++;
    }
    return S_OK;
}

HRESULT CCorvixMavrenWatermark::DrawYuy2(BYTE* frame, int stride, const Placement& placement)
{
    // Whole pixel pairs: the left edge down to even (the picture then starts one
    // work pixel in), the right edge up to even.
    const RECT& rect = placement.rect;
    const int shift = rect.left & 1;
    const int left = rect.left - shift, right = rect.right + (rect.right & 1);
    const int workWidth = right - left, workHeight = rect.bottom - rect.top;
    if (workWidth <= 0 || workHeight <= 0) return S_OK;
    const BITMAPINFOHEADER workHeader = MakeBitmapHeader(workWidth, workHeight, 32);
    CImageDrawing work;
    work.Attach(nullptr, &workHeader, 0);
    RETURN_HR_IF(E_OUTOFMEMORY, work.IsEmpty());
    for (int y = 0; y < workHeight; ++y) {
        const BYTE* from = frame + ptrdiff_t(rect.top + y) * stride + left * 2;
        BYTE* to = work.Row(y);
        for (int x = 0; x < workWidth; x += 2, from += 4, to += 8) {
            to[0] = to[4] = from[3];  // V
            to[1] = to[5] = from[1];  // U
            to[2] = from[0];          // Y0
            to[6] = from[2];          // Y1
            to[3] = to[7] = 0;
        }
    }
    RECT drawn{shift, 0, shift + (rect.right - rect.left), workHeight};
    CImageDrawing target;
    target.AttachSurface(work, &drawn);
    RETURN_IF_FAILED(target.BlendScaled(&m_yuv[placement.index], 1.0, true));
    for (int y = 0; y < workHeight; ++y) {
        BYTE* to = frame + ptrdiff_t(rect.top + y) * stride + left * 2;
        const BYTE* from = work.Row(y);
        for (int x = 0; x < workWidth; x += 2, from += 8, to += 4) {
            to[0] = from[2];
            to[1] = BYTE((from[1] + from[5]) / 2);
            to[2] = from[6];
            to[3] = BYTE((from[0] + from[4]) / 2);
        }
    }
    return S_OK;
}

STDMETHODIMP CCorvixMavrenWatermark::GetFlags(ULONGLONG* flags)
{
    RETURN_HR_IF_NULL(E_POINTER, flags);
    ScopedLock lock(m_propertyLock);
    *flags = m_flags;
    return S_OK;
}

STDMETHODIMP CCorvixMavrenWatermark::SetFlags(ULONGLONG flags)
{
    ScopedLock lock(m_propertyLock);
    m_flags = flags;
    return S_OK;
}

STDMETHODIMP CCorvixMavrenWatermark::SetFlagBits(ULONGLONG bits)
{
    ScopedLock lock(m_propertyLock);
    m_flags |= bits;
    return S_OK;
}

STDMETHODIMP CCorvixMavrenWatermark::ClearFlagBits(ULONGLONG bits)
{
    ScopedLock lock(m_propertyLock);
    m_flags &= ~bits;
    return S_OK;
}

STDMETHODIMP CCorvixMavrenWatermark::TestFlagBits(ULONGLONG bits)
{
    ScopedLock lock(m_propertyLock);
    return (m_flags & bits) == bits ? S_OK : S_FALSE;
}
