#include "sources/OrientationWrapper.h"

#include <algorithm>
#include <utility>

#include "core/StringHelpers.h"
#include "scenes/VideoItem.h"

namespace {

// The size a picture of aspect 'aspect' takes around 'size': one side kept, the
// other grown to the aspect (rounded).
SIZE GrowToAspect(SIZE size, SIZE aspect)
{
    const float ratio = float(aspect.cx) / float(aspect.cy);
    if (ratio * float(size.cy) > float(size.cx)) return SIZE{LONG(ratio * float(size.cy) + 0.5f), size.cy};
    return SIZE{size.cx, LONG(float(size.cx) / ratio + 0.5f)};
}

RECT CentredIn(SIZE outer, SIZE inner)
{
    const LONG left = (outer.cx - inner.cx) / 2, top = (outer.cy - inner.cy) / 2;
    return RECT{left, top, left + inner.cx, top + inner.cy};
}

bool Intersect(const RECT& a, const RECT& b, RECT& overlap)
{
    overlap = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
    return overlap.left < overlap.right && overlap.top < overlap.bottom;
}

// One child: 'part' of the canvas, showing the same part of 'source' (the content
// or the cover rectangle), turned by the angle.
CString ChildXml(const RECT& part, SIZE canvas, const RECT& source, int angle, bool blurred)
{
    const float x = float(part.left) / float(canvas.cx), y = float(part.top) / float(canvas.cy);
    const float cx = float(part.right) / float(canvas.cx) - x, cy = float(part.bottom) / float(canvas.cy) - y;
    const float width = float(source.right - source.left), height = float(source.bottom - source.top);
    float crop[4] = {float(part.left - source.left) / width, float(part.top - source.top) / height,
                     float(part.right - source.left) / width, float(part.bottom - source.top) / height};
    RotateNormalizedRect(crop, 360 - angle);
    CString xml = FormatString(L"\t<object pos=\"9\" color=\"4294967295\">\r\n"
                               L"\t\t<pos x=\"%.9e\" y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\" rotate=\"%d\" />\r\n"
                               L"\t\t<crop left=\"%.9e\" top=\"%.9e\" right=\"%.9e\" bottom=\"%.9e\" />\r\n",
                               double(x), double(y), double(cx), double(cy), angle, double(crop[0]),
                               double(crop[1]), double(1 - crop[2]), double(1 - crop[3]));
    if (blurred) xml += L"\t\t<pixelshader regs2=\"0,1,0,0,0\">internal:blur16</pixelshader>\r\n";
    xml += L"\t</object>\r\n";
    return xml;
}

} // namespace

int NormalizeOrientationAngle(int angle) { return (angle % 360 + 360) % 360; }

CString OrientationWrapperXml(SIZE native, SIZE aspect, int mode, int angle)
{
    if (native.cx <= 0 || native.cy <= 0) return CString();
    angle = NormalizeOrientationAngle(angle);
    const bool aspectKnown = aspect.cx > 0 && aspect.cy > 0;
    SIZE content = aspectKnown ? GrowToAspect(native, aspect) : native;
    if (mode >= kOrientationLandscape && mode <= kOrientationContentShape && (angle == 90 || angle == 270)) {
        std::swap(native.cx, native.cy);
        std::swap(aspect.cx, aspect.cy);
        std::swap(content.cx, content.cy);
    }
    const LONG longSide = std::max(content.cx, content.cy), shortSide = std::min(content.cx, content.cy);
    SIZE canvas = content;
    bool simple = true;
    if (mode == kOrientationLandscape) {
        canvas = SIZE{longSide, shortSide};
        simple = content.cx >= content.cy;
    } else if (mode == kOrientationPortrait) {
        canvas = SIZE{shortSide, longSide};
        simple = content.cy >= content.cx;
    }
    if (simple)
        return FormatString(L"<object type=\"scene\">\r\n\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" "
                            L"aspect_cx=\"%d\" aspect_cy=\"%d\" />\r\n\t<object pos=\"9\" color=\"4294967295\">\r\n"
                            L"\t\t<pos x=\"0\" y=\"0\" cx=\"1\" cy=\"1\" rotate=\"%d\" />\r\n\t</object>\r\n</object>",
                            int(native.cx), int(native.cy), int(aspect.cx), int(aspect.cy), angle);

    const RECT canvasRect{0, 0, canvas.cx, canvas.cy};
    const RECT contentRect = CentredIn(canvas, content);
    const RECT coverRect = CentredIn(canvas, GrowToAspect(canvas, aspectKnown ? aspect : content));
    CString xml = FormatString(L"<object type=\"scene\">\r\n\t<bitmapinfoheader biWidth=\"%d\" biHeight=\"%d\" />\r\n",
                               int(canvas.cx), int(canvas.cy));
    RECT shown{}, fill{};
    const bool hasContent = Intersect(canvasRect, contentRect, shown);
    if (hasContent) xml += ChildXml(shown, canvas, contentRect, angle, false);
    if (Intersect(canvasRect, coverRect, fill)) {
        if (!hasContent) {
            xml += ChildXml(fill, canvas, coverRect, angle, true);
        } else {
            const RECT strips[] = {{fill.left, fill.top, shown.left, fill.bottom},
                                   {shown.right, fill.top, fill.right, fill.bottom},
                                   {shown.left, fill.top, shown.right, shown.top},
                                   {shown.left, shown.bottom, shown.right, fill.bottom}};
            for (const RECT& strip : strips)
                if (strip.left < strip.right && strip.top < strip.bottom)
                    xml += ChildXml(strip, canvas, coverRect, angle, true);
        }
    }
    xml += L"</object>";
    return xml;
}
