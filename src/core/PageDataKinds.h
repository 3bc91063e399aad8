// The kinds of data a page below full access must not receive, named by what
// the data is rather than by the road it would take. Each kind has one check
// where data leaves the studio for a page:
//  - the user's paths and addresses (files, devices, widget addresses): the
//    page-event table (PageEvents.cpp) for what a page hears, and the item road
//    (a page below full access reaches only its own source's items);
//  - pixels from outside the page's own window (screen, window and game
//    captures, pictures of scenes that show one): CapturesOutsidePixels;
//  - input meant for other programs (keys, pointer): the page-event table;
//  - what a black list keeps (a listed scene, in any document that holds it):
//    the scene black list, for a scene row and for the show's document.
#pragma once

#include <windows.h>

namespace page_data {

enum Kind : unsigned {
    kNothingWithheld = 0,
    kUserPaths = 1u << 0,
    kOutsidePixels = 1u << 1,
    kOthersInput = 1u << 2,
    kBlackListed = 1u << 3,
};

inline constexpr UINT kFullAccess = 255;

// Whether a page at 'level' may receive data of 'kinds'.
constexpr bool MayReceive(UINT level, unsigned kinds) { return kinds == kNothingWithheld || level >= kFullAccess; }

} // namespace page_data
