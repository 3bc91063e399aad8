// The eight resize handles of an item in the workspace, by handle code: the
// cursors they show and the edges a drag on them moves. Resizing, cropping,
// the hit test and the cursor all read this one table.
#pragma once

#include <windows.h>

namespace workspace_handles {

struct Handle {
    const wchar_t* resizeCursor;
    UINT cropCursor;  // cursor resource of the program
    bool top, bottom, left, right;  // the edges a drag on the handle moves
};

// Codes: 0 top-right, 1 top, 2 top-left, 3 left, 4 bottom-left, 5 bottom,
// 6 bottom-right, 7 right.
inline const Handle kHandles[8] = {
    {IDC_SIZENESW, 193, true, false, false, true}, {IDC_SIZENS, 194, true, false, false, false},
    {IDC_SIZENWSE, 190, true, false, true, false}, {IDC_SIZEWE, 188, false, false, true, false},
    {IDC_SIZENESW, 189, false, true, true, false}, {IDC_SIZENS, 187, false, true, false, false},
    {IDC_SIZENWSE, 192, false, true, false, true}, {IDC_SIZEWE, 191, false, false, false, true},
};

inline bool IsCorner(const Handle& handle) { return (handle.top || handle.bottom) && (handle.left || handle.right); }

} // namespace workspace_handles
