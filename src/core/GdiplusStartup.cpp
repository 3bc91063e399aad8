#include "core/GdiplusStartup.h"

#include <windows.h>

#include <gdiplus.h>

#include "platform/CriticalSection.h"

namespace {

struct GdiplusState {
    CriticalSection lock;
    ULONG_PTR token = 0;
    bool started = false;
    bool shutDown = false;
};

GdiplusState& State()
{
    static GdiplusState state;
    return state;
}

} // namespace

bool EnsureGdiplusStarted()
{
    GdiplusState& state = State();
    ScopedLock hold(state.lock);
    if (state.shutDown) return false;
    if (!state.started) {
        const Gdiplus::GdiplusStartupInput input;  // version 1, no callback, background thread on
        state.started = Gdiplus::GdiplusStartup(&state.token, &input, nullptr) == Gdiplus::Ok;
    }
    return state.started;
}

void ShutdownGdiplusForGood()
{
    GdiplusState& state = State();
    ScopedLock hold(state.lock);
    if (state.started) Gdiplus::GdiplusShutdown(state.token);
    state.started = false;
    state.shutDown = true;
}
