#include "sources/MediaTypes.h"

#include "platform/ComUuid.h"

namespace {
constexpr GUID kFormatVideoInfo = corvix_uuid::Parse("05589F80-C356-11CE-BF01-00AA0055595A");
constexpr GUID kFormatMpegVideo = corvix_uuid::Parse("05589F82-C356-11CE-BF01-00AA0055595A");
constexpr GUID kFormatVideoInfo2 = corvix_uuid::Parse("F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA");
constexpr GUID kFormatMpeg2Video = corvix_uuid::Parse("E06D80E3-DB46-11CF-B4D1-00805F6CBBEA");
constexpr ULONG kVideoInfoSize = 88;
constexpr ULONG kVideoInfo2Size = 112;
} // namespace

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

void MediaTypeDeleter::operator()(AM_MEDIA_TYPE* type) const
{
    if (!type) return;
    CoTaskMemFree(type->pbFormat);
    if (type->pUnk) type->pUnk->Release();
    CoTaskMemFree(type);
}
