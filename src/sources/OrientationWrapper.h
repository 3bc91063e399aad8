// The orientation wrapper of a source: a scene object that shows the source's
// engine object turned by a quarter or half turn and, where the canvas asks for
// another shape than the content's, fitted into it with blurred fill at the sides.
#pragma once

#include <windows.h>

#include "platform/String.h"

// Orientation modes ("or_mode").
enum : int {
    kOrientationLandscape = 0,
    kOrientationPortrait = 1,
    kOrientationContentShape = 2,  // and above
};

// The wrapper's document for a picture of 'native' pixels with the aspect the
// engine reported ('aspect' 0 x 0 when it did not), before ids are given: the
// root and each child object still lack their "id". Empty when the native size
// is not positive.
CString OrientationWrapperXml(SIZE native, SIZE aspect, int mode, int angle);

// The angle of an orientation in 0 to 359 degrees.
int NormalizeOrientationAngle(int angle);
