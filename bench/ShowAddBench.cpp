// A client adds pictures ("addfile") to the scene view 0 shows: the 996th to
// 1,000th item of a show of 200 scenes opened from a file (199 of five pictures,
// the last one empty and shown), against the 6th to 10th item of a show of two
// scenes (the first of five pictures, the second empty and shown). The five
// adds are taken out again ("removesrc", not timed) and made anew; each figure
// is one add of the best round. The shows are opened in turns.
#include <objbase.h>

#include <algorithm>
#include <cstdio>

#include "BenchHarness.h"
#include "BigShow.h"
#include "scenes/VideoPlaceConfig.h"

namespace {

constexpr int kRounds = 2;
constexpr int kRepeats = 3;
constexpr int kAdds = 5;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<double> best;
    {
        const big_show::PictureFile picture;
        const big_show::ShowFile small(2, 1, 5, picture.BmpPath()), big(200, 199, 5, picture.BmpPath());
        big_show::Studio studio(L"bench-add");
        const int lastScene[] = {1, 199};
        const auto addFive = [&] {
            bool added = true;
            for (int add = 0; add < kAdds; ++add) {
                added = studio.Dlg().Call(L"addfile", picture.BmpPath(), CCorvixMavrenDlg::kFullAccess) == S_OK && added;
                big_show::Studio::Pump();
            }
            return added;
        };
        const auto removeFive = [&] {
            bool removed = studio.Dlg().m_views[0]->m_currentScene->m_items.size() == size_t(kAdds);
            for (int add = 0; add < kAdds; ++add)
                removed = studio.Dlg().Call(L"removesrc", L"0", CCorvixMavrenDlg::kFullAccess) == S_OK && removed;
            big_show::Studio::Pump();
            return removed;
        };
        if (studio)
            best = big_show::BestInTurns(studio, {&small, &big}, kRounds, [&](size_t show) {
                bool done = studio.Switch(lastScene[show]);
                big_show::Studio::Pump();
                double seconds = 1e300;
                for (int repeat = 0; repeat < kRepeats && done; ++repeat) {
                    seconds = std::min(seconds, BestSeconds([&] { done = addFive(); }, 1) / kAdds);
                    done = removeFive() && done;
                }
                return done ? seconds : -1;
            });
    }
    CoUninitialize();
    if (best.empty()) {
        std::fprintf(stderr, "showadd: a show did not open or an add or removal was refused\n");
        return 1;
    }
    ReportFigure("add of the 10th picture (baseline)", best[0] * 1e3, "ms", 1.0);
    ReportFigure("add of the 1000th picture", best[1] * 1e3, "ms", best[1] / best[0]);
    return 0;
}
