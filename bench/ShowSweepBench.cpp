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

double Now()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Runs the thread's messages until 'done' answers true or 'seconds' passed;
// the longest one message took, in seconds.
template <class Done> double LongestMessage(double seconds, Done done)
{
    double longest = 0;
    const double end = Now() + seconds;
    while (!done() && Now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            const double start = Now();
            TranslateMessage(&message);
            DispatchMessageW(&message);
            longest = std::max(longest, Now() - start);
        }
    }
    return longest;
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
            // The sweep's period comes now, as its timer comes every two minutes.
            const double sweepStart = Now();
            ::SetTimer(dlg.m_hWnd, CCorvixMavrenDlg::kShowSweepTimer, 0, nullptr);
            bool started = false;
            const double sweeping = LongestMessage(120, [&] {
                started = started || dlg.m_showCheck.Running();
                return started && !dlg.m_showCheck.Running();
            });
            const double sweepSeconds = Now() - sweepStart;
            if (!started || dlg.m_showCheck.Running()) {
                std::fprintf(stderr, "showsweep: the sweep did not run to its end\n");
                result = 1;
            }
            const double quiet = LongestMessage(std::max(sweepSeconds, 1.0), [] { return false; });
            ReportFigure("window's longest stop, quiet studio, 2000 pictures (baseline)", quiet * 1e3, "ms", 1.0);
            ReportFigure("window's longest stop during a sweep, 2000 pictures", sweeping * 1e3, "ms", sweeping / quiet);
            std::printf("showsweep: the sweep took %.0f ms\n", sweepSeconds * 1e3);
        }
    }
    CoUninitialize();
    return result;
}
