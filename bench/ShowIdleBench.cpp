// A client reads a property of the studio every 20 ms for 3 s after another
// client moved an item of the scene view 0 shows: the longest wait of a read,
// in a show of 200 scenes of ten pictures (2,000 items) opened from a file,
// against a show of two such scenes (20 items). The reads come from a thread
// of their own and reach the studio's thread as a client's calls do, through
// its messages; the studio's thread runs its messages (its timers too) all the
// while. Each figure is the best of the rounds; the shows are opened in turns.
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "BenchHarness.h"
#include "BigShow.h"

namespace {

constexpr int kRounds = 2;
constexpr DWORD kWatchMs = 3000;
constexpr DWORD kReadEveryMs = 20;
constexpr UINT kReadMessage = WM_APP + 133;

CCorvixMavrenDlg* g_studio = nullptr;

// The studio's side of a read: one property through the control surface.
LRESULT CALLBACK ReaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kReadMessage) return DefWindowProcW(window, message, wParam, lParam);
    CString value;
    return g_studio->AccessProperty(L"scenecount", value, 1, CCorvixMavrenDlg::kFullAccess);
}

// The longest wait, in seconds, of the reads made while the studio's thread
// runs its messages for the watch.
double LongestReadWait(HWND reader)
{
    std::atomic<bool> watching{true}, done{false};
    double longest = 0;
    std::thread client([&] {
        while (watching) {
            LARGE_INTEGER start, end, frequency;
            QueryPerformanceFrequency(&frequency);
            QueryPerformanceCounter(&start);
            SendMessageW(reader, kReadMessage, 0, 0);
            QueryPerformanceCounter(&end);
            longest = std::max(longest, double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
            Sleep(kReadEveryMs);
        }
        done = true;
    });
    big_show::Studio::RunMessagesFor(kWatchMs);
    watching = false;
    // The client's last read may wait for this thread.
    while (!done) big_show::Studio::RunMessagesFor(10);
    client.join();
    return longest;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WNDCLASSW readerClass{};
    readerClass.lpfnWndProc = ReaderProc;
    readerClass.hInstance = GetModuleHandleW(nullptr);
    readerClass.lpszClassName = L"CorvixBenchReader";
    RegisterClassW(&readerClass);
    const HWND reader = CreateWindowW(L"CorvixBenchReader", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      readerClass.hInstance, nullptr);
    const int result = big_show::CompareSmallAndBigShows(
        L"bench-idle", "longest read wait after a change",
        "showidle: a show did not open or settle, or the item could not be moved", kRounds,
        [&](big_show::Studio& studio) {
            g_studio = &studio.Dlg();
            // The opened show reaches the key first: the change comes to a settled studio.
            if (!reader || !studio.Settle() || !studio.MoveAnItem()) return -1.0;
            return LongestReadWait(reader);
        });
    if (reader) DestroyWindow(reader);
    CoUninitialize();
    return result;
}
