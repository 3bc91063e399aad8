// Media types handed out by capture pins: their video headers.
#pragma once

#include <strmif.h>
#include <amvideo.h>
#include <dvdmedia.h>

#include "platform/MediaType.h"

// The header of a FORMAT_VideoInfo or FORMAT_MPEGVideo type with at least 88 bytes
// of format; null otherwise.
const VIDEOINFOHEADER* GetVideoInfoHeader(const AM_MEDIA_TYPE& type);
// The header of a FORMAT_VideoInfo2 or FORMAT_MPEG2Video type with at least 112
// bytes of format; null otherwise.
const VIDEOINFOHEADER2* GetVideoInfoHeader2(const AM_MEDIA_TYPE& type);

// What a connection carries, without its format block.
struct MediaKind {
    GUID majortype = GUID_NULL;
    GUID subtype = GUID_NULL;
    bool temporalCompression = false;
};
// The pin's connection media type; its format block is freed at once.
HRESULT GetConnectionMediaKind(IPin* pin, MediaKind& kind);
