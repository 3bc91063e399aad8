// The studio's memory in use over a client's scene switches of view 0 in a show
// of 200 scenes of five pictures each (1,000 items) opened from a file: after 200
// switches through ten of its scenes in turn, against after the first 10 (each
// of the ten shown once). Each figure is taken with the studio's messages
// handled, as a user's studio is between switches. The stand-ins keep no record
// of the calls, so that only the program's own memory is measured.
#include <objbase.h>

#include <cstdio>

#include "BenchHarness.h"
#include "BigShow.h"
#include "platform/BStr.h"
#include "standins/StandinControl.h"

namespace {

constexpr int kScenes = 200;
constexpr int kCycle = 10;  // the scenes switched through
constexpr int kSwitches = 200;

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        ComPtr<IStandinRegistry> standins;
        if (FAILED(standins.CreateInstance(CLSID_StandinRegistry, nullptr, CLSCTX_INPROC_SERVER)) ||
            FAILED(standins->ScriptNext(BStr(L"*"), BStr(L"keep"), BStr(L"none")))) {
            std::fprintf(stderr, "showmemory: the stand-ins could not be told to keep nothing\n");
            return 1;
        }
        const big_show::PictureFile picture;
        const big_show::ShowFile big(kScenes, kScenes, 5, picture.BmpPath());
        big_show::Studio studio(L"bench-memory");
        bool switched = studio && studio.Open(big);
        double first = 0;
        for (int count = 1; count <= kSwitches && switched; ++count) {
            switched = studio.Switch(count % kCycle);
            big_show::Studio::Pump();
            if (count == kCycle) first = big_show::MemoryMegabytes();
        }
        const double last = big_show::MemoryMegabytes();
        if (!switched) {
            std::fprintf(stderr, "showmemory: the show did not open or a switch did not happen\n");
            result = 1;
        }
        ReportFigure("memory after 10 switches through 10 of 200 scenes (baseline)", first, "MB", 1.0);
        ReportFigure("memory after 200 switches through 10 of 200 scenes", last, "MB", last / first);
    }
    CoUninitialize();
    return result;
}
