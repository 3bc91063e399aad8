// What the option properties keep of the main window: the transition, edge-effect
// and effect configurations, the output switches and watermarks, the game-source
// options, the frame timing and the switches other parts read.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/CriticalSection.h"
#include "platform/String.h"

struct MainDlgOptions {
    // The three configuration texts as the parser last wrote them.
    CString transitionXml, edgeEffectXml, effectsXml;
    CString transitionParams;           // the "transitionid" text after its first '|'
    int32_t transitionFavAdded = 0;     // "transitionfavadded"
    int32_t outputAudio = 1;            // "enableoutaudio"
    int32_t outputWatermark = 0;        // "enableoutwatermark"
    CString watermarks;                 // "watermark": comma-separated path,flag pairs
    // "watermarkparams", in its text order: the horizontal and vertical alignment,
    // the share of the target a picture may fill and the margin. The defaults
    // place a custom watermark where the built-in one sits: bottom right.
    static constexpr std::array<float, 4> kBuiltInWatermarkParams{1.0f, 1.0f, 0.2f, 0.1f};
    std::array<float, 4> watermarkParams = kBuiltInWatermarkParams;
    CString gameSourceExtraConfig;      // "gsextraconfig"
    uint32_t overlaySettings = 0;       // bit value 4: "overlayss"; handed to the overlay layers

    CriticalSection frameTimingLock;    // the composition thread reads the two below
    int32_t framePrePost = 0;           // "framepre_post", 0 to 100
    CString msaaCaps;                   // "msaacaps", written by the render engine's start-up
    int32_t sliCrossfire = 0;           // "slicrossfire"
    int32_t sourcePropertiesNewDialog = 0;  // "experimental:srcpropnewdlg"
    int32_t sourceSelection = 0;            // "experimental:srcsel"
    // Viewport behaviour: "vpshowsrcprop", "vpselsrclocked", "vpallowfilesdrop",
    // "vpallowsrccrop", "vpallowsrcrotate".
    int32_t viewportShowSourceProperties = 1, viewportSelectLocked = 0, viewportAllowFileDrop = 1,
            viewportAllowCrop = 1, viewportAllowRotate = 1;
    std::atomic<int64_t> mixerAdapter{0};   // "mixeradapter"
};
