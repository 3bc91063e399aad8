// The software paint of an off-screen page: a 1920x1080 BGRA frame shown in a
// layered window, against copying the same frame with memcpy. Also tells (on
// the error stream) how far the accelerated path's graphics calls get here.
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchHarness.h"
#include "html/AcceleratedPaint.h"
#include "html/CefDialog.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void ProbeAcceleratedPath()
{
    const auto graphics = CreateD3D11PaintDevice();
    HRESULT hr = graphics->CompileShaders();
    const char* step = "shader compile";
    if (SUCCEEDED(hr)) hr = graphics->LoadModule(), step = "graphics module";
    if (SUCCEEDED(hr)) hr = graphics->CreateFactory(), step = "factory";
    if (SUCCEEDED(hr)) hr = graphics->CreateDevice(0), step = "device on adapter 0";
    fprintf(stderr, "accelerated paint: %s %s (0x%08lX)\n", step, SUCCEEDED(hr) ? "ok" : "failed",
            static_cast<unsigned long>(hr));
}

} // namespace

int main()
{
    ProbeAcceleratedPath();
    CCefDialog dialog(0, nullptr);
    const HWND window = CreateWindowExW(WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                        nullptr, nullptr, nullptr);
    if (!window || !dialog.SubclassWindow(window)) return 1;
    const size_t frameBytes = size_t(kWidth) * kHeight * 4;
    std::vector<BYTE> frame(frameBytes), copy(frameBytes);
    for (size_t i = 0; i < frameBytes; ++i) frame[i] = BYTE(i * 7);

    const int kRepeats = 20;
    const double copySeconds = BestSeconds([&] { std::memcpy(copy.data(), frame.data(), frameBytes); }, kRepeats);
    const double paintSeconds = BestSeconds([&] { dialog.OnPaint(frame.data(), kWidth, kHeight); }, kRepeats);
    ReportFigure("software_paint_1080p_layered", paintSeconds * 1000.0, "ms", paintSeconds / copySeconds);
    dialog.DestroyWindow();
    return 0;
}
