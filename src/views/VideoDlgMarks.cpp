// The operator's marks a view draws over its scene: frames around the selected
// and highlighted items, the snap guides of a drag, the tutorial and HTML-overlay
// items and, in the primary view, the other view as a picture in the picture.
// All are "invisible" objects: they show in the view, not in the outputs.
#include <algorithm>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/ObjectXmlText.h"
#include "views/VideoDlg.h"

namespace {

constexpr unsigned kWhite = 4294967295u;
constexpr unsigned kCentreLinePink = 4294920959u;  // 0xFFFF4AFF

// The guide line's colour: pink for the frame's centre line.
unsigned GuideLineColor(const CVideoDlg::SnapGuide& guide)
{
    return (guide.flags & 2) || guide.line == 0.5f ? kCentreLinePink : kWhite;
}

// The alpha byte of a 0..1 opacity; anything past 255 (or no number) is opaque.
unsigned AlphaByte(float alpha)
{
    const float scaled = alpha * 255.0f;
    if (!(scaled > -1.0f && scaled < 256.0f)) return 255;
    const unsigned byte = unsigned(int(scaled));
    return byte > 255 ? 255 : byte;
}

} // namespace

void CVideoDlg::GetItemViewRect(CVideoItem& item, float rect[4])
{
    std::copy(item.m_displayedRect, item.m_displayedRect + 4, rect);
    MapRectToView(item, rect);
}

void CVideoDlg::BuildSelectionObjectsXml(CString& text, SIZE size)
{
    const int invisible = CCorvixMavrenDlg::kOutlineInvisible;
    const CVideoItem* tutorial = m_view.m_tutorialItem.Get();
    CVideoItem* highlighted = m_view.m_highlightedItem.Get();
    const auto frame = [&](CVideoItem& item) {
        float rect[4];
        GetItemViewRect(item, rect);
        AppendInsetRectObjectXml(text, size, rect, invisible, item.m_pixAlign, kWhite);
    };
    bool highlightFramed = false;
    for (const ComPtr<CVideoItem>& item : m_view.m_selection) {
        if (!item || item.Get() == tutorial) continue;
        // A selected item that is also highlighted gets one frame, or none when hidden.
        if (item.Get() == highlighted) highlightFramed = true;
        if (item->GetVisibleRef()) frame(*item);
    }
    if (highlighted && highlighted != tutorial && !highlightFramed && highlighted->GetVisibleRef()) frame(*highlighted);
}

void CVideoDlg::BuildGuideObjectsXml(CString& text)
{
    const CCorvixMavrenDlg* owner = m_view.m_owner;
    if (!owner) return;
    const SIZE output = owner->m_settings.RenderSize();
    const bool sized = output.cx && output.cy;
    const float px = sized ? 1.0f / float(output.cx) : 0, py = sized ? 1.0f / float(output.cy) : 0;
    const SnapGuide& x = m_snapGuides[0];
    const SnapGuide& y = m_snapGuides[1];
    if ((x.flags | y.flags) != 0) {
        if (x.flags & 1) AppendInsetRectObjectXml(text, output, x.rect, 1, kNoPixAlign, kWhite);
        if (y.flags & 1) AppendInsetRectObjectXml(text, output, y.rect, 1, kNoPixAlign, kWhite);
        // A line on the snapped item's far edge is drawn on it, not a pixel past it.
        if (x.flags & 1)
            AppendMarkObjectXml(text, L"line", GuideLineColor(x), 1, kNoPixAlign, x.line == x.rect[2] ? x.line : x.line + px,
                                0, 0, 1);
        if (y.flags & 1)
            AppendMarkObjectXml(text, L"line", GuideLineColor(y), 1, kNoPixAlign, 0,
                                y.line == y.rect[3] ? y.line : y.line + py, 1, 0);
    }
    if (m_view.m_tutorialItem && m_transition.m_shaderXml.IsEmpty()) text += GetItemObjectText(*m_view.m_tutorialItem);
    if (m_view.m_overlayItem) text += GetItemObjectText(*m_view.m_overlayItem);

    const MainDlgPages& pages = owner->m_pages;
    if (m_view.m_index != 0 || pages.mixPreviewView <= 0) return;
    const float scale = std::clamp(pages.mixPreviewScale, 0.0f, 1.0f);
    const float corner = 1 - scale;
    const unsigned alpha = AlphaByte(pages.mixPreviewAlpha) << 24;
    text.AppendFormat(L"<object pos=\"9\" color=\"%u\" id=\"workspace-%u\" invisible=\"1\">\r\n"
                      L"\t<pos x=\"%.9e\" y=\"%.9e\" cx=\"%.9e\" cy=\"%.9e\" />\r\n"
                      L"\t<pixshader text=\"{ccshader_nokeynocc}\" />\r\n</object>",
                      alpha | 0xFFFFFFu, unsigned(pages.mixPreviewView), corner, corner, scale, scale);
    AppendMarkObjectXml(text, L"rect", alpha | pages.mixPreviewBorder, 1, kNoPixAlign, corner, corner, scale, scale);
}
