// The baseline of the queue benchmarks: a raw PostMessage round trip. The worker
// posts the message to a window of this thread, which signals the worker back.
#pragma once

#include <windows.h>

#include "BenchHarness.h"
#include "platform/Handles.h"
#include "platform/Wnd.h"

// Signalled by the window for each message (auto-reset); a benchmark's other
// round trips may end on it too.
inline HANDLE RoundTripAnswered()
{
    static const UniqueHandle answered(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    return answered.Get();
}

class CRawRoundTripWindow : public CWnd {
public:
    static constexpr UINT kMessage = WM_APP + 1;
    CRawRoundTripWindow()
    {
        CreateEx(0, RegisterWindowClass(L"CorvixRawRoundTrip"), L"", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0);
    }
    // Seconds of the best of 'repeats' runs of 'roundTrips' raw round trips.
    double Seconds(int roundTrips, int repeats)
    {
        return BestRoundTripSeconds([&] { ::PostMessageW(m_hWnd, kMessage, 0, 0); }, RoundTripAnswered(), roundTrips,
                                    repeats);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kMessage) return CWnd::WindowProc(message, wParam, lParam);
        SetEvent(RoundTripAnswered());
        return 0;
    }
};
