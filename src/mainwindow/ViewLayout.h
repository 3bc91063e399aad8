// The geometry of one view's windows: its video window, its classic properties
// panel and its HTML panel, in the window that holds the view.
#pragma once

#include <windows.h>

struct ViewLayout {
    HWND container = nullptr;   // the view's own window (a secondary view's preview dialog); none: the main window
    HWND htmlPanel = nullptr;   // the HTML panel, when it has a window
    SIZE panelSize{};           // the properties panel's natural size
    // Free layouts (the view inside the HTML interface): where the video window
    // goes, until a page gives another place.
    RECT viewRect{10, 10, 650, 370};
    // The client size, "client": given there, the video fits into it above the
    // panel ('fit'); otherwise the layout computes it from the video and the panel.
    SIZE clientSize{};
    bool fit = false;
    bool panelShown = true;     // the layout places the panel below the video
    RECT videoRect{};
    RECT panelRect{};
};
