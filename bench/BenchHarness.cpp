#include "BenchHarness.h"

#include <windows.h>

#include <cstdio>

double BestSeconds(const std::function<void()>& body, int repeats)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        body();
        QueryPerformanceCounter(&end);
        const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (seconds < best) best = seconds;
    }
    return best;
}

void ReportFigure(const char* name, double value, const char* unit, double ratioToBaseline)
{
    printf("%s: %.3f %s (%.2fx baseline)\n", name, value, unit, ratioToBaseline);
    fflush(stdout);
}
