#include "sources/SourceObjectXml.h"

#include <algorithm>

#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"

const wchar_t kSourceObjectTemplate[] =
    L"<object>\r\n\t<bitmapinfoheader />\r\n\t<params />\r\n\t<audio />\r\n\t<tobii />\r\n</object>";

namespace {

// One halving step; the new sides are the integer halves, at least 1.
void HalveSurface(std::vector<BYTE>& pixels, SIZE& size)
{
    const LONG width = std::max<LONG>(size.cx / 2, 1), height = std::max<LONG>(size.cy / 2, 1);
    std::vector<BYTE> halved(size_t(width) * height * 4);
    for (LONG y = 0; y < height; ++y) {
        const LONG rows = std::min<LONG>(2, size.cy - 2 * y);
        for (LONG x = 0; x < width; ++x) {
            const LONG columns = std::min<LONG>(2, size.cx - 2 * x);
            for (int channel = 0; channel < 4; ++channel) {
                unsigned sum = 0;
                for (LONG dy = 0; dy < rows; ++dy)
                    for (LONG dx = 0; dx < columns; ++dx)
                        sum += pixels[(size_t(2 * y + dy) * size.cx + 2 * x + dx) * 4 + channel];
                halved[(size_t(y) * width + x) * 4 + channel] = BYTE(sum / unsigned(rows * columns));
            }
        }
    }
    pixels.swap(halved);
    size = SIZE{width, height};
}

} // namespace

void HalveSurfaceWhileOver(std::vector<BYTE>& pixels, SIZE& size, int limit)
{
    while (size.cx > limit || size.cy > limit) HalveSurface(pixels, size);
}

CString GameCapturePipeName(const CString& prefix, bool immersive, DWORD processId)
{
    const wchar_t* suffix = immersive ? L"Outbound" : L"";
    if (!prefix.IsEmpty())
        return FormatString(L"\\\\.\\pipe\\%s_CorvixGameSource%s_pid%d", prefix, suffix, int(processId));
    return FormatString(L"\\\\.\\pipe\\CorvixGameSource%s_pid%d", suffix, int(processId));
}

HRESULT GuidToString(const GUID& guid, CString& text)
{
    FormatGuid(text, guid);
    return text.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT XmlSetFloat(CKRXMLParser2& xml, const wchar_t* path, double value)
{
    return xml.SetAttribute(path, FormatString(L"%.9e", value));
}

HRESULT XmlSetUInt(CKRXMLParser2& xml, const wchar_t* path, uint32_t value)
{
    return xml.SetAttribute(path, FormatString(L"%u", value));
}
