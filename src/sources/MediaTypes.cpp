#include "sources/MediaTypes.h"

const VIDEOINFOHEADER* GetVideoInfoHeader(const AM_MEDIA_TYPE& type)
{
    const bool video = type.formattype == kFormatVideoInfo || type.formattype == kFormatMpegVideo;
    if (!video || type.cbFormat < kVideoInfoSize || !type.pbFormat) return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

const VIDEOINFOHEADER2* GetVideoInfoHeader2(const AM_MEDIA_TYPE& type)
{
    const bool video = type.formattype == kFormatVideoInfo2 || type.formattype == kFormatMpeg2Video;
    if (!video || type.cbFormat < kVideoInfo2Size || !type.pbFormat) return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
}

HRESULT GetConnectionMediaKind(IPin* pin, MediaKind& kind)
{
    if (!pin) return E_POINTER;
    AM_MEDIA_TYPE type{};
    const HRESULT read = pin->ConnectionMediaType(&type);
    if (FAILED(read)) return read;
    kind.majortype = type.majortype;
    kind.subtype = type.subtype;
    kind.temporalCompression = type.bTemporalCompression != FALSE;
    CoTaskMemFree(type.pbFormat);
    if (type.pUnk) type.pUnk->Release();
    return S_OK;
}
