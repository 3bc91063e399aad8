// A settings save that does not change the show (a client sets the
// microphone's volume, as the panel's slider does on every step of a drag), in
// a show of 200 scenes of ten pictures (2,000 items) opened from a file and
// settled on the key, against the same save in a show of two such scenes
// (20 items). Each figure is one save of the best round; the shows are opened
// in turns.
#include <objbase.h>

#include <cstdio>

#include "BenchHarness.h"
#include "BigShow.h"

namespace {

constexpr int kRounds = 3;
constexpr int kSaves = 10;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<double> best;
    {
        const big_show::PictureFile picture;
        const big_show::ShowFile small(2, 2, 10, picture.BmpPath()), big(200, 200, 10, picture.BmpPath());
        big_show::Studio studio(L"bench-save");
        int volume = 0;
        if (studio)
            best = big_show::BestInTurns(studio, {&small, &big}, kRounds, [&](size_t) {
                if (!studio.Settle()) return -1.0;
                bool saved = true;
                const double seconds = BestSeconds([&] {
                    CString level;
                    level.Format(L"%d", 40 + ++volume % 50);
                    saved = studio.Dlg().AccessProperty(L"microphonevol", level, 0, CCorvixMavrenDlg::kFullAccess) ==
                                S_OK &&
                            saved;
                }, kSaves);
                return saved ? seconds : -1.0;
            });
    }
    CoUninitialize();
    if (best.empty()) {
        std::fprintf(stderr, "showsave: a show did not open or settle, or a save was refused\n");
        return 1;
    }
    ReportFigure("settings save, 20 pictures (baseline)", best[0] * 1e3, "ms", 1.0);
    ReportFigure("settings save, 2000 pictures", best[1] * 1e3, "ms", best[1] / best[0]);
    return 0;
}
