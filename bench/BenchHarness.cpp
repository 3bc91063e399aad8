#include "BenchHarness.h"

#include <windows.h>

#include <cstdio>
#include <thread>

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

double RawPostMessageSeconds(int roundTrips)
{
    constexpr UINT kRawMessage = WM_APP + 1;
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const double seconds = BestSeconds([&] {
        MSG message;
        for (int trip = 0; trip < roundTrips; ++trip) {
            PostMessageW(window, kRawMessage, 0, 0);
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
    });
    DestroyWindow(window);
    return seconds / roundTrips;
}

double RawSendMessageSeconds(unsigned message, uintptr_t wParam, intptr_t lParam, int messages)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const double seconds = BestSeconds([&] {
        for (int i = 0; i < messages; ++i) SendMessageW(window, message, WPARAM(wParam), LPARAM(lParam));
    });
    DestroyWindow(window);
    return seconds / messages;
}

double BestRoundTripSeconds(const std::function<void()>& start, void* answered, int roundTrips, int repeats)
{
    double seconds = 0;
    const DWORD uiThread = GetCurrentThreadId();
    std::thread worker([&] {
        seconds = BestSeconds([&] {
            for (int i = 0; i < roundTrips; ++i) {
                start();
                WaitForSingleObject(answered, INFINITE);
            }
        }, repeats);
        PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    });
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    worker.join();
    return seconds;
}

void ReportFigure(const char* name, double value, const char* unit, double ratioToBaseline)
{
    printf("%s: %.3f %s (%.2fx baseline)\n", name, value, unit, ratioToBaseline);
    fflush(stdout);
}
