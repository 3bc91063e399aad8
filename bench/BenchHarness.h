// The benchmarks' small harness: best-of-N wall-clock timing and one output line
// per figure, "name: value unit (ratio x baseline)".
#pragma once

#include <cstdint>
#include <functional>

// Seconds taken by the fastest of 'repeats' runs of 'body'.
double BestSeconds(const std::function<void()>& body, int repeats = 5);

// Seconds of the fastest of 'repeats' runs of 'roundTrips' round trips, timed on
// a worker while this thread runs its message loop: each starts with 'start'
// and ends when this thread signals 'answered' (an auto-reset event).
double BestRoundTripSeconds(const std::function<void()>& start, void* answered, int roundTrips, int repeats);

// Seconds of one raw PostMessage round trip on this thread: posted to a plain
// window of its own and dispatched by a PeekMessage loop; best of several runs.
double RawPostMessageSeconds(int roundTrips);

// Seconds of one raw SendMessage of 'message' to a plain window of this thread
// (its own procedure answers); best of several runs.
double RawSendMessageSeconds(unsigned message, uintptr_t wParam, intptr_t lParam, int messages);

void ReportFigure(const char* name, double value, const char* unit, double ratioToBaseline);
