// A client's scene switch of view 0 ("scene" set through the control surface)
// between two scenes of five pictures each, in a show of 200 such scenes (1,000
// items) opened from a file, against the same switch in a show of four such
// scenes; and between two scenes of ten pictures in a show of 200 such scenes
// (2,000 items), against the same switch in a show of four such scenes: a
// switch costs what the items of its scenes cost, so each show is measured
// against a small one of the same scenes. The shows are opened in turns; each
// figure is the best pair of switches (there and back).
#include <objbase.h>

#include <cstdio>

#include "BenchHarness.h"
#include "BigShow.h"

namespace {

constexpr int kRounds = 3;
constexpr int kPairs = 4;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<double> best;
    {
        const big_show::PictureFile picture;
        const big_show::ShowFile small(4, 4, 5, picture.BmpPath()), big(200, 200, 5, picture.BmpPath()),
            smallOfTen(4, 4, 10, picture.BmpPath()), biggest(200, 200, 10, picture.BmpPath());
        big_show::Studio studio(L"bench-switch");
        if (studio)
            best = big_show::BestInTurns(studio, {&small, &big, &smallOfTen, &biggest}, kRounds, [&](size_t) {
                bool switched = studio.Switch(0);
                big_show::Studio::Pump();
                const double seconds = BestSeconds([&] {
                    switched = studio.Switch(1) && switched;
                    big_show::Studio::Pump();
                    switched = studio.Switch(0) && switched;
                    big_show::Studio::Pump();
                }, kPairs) / 2;
                return switched ? seconds : -1;
            });
    }
    CoUninitialize();
    if (best.empty()) {
        std::fprintf(stderr, "showswitch: a show did not open or a switch did not happen\n");
        return 1;
    }
    ReportFigure("scene switch in 4 scenes of 5 pictures (baseline)", best[0] * 1e3, "ms", 1.0);
    ReportFigure("scene switch in 200 scenes of 5 pictures", best[1] * 1e3, "ms", best[1] / best[0]);
    ReportFigure("scene switch in 4 scenes of 10 pictures (baseline)", best[2] * 1e3, "ms", 1.0);
    ReportFigure("scene switch in 200 scenes of 10 pictures", best[3] * 1e3, "ms", best[3] / best[2]);
    return 0;
}
