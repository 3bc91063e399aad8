// A settings save that does not change the show (a client sets the
// microphone's volume, as the panel's slider does on every step of a drag), in
// a show of 200 scenes of ten pictures (2,000 items) opened from a file and
// settled on the key, against the same save in a show of two such scenes
// (20 items). Each figure is one save of the best round; the shows are opened
// in turns.
#include <objbase.h>

#include "BenchHarness.h"
#include "BigShow.h"

namespace {

constexpr int kRounds = 3;
constexpr int kSaves = 10;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = big_show::CompareSmallAndBigShows(
        L"bench-save", "settings save", "showsave: a show did not open or settle, or a save was refused", kRounds,
        [](big_show::Studio& studio) {
            if (!studio.Settle()) return -1.0;
            bool saved = true;
            const double seconds = BestSeconds([&] { saved = studio.SaveThroughVolume() && saved; }, kSaves);
            return saved ? seconds : -1.0;
        });
    CoUninitialize();
    return result;
}
