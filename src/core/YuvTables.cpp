#include "core/YuvTables.h"

INT16 g_yuvTables[kYuvTableCount][256];

namespace {

// The integer part of a single-precision product, no rounding.
INT16 Trunc(float coefficient, int value) { return INT16(int(coefficient * float(value))); }

// Fills the tables with the program's static initialisation; every user of the
// tables links this file and so runs it.
const bool g_yuvTablesFilled = (InitYuvTables(), true);

} // namespace

void InitYuvTables()
{
    INT16(&t)[kYuvTableCount][256] = g_yuvTables;
    for (int i = 0; i < 256; ++i) {
        t[kYFromR][i] = INT16(16 + Trunc(0.257f, i));
        t[kYFromG][i] = Trunc(0.504f, i);
        t[kYFromB][i] = Trunc(0.098f, i);
        t[kCbFromR][i] = INT16(128 - Trunc(0.148f, i));
        t[kCbFromG][i] = Trunc(-0.291f, i);
        t[kCbFromB][i] = Trunc(0.439f, i);
        t[kCrFromR][i] = INT16(128 + Trunc(0.439f, i));
        t[kCrFromG][i] = Trunc(-0.368f, i);
        t[kCrFromB][i] = Trunc(-0.071f, i);
        t[kRFromY][i] = Trunc(1.164f, i - 16);
        t[kRFromCb][i] = 0;
        t[kRFromCr][i] = Trunc(1.596f, i - 128);
        t[kGFromY][i] = Trunc(1.164f, i - 16);
        t[kGFromCb][i] = Trunc(-0.391f, i - 128);
        t[kGFromCr][i] = Trunc(-0.813f, i - 128);
        t[kBFromY][i] = Trunc(1.164f, i - 16);
        t[kBFromCb][i] = Trunc(2.018f, i - 128);
        t[kBFromCr][i] = 0;
    }
}
