// A client reads a property of the studio every 20 ms for 3 s after another
// client moved an item of the scene view 0 shows: the longest wait of a read,
// in a show of 200 scenes of ten pictures (2,000 items) opened from a file,
// against a show of two such scenes (20 items). The reads come from a thread
// of their own and reach the studio's thread as a client's calls do, through
// its messages; the studio's thread runs its messages (its timers too) all the
// while. Each figure is the best of the rounds; the shows are opened in turns.
// A third figure, for comparison, is the platform's own share: the same reads
// while another thread writes a registry value as long as the big show's text
// and nothing in the studio changes (the key's write after a change is one such
// write, and the registry's server answers no other call while it takes one).
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "BenchHarness.h"
#include "BigShow.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoPlaceConfig.h"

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

// The same reads while another thread writes a value of 'chars' characters
// to a scratch key, half way through the watch.
double LongestReadWaitWhileTheRegistryTakes(HWND reader, size_t chars)
{
    wchar_t key[96];
    std::swprintf(key, std::size(key), L"Software\\CorvixMavrenBench\\registry-share-%lu", GetCurrentProcessId());
    const std::wstring text(chars, L'x');
    std::thread writer([&] {
        Sleep(kWatchMs / 2);
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Placements", REG_SZ, text.c_str(), DWORD((chars + 1) * sizeof(wchar_t)));
    });
    const double longest = LongestReadWait(reader);
    writer.join();
    RegDeleteKeyW(HKEY_CURRENT_USER, key);
    return longest;
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<double> best;
    {
        const big_show::PictureFile picture;
        const big_show::ShowFile small(2, 2, 10, picture.BmpPath()), big(200, 200, 10, picture.BmpPath());
        big_show::Studio studio(L"bench-idle");
        WNDCLASSW readerClass{};
        readerClass.lpfnWndProc = ReaderProc;
        readerClass.hInstance = GetModuleHandleW(nullptr);
        readerClass.lpszClassName = L"CorvixBenchReader";
        RegisterClassW(&readerClass);
        const HWND reader = CreateWindowW(L"CorvixBenchReader", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          readerClass.hInstance, nullptr);
        if (studio && reader) {
            g_studio = &studio.Dlg();
            int moves = 0;
            best = big_show::BestInTurns(studio, {&small, &big}, kRounds, [&](size_t) {
                // The opened show reaches the key first: the change comes to a settled studio.
                if (!studio.Settle()) return -1.0;
                const ComPtr<CVideoPlaceConfig>& scene = studio.Dlg().m_views[0]->m_currentScene;
                if (!scene || scene->m_items.empty()) return -1.0;
                CString position;
                position.Format(L"0.%d,0.1,0.9,0.8", 1 + ++moves % 8);
                if (scene->m_items.front()->PropertyCall(L"prop:pos", position, 0, CCorvixMavrenDlg::kFullAccess) != S_OK)
                    return -1.0;
                return LongestReadWait(reader);
            });
            if (!best.empty()) {
                double registryShare = 1e300;
                for (int round = 0; round < kRounds; ++round)
                    registryShare = std::min(registryShare, LongestReadWaitWhileTheRegistryTakes(
                                                                reader, size_t(studio.Dlg().PresentationXml().GetLength())));
                best.push_back(registryShare);
            }
            DestroyWindow(reader);
        }
    }
    CoUninitialize();
    if (best.empty()) {
        std::fprintf(stderr, "showidle: a show did not open or settle, or the item could not be moved\n");
        return 1;
    }
    ReportFigure("longest read wait after a change, 20 pictures (baseline)", best[0] * 1e3, "ms", 1.0);
    ReportFigure("longest read wait after a change, 2000 pictures", best[1] * 1e3, "ms", best[1] / best[0]);
    ReportFigure("longest read wait while the registry takes a value as long as the 2000-picture text, no change",
                 best[2] * 1e3, "ms", best[2] / best[0]);
    return 0;
}
