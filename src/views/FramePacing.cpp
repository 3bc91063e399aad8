#include "views/FramePacing.h"

#include <algorithm>

namespace {
constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kLeadTime = 100 * kUnitsPerMs;  // frames go to the engine up to 100 ms early
constexpr int64_t kLowestFrameTime = 100000;
} // namespace

int64_t EffectiveFrameTime(int64_t frameTime)
{
    return frameTime < 1 ? kLowestFrameTime : frameTime;
}

FramePacing DecideFramePacing(int64_t due, int64_t clock, int64_t frameTime, int32_t delayMs)
{
    const int64_t step = EffectiveFrameTime(frameTime);
    const int64_t now = clock - int64_t(delayMs) * kUnitsPerMs;
    FramePacing pacing;
    pacing.due = due;
    if (now + kLeadTime < due) {
        pacing.waitMs = DWORD(std::max<int64_t>(1, (due - now - kLeadTime) / kUnitsPerMs));
        return pacing;
    }
    if (now >= due) {
        // The grid point after now, then one frame more; computed at once so
        // that a long stall costs no loop.
        const int64_t behind = (now - due) / step;
        pacing.due = due + (behind + 2) * step;
    }
    return pacing;
}
