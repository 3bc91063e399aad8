// CHtmlWindowParams: the window options of an HTML window, read from a text of
// key:value items joined by "&" ("cx:800&cy:600&flags:64"), and the window
// styles its flags add and remove.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/String.h"

struct CHtmlWindowParams {
    int32_t valid = 0;  // 1: the record holds options (a dialog's default record)
    int32_t cx = 0, cy = 0;          // initial client size, 96-DPI pixels
    int32_t min_cx = 0, min_cy = 0;  // minimum tracking size, 96-DPI pixels
    CString text;                    // window title; set beside the options text
    int32_t track = 0;               // the placement is remembered under the window name
    uint32_t flags = 0;              // the kWindow* bits
    uint32_t timeout = 0;            // first page load of a modal run, ms; 0 means 1000
    uint32_t bkgnd = 0;              // background colour (COLORREF)
    int32_t setasdefaults = 0;       // the new window keeps this record as its own default
    int32_t nopopups = 0;            // the window is not opened at all
    int32_t showcmd = SW_SHOWNORMAL; // show command of the system browser instead

    // Assigns the fields whose keys the text holds; others keep their value. Keys
    // are case-sensitive, the later of two equal keys wins, unknown keys are ignored
    // and numbers are decimal (a prefix of digits, else 0).
    void Parse(const wchar_t* options);
};

// Window flag bits.
enum : uint32_t {
    kWindowBorder = 0x1,
    kWindowCaption = 0x2,
    kWindowSizable = 0x4,
    kWindowMinimizeBox = 0x8,
    kWindowMaximizeBox = 0x10,
    kWindowTaskbarButton = 0x20,
    kWindowChild = 0x40,
    kWindowClickThrough = 0x80,
    kWindowOffscreen = 0x10000,
    kWindowExternalPopup = 0x20000,
    kWindowLayered = 0x40000,
    kWindowFrameRate60 = 0x80000,
    kWindowStartMaximized = 0x100000,
    kWindowStartMinimized = 0x200000,
    kWindowMaximizeToWorkArea = 0x400000,
    kWindowMaximizeToMonitor = 0x800000,
    kWindowExclusiveZoom = 0x1000000,
};

// What the style bits 0x1-0x80 of 'flags' remove from and add to the window
// styles; nothing for flags 0.
struct HtmlWindowStyleChange {
    DWORD removeStyle = 0, addStyle = 0, removeExStyle = 0, addExStyle = 0;
};
HtmlWindowStyleChange HtmlWindowStyles(uint32_t flags);
