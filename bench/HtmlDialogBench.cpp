// Two HTML dialog figures. A message through the dialog's window procedure while
// pages have subscribed to 20 other messages, against the same message sent to
// a plain dialog. The border search of a 1920x1080 32-bit frame with a 10-pixel
// margin, against copying the frame with memcpy.
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchHarness.h"
#include "html/ControlHtmlDlg.h"

namespace {

constexpr UINT kMessage = WM_USER + 200;
constexpr int kMessages = 20000;

void BenchWindowProc()
{
    const HWND plain = ::CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr,
                                         nullptr);
    const HWND subclassed = ::CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                                              nullptr, nullptr);
    CControlHtmlDlg dialog(nullptr);
    if (!plain || !subclassed || !dialog.SubclassWindow(subclassed)) return;
    for (UINT other = 0; other < 20; ++other) dialog.m_messageSubscriptions[kMessage + 1 + other] = {L"frame"};

    const auto send = [](HWND window) {
        return [window] {
            for (int i = 0; i < kMessages; ++i) ::SendMessageW(window, kMessage, WPARAM(i), 0);
        };
    };
    const double plainSeconds = BestSeconds(send(plain), 7);
    const double dialogSeconds = BestSeconds(send(subclassed), 7);
    ReportFigure("html_dialog_window_proc_message", dialogSeconds / kMessages * 1e9, "ns",
                 dialogSeconds / plainSeconds);
    dialog.DestroyWindow();
    ::DestroyWindow(plain);
}

void BenchAutoCrop()
{
    constexpr LONG kWidth = 1920, kHeight = 1080, kMargin = 10;
    const size_t pixelBytes = size_t(kWidth) * kHeight * 4;
    CControlHtmlDlg dialog(nullptr);
    std::vector<BYTE>& frame = dialog.m_lastFrame;
    frame.assign(sizeof(BITMAPINFOHEADER) + pixelBytes, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(pixelBytes);
    std::memcpy(frame.data(), &header, sizeof(header));
    // A uniform border of 10 pixels around a picture of varied colours.
    BYTE* pixels = frame.data() + sizeof(header);
    for (LONG y = kMargin; y < kHeight - kMargin; ++y)
        for (LONG x = kMargin; x < kWidth - kMargin; ++x) {
            BYTE* pixel = pixels + (size_t(y) * kWidth + x) * 4;
            pixel[0] = BYTE(x * 7 + 40), pixel[1] = BYTE(y * 3 + 40), pixel[2] = BYTE((x ^ y) | 0x40);
        }
    std::vector<BYTE> copy(pixelBytes);
    const double copySeconds = BestSeconds([&] { std::memcpy(copy.data(), pixels, pixelBytes); }, 20);
    RECT crop{};
    const double cropSeconds = BestSeconds([&] { dialog.GetAutoCrop(crop, 0); }, 20);
    if (crop.left != kMargin || crop.top != kMargin) fprintf(stderr, "auto crop: unexpected rectangle\n");
    ReportFigure("html_dialog_auto_crop_1080p", cropSeconds * 1000.0, "ms", cropSeconds / copySeconds);
}

} // namespace

int main()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BenchWindowProc();
    BenchAutoCrop();
    ::CoUninitialize();
    return 0;
}
