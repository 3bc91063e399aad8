// The time from a change to the key holding it, in a show of 200 scenes of ten
// pictures (2,000 items) opened from a file, against a show of two such scenes
// (20 items): a client's change, which the record of changes names, and a
// change no road records (a source taking a side file's settings itself) made
// just before it elsewhere in the show, which the whole show's check after that
// change's idle moment finds. The studio's thread runs its messages, its timers
// too, all the while; the key's value is looked at between them. Each figure is
// the best of the rounds; the shows are opened in turns.
#include <objbase.h>

#include <algorithm>

#include "BenchHarness.h"
#include "BigShow.h"
#include "core/KRXMLParser.h"
#include "sources/VideoSource.h"

namespace {

constexpr int kRounds = 3;
constexpr DWORD kLongestMs = 30000;

// Seconds from 'change' until the key holds 'marker', the studio's thread
// running its messages meanwhile; negative when the change failed or the key
// did not get it in time. Each marker has a length of its own, so the value's
// size tells when a new show is there to be read.
template <class Change> double SecondsToKey(big_show::Studio& studio, const CString& marker, Change change)
{
    DWORD bytes = studio.ShowBytesOnKey();
    LARGE_INTEGER start, now, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!change()) return -1;
    for (ULONGLONG end = GetTickCount64() + kLongestMs; GetTickCount64() < end;) {
        big_show::Studio::RunMessagesFor(2);
        const DWORD onKey = studio.ShowBytesOnKey();
        if (onKey == bytes) continue;
        QueryPerformanceCounter(&now);
        bytes = onKey;
        if (studio.ShowOnKey().Find(marker) >= 0) return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    }
    return -1;
}

// A client names the first item of the scene view 0 shows: the record names the change.
bool NameAnItem(big_show::Studio& studio, const CString& name)
{
    const ComPtr<CVideoPlaceConfig>& scene = studio.Dlg().m_views[0]->m_currentScene;
    if (!scene || scene->m_items.empty()) return false;
    CString written = name;
    return scene->m_items.front()->PropertyCall(L"prop:cname", written, 0, CCorvixMavrenDlg::kFullAccess) == S_OK;
}

// The last picture of the last scene takes settings of a side file of its own: no road records it.
bool TakeSideFile(big_show::Studio& studio, const CString& cookies)
{
    const ComPtr<CVideoPlaceConfig>& scene = studio.Dlg().m_scenes.m_scenes.back();
    CKRXMLParser2 settings;
    if (scene->m_items.empty() ||
        FAILED(settings.LoadXml(L"<params><BrowserCookiePath>" + cookies + L"</BrowserCookiePath></params>")))
        return false;
    scene->m_items.back()->GetSource()->ApplySideFileSettings(settings.Parser());
    return true;
}

// Each change's marker: a text of a new length each time.
CString Marker(const wchar_t* what, int change)
{
    return CString(what) + CString(L'x', change + 1);
}

// The roads measured, each in a studio of its own.
enum class Road { kRecorded, kUnrecorded, kDuringSweep };

int Measure(const wchar_t* studioName, const char* figure, Road road)
{
    int changes = 0;
    return big_show::CompareSmallAndBigShows(
        studioName, figure,
        "showtokey: a show did not open or settle, a change failed, or the key did not get it in time", kRounds,
        [&](big_show::Studio& studio) {
            if (!studio.Settle()) return -1.0;
            ++changes;
            const CString name = Marker(L"named-", changes), cookies = Marker(L"C:\\cookies\\", changes);
            return SecondsToKey(studio, road == Road::kUnrecorded ? cookies : name, [&] {
                // The sweep's moment: its check makes every scene again, a few at a time.
                if (road == Road::kDuringSweep) studio.Dlg().SendMessage(WM_TIMER, CCorvixMavrenDlg::kShowSweepTimer, 0);
                return (road != Road::kUnrecorded || TakeSideFile(studio, cookies)) && NameAnItem(studio, name);
            });
        });
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result =
        Measure(L"bench-tokey", "a client's change to the key", Road::kRecorded) |
        Measure(L"bench-tokey-unrecorded", "a change no road records, to the key with the next change", Road::kUnrecorded) |
        Measure(L"bench-tokey-sweep", "a client's change made as a sweep begins, to the key", Road::kDuringSweep);
    CoUninitialize();
    return result;
}
