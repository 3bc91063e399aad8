// Where the output watermark goes: the largest picture that fits a share of
// the target, inside a margin, aligned (built-in: bottom right). Sizes are whole
// pixels of the target, so the picture lands on pixel edges.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mainwindow/CorvixMavrenDlg.h"
#include "views/VideoDlg.h"

CString CVideoDlg::BuildWatermarkItemXml(int width, int height)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (!owner || !owner->m_options.outputWatermark || width <= 0 || height <= 0) return CString();

    // The candidates, largest first; the last one is taken when none fits.
    std::vector<CVideoItem*> pictures;
    const float* params = MainDlgOptions::kBuiltInWatermarkParams.data();
    if (!m_watermarks.custom.empty()) {
        for (const ComPtr<CVideoItem>& item : m_watermarks.custom) pictures.push_back(item.Get());
        params = owner->m_options.watermarkParams.data();
    } else {
        for (const ComPtr<CVideoItem>& item : m_watermarks.builtIn) pictures.push_back(item.Get());
    }
    const float alignX = params[0], alignY = params[1], share = params[2], margin = params[3];
    if (pictures.empty() || !pictures.back()) return CString();

    RECT area{int(float(width) * margin), int(float(height) * margin), 0, 0};
    area.right = width - area.left;
    area.bottom = height - area.top;

    const int limitX = int(float(width) * share), limitY = int(float(height) * share);
    CVideoItem* chosen = pictures.back();
    SIZE native{};
    for (size_t n = 0; n + 1 < pictures.size(); ++n) {
        SIZE size{};
        if (pictures[n] && (pictures[n]->GetNativeSizeInt(size, 0), size.cx <= limitX && size.cy <= limitY)) {
            chosen = pictures[n];
            break;
        }
    }
    chosen->GetNativeSizeInt(native, 0);

    // A picture larger than the margin box takes the whole side, then shrinks
    // keeping its aspect ratio.
    if (area.right - area.left < native.cx) area.left = 0, area.right = width;
    if (area.bottom - area.top < native.cy) area.top = 0, area.bottom = height;
    LONG pictureWidth = native.cx, pictureHeight = native.cy;
    const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (areaWidth < native.cx || areaHeight < native.cy) {
        const int64_t fitted = native.cy ? int64_t(areaHeight) * native.cx / native.cy : 0;
        pictureHeight = areaHeight;
        if (fitted > areaWidth) pictureHeight = LONG(int64_t(areaWidth) * native.cy / native.cx);
        pictureWidth = LONG(std::min<int64_t>(fitted, areaWidth));
    }

    const LONG left = area.left + LONG(float(area.right - pictureWidth - area.left) * alignX);
    const LONG top = area.top + LONG(float(area.bottom - pictureHeight - area.top) * alignY);
    const float rect[4] = {float(left) / float(width), float(top) / float(height),
                           float(left + pictureWidth) / float(width), float(top + pictureHeight) / float(height)};
    chosen->SetEffectiveRectFromScene(rect);
    chosen->UpdateTransform();
    return GetItemObjectText(*chosen);
}
