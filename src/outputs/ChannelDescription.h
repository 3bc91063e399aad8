// CChannelDescription: what the output code reads of a channel description, read
// in one pass through one table of paths, defaults and bounds. The start, the
// target resolution and the channel commands (paths below a "cmd" element) all
// read it this way.
#pragma once

#include <windows.h>

#include <cstdint>

#include "interfaces/RenderEngine.h"
#include "platform/String.h"

class CKRXMLParser2;

struct CChannelDescription {
    // Frame sizes beyond this are refused: the render engine is not asked for them.
    static constexpr int32_t kMaxFrameSide = int32_t(kRenderEngineLargestSide);

    // Root attributes.
    CString name, rtmpUrl, streamName, file, fileType, extraConfig;
    CString view, videoItem, videoItemSource, scene;  // texts as given; see the flags
    bool hasView = false, hasVideoItem = false, hasVideoItemSource = false, hasScene = false;
    int64_t replayTime = 0;
    int32_t run = 1;
    // "configuration".
    CString ctxShareId, priority;
    bool hasPriority = false;
    // "configuration\video".
    CString videoCodec, hwCodec, aspectMode;
    int32_t width = 0, height = 0, mipmap = 0, noise = 0;
    uint32_t biCompression = 0, biBitCount = 0, convMethod = 0, outArgb = 0, outPremul = 1;
    int64_t frameTime = 0, frameTimeModeReset = 0;
    int32_t frameTimeMode = 1, bitrate = 400000, keyFrameRate = 4;
    // "configuration\video\pad".
    uint64_t padColor = 0xFF000000;
    int32_t padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
    // "configuration\audio".
    CString audioCodec, audioFormat;
    int32_t audioBitrate = 32000, audioEnable = 0, soundDevice = 0, multitrack = 0;

    // The view index of "view": it must not be negative; a text that is not a
    // number reads as 0.
    int32_t ViewIndex() const;

    // Reads every value below 'prefix' (empty: the root; "cmd 0\" for a command).
    // A width or height below 1 gives both the studio's 'outputSize'; a side above
    // kMaxFrameSide is E_INVALIDARG.
    HRESULT Read(CKRXMLParser2& document, const wchar_t* prefix, SIZE outputSize);
    // Loads the text, then Read.
    HRESULT Load(const wchar_t* text, SIZE outputSize);
    // What a start needs beyond Read: a name, and a "view" that is not negative.
    HRESULT CheckStart() const;
};
