// The overlay window that follows the mouse while the input message thread
// routes in mode 1. Lives under the main window's overlay lock.
#pragma once

#include <windows.h>

struct MovableOverlayWindow {
    HWND window = nullptr;  // none: nothing to move; its position is the window's own
    POINT anchorOffset{};   // the point of the window that follows the mouse, unscaled
    float scale = 1;        // applied to the anchor offset
};
