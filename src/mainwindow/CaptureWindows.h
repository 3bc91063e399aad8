// The top-level windows of other programs a screen source may capture, and the
// texts that name a window: class, title and the image of its program.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/String.h"

// EnumWindows callback: appends to the std::vector<HWND> in 'list' every visible,
// titled top-level window of another process that is not a shell or store-host
// window. Always TRUE.
BOOL CALLBACK EnumCaptureWindowsProc(HWND window, LPARAM list);
// The capturable windows in EnumWindows order (top of the z-order first).
std::vector<HWND> ListCaptureWindows();

void GetWindowClassName(HWND window, CString& text);
void GetWindowTitle(HWND window, CString& text);
// The image file name of the window's process; a store application's frame
// answers for the content window it hosts. Empty when it cannot be read.
void GetWindowProcessImageName(HWND window, CString& text);
