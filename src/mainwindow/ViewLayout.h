// The geometry of one view's windows: its video window, its classic properties
// panel and its HTML panel, in the window that holds the view.
#pragma once

#include <windows.h>

struct ViewLayout {
    HWND container = nullptr;   // the window that holds the view; none: the main window
    HWND htmlPanel = nullptr;   // the HTML panel, when it has a window
    SIZE panelSize{};           // the properties panel's natural size
    // Free layouts (the view inside the HTML interface): where the video window
    // goes, until a page gives another place.
    RECT viewRect{10, 10, 650, 370};
    SIZE totalSize{};
    bool panelShown = true;     // the layout places the panel below the video
    bool fit = false;           // the video fits above the panel in the total size
    RECT videoRect{};
    RECT panelRect{};
};
