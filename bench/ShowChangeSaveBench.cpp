// A settings save made right after a change: a client moves an item of the
// scene view 0 shows, then sets the microphone's volume (the panel's slider
// saves so on every step of a drag), in a show of 200 scenes of ten pictures
// (2,000 items) opened from a file, against the same in a show of two such
// scenes (20 items). The key holds the show before each change; each figure is
// the save alone, the fastest of all the changes; the shows are opened in turns.
#include <objbase.h>

#include <algorithm>

#include "BenchHarness.h"
#include "BigShow.h"

namespace {

constexpr int kRounds = 2;
constexpr int kChanges = 5;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = big_show::CompareSmallAndBigShows(
        L"bench-changesave", "settings save after a change",
        "showchangesave: a show did not open or settle, or a change or a save was refused", kRounds,
        [](big_show::Studio& studio) {
            double fastest = 1e300;
            for (int change = 0; change < kChanges; ++change) {
                if (!studio.Settle() || !studio.MoveAnItem()) return -1.0;
                bool saved = false;
                fastest = std::min(fastest, BestSeconds([&] { saved = studio.SaveThroughVolume(); }, 1));
                if (!saved) return -1.0;
            }
            return fastest;
        });
    CoUninitialize();
    return result;
}
