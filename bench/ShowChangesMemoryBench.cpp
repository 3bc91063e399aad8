// The studio's memory in use over a client's changes in a show of 200 scenes of
// ten pictures (2,000 items) opened from a file: an item of the scene view 0
// shows moved every 100 ms, the studio's messages (its timers, the stored
// show's writes and the background sweep) handled all the while. After the
// whole run (10 minutes; the first argument gives another length in minutes,
// at least 2) against after its first minute. The stand-ins keep no record of
// the calls, so that only the program's own memory is measured.
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchHarness.h"
#include "BigShow.h"
#include "platform/BStr.h"
#include "standins/StandinControl.h"

namespace {

constexpr int kFullRunMinutes = 10;
constexpr DWORD kChangeEveryMs = 100;
constexpr DWORD kMinuteMs = 60000;

} // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::max(2, std::atoi(argv[1])) : kFullRunMinutes;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        ComPtr<IStandinRegistry> standins;
        if (FAILED(standins.CreateInstance(CLSID_StandinRegistry, nullptr, CLSCTX_INPROC_SERVER)) ||
            FAILED(standins->ScriptNext(BStr(L"*"), BStr(L"keep"), BStr(L"none")))) {
            std::fprintf(stderr, "showchangesmemory: the stand-ins could not be told to keep nothing\n");
            return 1;
        }
        const big_show::PictureFile picture;
        const big_show::ShowFile big(200, 200, 10, picture.BmpPath());
        big_show::Studio studio(L"bench-changesmemory");
        bool changing = studio && studio.Open(big) && studio.Settle();
        double afterFirstMinute = 0;
        const ULONGLONG start = GetTickCount64();
        for (ULONGLONG elapsed = 0; changing && elapsed < ULONGLONG(minutes) * kMinuteMs;
             elapsed = GetTickCount64() - start) {
            changing = studio.MoveAnItem();
            big_show::Studio::RunMessagesFor(kChangeEveryMs);
            if (!afterFirstMinute && elapsed >= kMinuteMs) afterFirstMinute = big_show::MemoryMegabytes();
        }
        const double last = big_show::MemoryMegabytes();
        if (!changing || !afterFirstMinute) {
            std::fprintf(stderr, "showchangesmemory: the show did not open or a change was refused\n");
            result = 1;
        }
        char name[96];
        ReportFigure("memory after 1 minute of changes, 2000 pictures (baseline)", afterFirstMinute, "MB", 1.0);
        std::snprintf(name, sizeof(name), "memory after %d minutes of changes, 2000 pictures", minutes);
        ReportFigure(name, last, "MB", afterFirstMinute ? last / afterFirstMinute : 0);
    }
    CoUninitialize();
    return result;
}
