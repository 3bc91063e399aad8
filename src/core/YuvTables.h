// Integer lookup tables between 8-bit RGB and BT.601 studio-range YCbCr.
// A conversion adds three entries: Y = T[kYFromR][R] + T[kYFromG][G] + T[kYFromB][B],
// and so on for each output. Entries are single-precision products truncated
// toward zero; users clamp the RGB results where they need to.
#pragma once

#include <windows.h>

enum YuvTable {
    kYFromR, kYFromG, kYFromB,
    kCbFromR, kCbFromG, kCbFromB,
    kCrFromR, kCrFromG, kCrFromB,
    kRFromY, kRFromCb, kRFromCr,
    kGFromY, kGFromCb, kGFromCr,
    kBFromY, kBFromCb, kBFromCr,
    kYuvTableCount
};

// Filled once during the program's static initialisation, before any user.
extern INT16 g_yuvTables[kYuvTableCount][256];

void InitYuvTables();
