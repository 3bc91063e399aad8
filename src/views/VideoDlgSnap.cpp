// Snapping a dragged edge onto the edges and centres of the scene's other
// items, the frame's centre lines and, for moves, the frame borders. One
// search serves the four kinds of drag; each fills the guide of its axis.
#include <algorithm>
#include <cmath>

#include "mainwindow/CorvixMavrenView.h"
#include "views/VideoDlg.h"

namespace {

constexpr float kSnapPixels = 10.0f;

float Threshold(int clientSize) { return clientSize > 0 ? kSnapPixels / float(clientSize) : 0.0f; }

bool InRange(float value, float lowest, float highest) { return value >= lowest && value <= highest; }

} // namespace

int32_t CVideoDlg::FindSnapTarget(const SnapCandidate* candidates, size_t count, int axis, float rect[4], float& line,
                                  float& delta, const std::vector<CVideoItem*>& excluded)
{
    float best = 1.0f;
    int32_t result = 0;
    if (CVideoPlaceConfig* scene = m_view.m_currentScene.Get()) {
        const auto& items = scene->m_items;
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            if (!*item || std::find(excluded.begin(), excluded.end(), item->Get()) != excluded.end()) continue;
            float view[4];
            GetItemViewRect(**item, view);
            const float low = view[axis], high = view[axis + 2];
            const float values[3] = {low, (low + high) * 0.5f, high};
            for (size_t n = 0; n < count; ++n) {
                const SnapCandidate& candidate = candidates[n];
                for (const float value : values) {
                    if (!InRange(value, candidate.lowest, candidate.highest) || !InRange(value, 0.0f, 1.0f)) continue;
                    const float distance = std::fabs(value - candidate.value);
                    if (distance >= best) continue;
                    best = distance;
                    delta = value - candidate.value;
                    line = value;
                    std::copy(view, view + 4, rect);
                    result = 1;
                }
            }
        }
    }
    for (size_t n = 0; n < count; ++n) {
        const SnapCandidate& candidate = candidates[n];
        if (!InRange(0.5f, candidate.lowest, candidate.highest)) continue;
        const float distance = std::fabs(0.5f - candidate.value);
        if (distance >= best) continue;
        best = distance;
        delta = 0.5f - candidate.value;
        line = 0.5f;
        std::fill(rect, rect + 4, 0.0f);
        result = 3;
    }
    return result;
}

int32_t CVideoDlg::SnapLowEdge(float& low, float high, int clientSize, int axis, SnapGuide& guide, CVideoItem* excluded)
{
    const float t = Threshold(clientSize);
    const SnapCandidate candidate{low, std::max(low - t, 0.0f), std::min(low + t, high)};
    float delta = 0;
    const int32_t flags = FindSnapTarget(&candidate, 1, axis, guide.rect, guide.line, delta, {excluded});
    if (flags) low += delta;
    return flags;
}

int32_t CVideoDlg::SnapHighEdge(float low, float& high, int clientSize, int axis, SnapGuide& guide, CVideoItem* excluded)
{
    const float t = Threshold(clientSize);
    const SnapCandidate candidate{high, std::max(high - t, low), std::min(high + t, 1.0f)};
    float delta = 0;
    const int32_t flags = FindSnapTarget(&candidate, 1, axis, guide.rect, guide.line, delta, {excluded});
    if (flags) high += delta;
    return flags;
}

int32_t CVideoDlg::SnapValueInRange(float& value, float lower, float upper, int clientSize, int axis, SnapGuide& guide,
                                    CVideoItem* excluded)
{
    const float t = Threshold(clientSize);
    const SnapCandidate candidate{value, std::max(lower, value - t), std::min(value + t, upper)};
    float delta = 0;
    const int32_t flags = FindSnapTarget(&candidate, 1, axis, guide.rect, guide.line, delta, {excluded});
    if (flags) value += delta;
    return flags;
}

int32_t CVideoDlg::SnapMovingRect(float& low, float& high, float lowestLow, float highestHigh, int clientSize, int axis,
                                  SnapGuide& guide, const std::vector<CVideoItem*>& excluded)
{
    const float t = Threshold(clientSize);
    // The frame borders pull an item only from outside, within twice the threshold.
    const auto againstBorder = [&guide](float shift, float& a, float& b) {
        a += shift;
        b += shift;
        std::fill(guide.rect, guide.rect + 4, -1.0f);
        guide.line = -1.0f;
        return 1;
    };
    if (low >= -2 * t && low <= 0) return againstBorder(-low, low, high);
    if (high >= 1 && high <= 1 + 2 * t) return againstBorder(1 - high, low, high);
    const float width = high - low, centre = (low + high) * 0.5f;
    const SnapCandidate candidates[3] = {
        {low, std::max(low - t, lowestLow), std::min(low + t, highestHigh - width)},
        {centre, std::max(centre - t, width * 0.5f + lowestLow), std::min(centre + t, highestHigh - width * 0.5f)},
        {high, std::max(high - t, width + lowestLow), std::min(high + t, highestHigh)},
    };
    float delta = 0;
    const int32_t flags = FindSnapTarget(candidates, 3, axis, guide.rect, guide.line, delta, excluded);
    if (flags) {
        low += delta;
        high += delta;
    }
    return flags;
}
