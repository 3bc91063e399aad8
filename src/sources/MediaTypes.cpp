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
