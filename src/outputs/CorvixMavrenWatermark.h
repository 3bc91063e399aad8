// CCorvixMavrenWatermark: the studio's own in-place video filter that draws the
// studio's mark into the bottom-right corner of each RGB32, YUY2 or AYUV frame
// that passes. The mark comes in five sizes (PNG resources of the program); the
// largest that fits a fifth of the frame is drawn, inset by a tenth of the frame.
// Bit 0 of its flag word (IKRFilterProp) switches the drawing on; it starts set.
#pragma once

#include <windows.h>

#include "core/ImageDrawing.h"
#include "interfaces/GraphNodes.h"
#include "platform/ComPtr.h"
#include "platform/CriticalSection.h"
#include "platform/TransInPlaceFilter.h"

class CCorvixMavrenWatermark final : public CTransInPlaceFilter, public IKRFilterProp, public IAMovieSetup {
public:
    static constexpr int kPictureCount = 5;
    static constexpr ULONGLONG kDrawFlag = 1;

    struct Picture {
        WORD resourceId;
        int width, height;
        UINT32 fingerprint;  // of the PNG bytes (CPictureLoader's hash)
    };
    static const Picture kPictures[kPictureCount];

    // Where a frame of W x H gets its mark: the picture's index and the
    // rectangle (top-down frame coordinates) it is drawn into.
    struct Placement {
        int index;
        RECT rect;
    };
    static Placement Place(int width, int height);

    // 'result' is E_FAIL when a picture is missing, empty or not the studio's;
    // such a filter draws nothing and its creators discard it.
    CCorvixMavrenWatermark(IUnknown* outer, HRESULT* result);
    // A filter of its own with one reference, or the failure of its construction.
    static HRESULT Create(ComPtr<IBaseFilter>& filter);

    CORVIX_DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT CheckInputType(const AM_MEDIA_TYPE* type) override;
    HRESULT Transform(IMediaSample* sample) override;

    // IKRFilterProp
    STDMETHODIMP GetFlags(ULONGLONG* flags) override;
    STDMETHODIMP SetFlags(ULONGLONG flags) override;
    STDMETHODIMP SetFlagBits(ULONGLONG bits) override;
    STDMETHODIMP ClearFlagBits(ULONGLONG bits) override;
    STDMETHODIMP TestFlagBits(ULONGLONG bits) override;
    // IAMovieSetup: the filter is not registered as a class of its own.
    STDMETHODIMP Register() override { return E_NOTIMPL; }
    STDMETHODIMP Unregister() override { return E_NOTIMPL; }

    // The pictures: B, G, R, A and V, U, Y, A bytes, rows top-down.
    const CImageDrawing& RgbPicture(int index) const { return m_rgb[index]; }
    const CImageDrawing& YuvPicture(int index) const { return m_yuv[index]; }

private:
    bool LoadPicture(int index);
    HRESULT DrawYuy2(BYTE* frame, int stride, const Placement& placement);

    CImageDrawing m_rgb[kPictureCount];
    CImageDrawing m_yuv[kPictureCount];
    CriticalSection m_propertyLock;
    ULONGLONG m_flags = kDrawFlag;
};
