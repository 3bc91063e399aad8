// Where a studio's main window (the HTML shell or the classic window) opens
// beside the windows of the studios that started before it.
#pragma once

#include <windows.h>

#include <cstdint>

// Moves 'window' from where it would open alone a title bar's height lower and
// further right per earlier studio ('instance' 1 is the first), so that it
// covers none of theirs whole, within the work area. A maximized or minimized
// window stays where the system put it.
void PlaceOffEarlierStudios(HWND window, uint32_t instance);
