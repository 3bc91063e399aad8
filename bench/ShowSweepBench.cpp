// The window's longest stop while the background sweep makes every scene's
// element again, in a show of 200 scenes of ten pictures (2,000 items) opened
// from a file, against its longest stop over as long a time while the studio is
// quiet (no change, no sweep): the longest time one message of the window's
// thread took to handle. The sweep is started as its period's timer starts it.
// A frame is 16 ms: no stop of the sweep may be longer.
#include <objbase.h>

#include <algorithm>
#include <cstdio>

#include "BenchHarness.h"
#include "BigShow.h"

namespace {

constexpr double kFrameSeconds = 0.016;

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

struct Stops {
    double longest = 0;       // of any message
    double longestSlice = 0;  // of the sweep's own messages
};

// Runs the thread's messages until 'done' answers true after one of them, or
// 'seconds' passed; the longest time one message took, in seconds.
template <class Done> Stops LongestMessages(double seconds, Done done)
{
    Stops stops;
    const double end = Now() + seconds;
    while (Now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            const double start = Now();
            TranslateMessage(&message);
            DispatchMessageW(&message);
            const double took = Now() - start;
            stops.longest = std::max(stops.longest, took);
            if ((message.message == WM_TIMER && message.wParam == CCorvixMavrenDlg::kShowCheckTimer) ||
                message.message == CCorvixMavrenDlg::kShowCheckSliceMessage)
                stops.longestSlice = std::max(stops.longestSlice, took);
            if (done()) return stops;
        }
    }
    return stops;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        const big_show::PictureFile picture;
        const big_show::ShowFile big(200, 200, 10, picture.BmpPath());
        big_show::Studio studio(L"bench-showsweep");
        if (!studio || !studio.Open(big) || !studio.Settle()) {
            std::fprintf(stderr, "showsweep: the show did not open or settle\n");
            result = 1;
        } else {
            CCorvixMavrenDlg& dlg = studio.Dlg();
            // The sweep's period comes now, as its timer's message comes every
            // two minutes (the timer itself keeps its period).
            const double sweepStart = Now();
            ::PostMessageW(dlg.m_hWnd, WM_TIMER, CCorvixMavrenDlg::kShowSweepTimer, 0);
            bool started = false;
            const Stops sweeping = LongestMessages(120, [&] {
                started = started || dlg.m_showCheck.Running();
                return started && !dlg.m_showCheck.Running();
            });
            const double sweepSeconds = Now() - sweepStart;
            if (!started || dlg.m_showCheck.Running()) {
                std::fprintf(stderr, "showsweep: the sweep did not run to its end\n");
                result = 1;
            }
            const double quiet = LongestMessages(std::max(sweepSeconds, 1.0), [] { return false; }).longest;
            ReportFigure("window's longest stop, quiet studio, 2000 pictures (baseline)", quiet * 1e3, "ms", 1.0);
            ReportFigure("window's longest stop during a sweep, 2000 pictures", sweeping.longest * 1e3, "ms",
                         sweeping.longest / quiet);
            ReportFigure("longest slice of the sweep, against a frame of 16 ms", sweeping.longestSlice * 1e3, "ms",
                         sweeping.longestSlice / kFrameSeconds);
            std::printf("showsweep: the sweep took %.0f ms\n", sweepSeconds * 1e3);
        }
    }
    CoUninitialize();
    return result;
}
