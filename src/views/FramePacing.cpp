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

namespace {

// At least once per 100 ms of frames without a wait the thread lets others run.
void YieldIfBusy(DWORD& tick)
{
    const DWORD now = GetTickCount();
    if (now - tick < 100) return;
    while (now - tick >= 100) tick += 100;
    if (!SwitchToThread()) Sleep(1);
}

} // namespace

CFramePacer::CFramePacer(IReferenceClock& clock, HANDLE wake)
    : m_clock(clock), m_wake(wake), m_timer(CreateWaitableTimerW(nullptr, FALSE, nullptr)), m_tick(GetTickCount())
{
    REFERENCE_TIME start = 0;
    m_clock.GetTime(&start);
    m_due = start;
}

bool CFramePacer::WaitForFrame(int64_t frameTime, int32_t delayMs)
{
    REFERENCE_TIME now = 0;
    m_clock.GetTime(&now);
    const FramePacing pacing = DecideFramePacing(m_due, now, frameTime, delayMs);
    if (!pacing.waitMs) {
        m_due = pacing.due;
        YieldIfBusy(m_tick);
        return true;
    }
    // An early frame still goes once the wait is over.
    const bool woken = WaitOnWake(pacing.waitMs);
    m_tick = GetTickCount();
    return !woken;
}

bool CFramePacer::WaitOnWake(DWORD ms)
{
    LARGE_INTEGER dueIn;
    dueIn.QuadPart = -int64_t(ms) * kUnitsPerMs;  // relative, 100-ns units
    if (!m_timer || !SetWaitableTimer(m_timer.Get(), &dueIn, 0, nullptr, nullptr, FALSE))
        return WaitForSingleObject(m_wake, ms) == WAIT_OBJECT_0;
    const HANDLE waits[] = {m_wake, m_timer.Get()};
    // The time-out only backs the timer up.
    const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, ms + 1000);
    if (waited == WAIT_OBJECT_0 + 1) return false;
    CancelWaitableTimer(m_timer.Get());
    return waited == WAIT_OBJECT_0;
}
