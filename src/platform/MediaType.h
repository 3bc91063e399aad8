// Owners of what DirectShow calls hand out in task memory: plain blocks and media
// types (their format block and object with them).
#pragma once

#include <objbase.h>
#include <strmif.h>
#include <amvideo.h>

#include "platform/ComUuid.h"

// Major types and format types, without linking the system's GUID library.
inline constexpr GUID kMediaTypeVideo = corvix_uuid::Parse("73646976-0000-0010-8000-00AA00389B71");
inline constexpr GUID kMediaTypeAudio = corvix_uuid::Parse("73647561-0000-0010-8000-00AA00389B71");
inline constexpr GUID kFormatVideoInfo = corvix_uuid::Parse("05589F80-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID kFormatWaveFormatEx = corvix_uuid::Parse("05589F81-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID kFormatMpegVideo = corvix_uuid::Parse("05589F82-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID kFormatVideoInfo2 = corvix_uuid::Parse("F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA");
inline constexpr GUID kFormatMpeg2Video = corvix_uuid::Parse("E06D80E3-DB46-11CF-B4D1-00805F6CBBEA");
// Video subtypes: the FOURCC ones are their code in the first 32 bits.
inline constexpr GUID kSubtypeNv12 = corvix_uuid::Parse("3231564E-0000-0010-8000-00AA00389B71");
inline constexpr GUID kSubtypeYuy2 = corvix_uuid::Parse("32595559-0000-0010-8000-00AA00389B71");
inline constexpr GUID kSubtypeAyuv = corvix_uuid::Parse("56555941-0000-0010-8000-00AA00389B71");
inline constexpr GUID kSubtypeRgb24 = corvix_uuid::Parse("E436EB7D-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID kSubtypeRgb32 = corvix_uuid::Parse("E436EB7E-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID kSubtypeArgb32 = corvix_uuid::Parse("773C9AC0-3274-11D0-B724-00AA006C1A01");
// The smallest format blocks that hold a VIDEOINFOHEADER and a VIDEOINFOHEADER2.
inline constexpr ULONG kVideoInfoSize = 88;
inline constexpr ULONG kVideoInfo2Size = 112;

struct TaskMemDeleter {
    void operator()(void* block) const { CoTaskMemFree(block); }
};

struct MediaTypeDeleter {
    void operator()(AM_MEDIA_TYPE* type) const
    {
        if (!type) return;
        CoTaskMemFree(type->pbFormat);
        if (type->pUnk) type->pUnk->Release();
        CoTaskMemFree(type);
    }
};
