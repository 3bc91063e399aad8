// Rectangles of the unit square mapped into a frame and back, as groups map
// their items between the outer scene and the nested scene.
#include <algorithm>

#include "scenes/VideoPlaceConfig.h"

namespace {

float Width(const float rect[4]) { return rect[2] - rect[0]; }
float Height(const float rect[4]) { return rect[3] - rect[1]; }

} // namespace

void UnitRectToRect(float out[4], const float unit[4], const float frame[4])
{
    const float width = Width(frame), height = Height(frame);
    if (width == 0 || height == 0) return;
    out[0] = unit[0] * width + frame[0];
    out[1] = unit[1] * height + frame[1];
    out[2] = unit[2] * width + frame[0];
    out[3] = unit[3] * height + frame[1];
}

void RectToUnitRect(float out[4], const float rect[4], const float frame[4])
{
    const float width = Width(frame), height = Height(frame);
    if (width == 0 || height == 0) return;
    out[0] = (rect[0] - frame[0]) / width;
    out[1] = (rect[1] - frame[1]) / height;
    out[2] = (rect[2] - frame[0]) / width;
    out[3] = (rect[3] - frame[1]) / height;
}

void FrameForUnitRect(float out[4], const float target[4], const float unit[4])
{
    if (Width(target) == 0 || Height(target) == 0 || Width(unit) == 0 || Height(unit) == 0) {
        const float whole[4] = {0, 0, 1, 1};
        std::copy(whole, whole + 4, out);
        return;
    }
    const float scaleX = Width(target) / Width(unit), scaleY = Height(target) / Height(unit);
    out[0] = target[0] - unit[0] * scaleX;
    out[1] = target[1] - unit[1] * scaleY;
    out[2] = out[0] + scaleX;
    out[3] = out[1] + scaleY;
}
