// The benchmarks' small harness: best-of-N wall-clock timing and one output line
// per figure, "name: value unit (ratio x baseline)".
#pragma once

#include <functional>

// Seconds taken by the fastest of 'repeats' runs of 'body'.
double BestSeconds(const std::function<void()>& body, int repeats = 5);

void ReportFigure(const char* name, double value, const char* unit, double ratioToBaseline);
