// The game search of a capture source over 50 hooked games with 10 patterns,
// against a raw MSXML parse of its description; and a 20-star wildcard pattern
// on a 260-character name, against comparing two such texts.
#include <objbase.h>

#include "BenchHarness.h"
#include "core/ProcessQueries.h"
#include "core/XmlDom.h"
#include "model/CorvixGameSourceXML.h"
#include "platform/BStr.h"

namespace {

constexpr int kGames = 50;
constexpr int kRounds = 200;

// Image paths from a table: the search itself is timed, not the system's answers.
class TableProcesses : public GameSearchProcesses {
public:
    CString ImagePath(DWORD process) override
    {
        return FormatString(L"\\device\\harddiskvolume2\\games\\title%u\\bin\\game%u.exe", process, process);
    }
    const ProcessParents& Parents() override { return m_table; }
    const ProcessImages& Images() override { return m_images; }

private:
    ProcessParents m_table;
    ProcessImages m_images;
};

CString Description()
{
    CString patterns;
    for (int i = 0; i < 10; ++i) patterns.AppendFormat(L"%sother%d*.exe", i ? L"|" : L"", i);
    patterns += L"|\\device\\*\\title49\\bin\\game49.exe";
    return FormatString(L"<src pid=\"0\" GapiType=\"dx11\" handle=\"5\" imagename=\"%s\" searchrelated=\"1\" />",
                        patterns);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CCorvixGameSourceXML games;
    for (int i = 0; i < kGames; ++i) {
        CCorvixGameSourceXML_src game;
        game.m_pid = DWORD(i);
        game.m_gapiType = L"dx11";
        game.m_handle = uint64_t(i);
        games.m_sources.push_back(game);
    }
    const CString description = Description();
    TableProcesses processes;
    int score = 0;
    const double search = BestSeconds([&] {
        for (int round = 0; round < kRounds; ++round) {
            CCorvixGameSourceXML_src found;
            int32_t renderFix = 0;
            CString filter;
            score += games.FindGameSource(description, found, renderFix, filter, 0, processes);
        }
    });
    const double parse = BestSeconds([&] {
        for (int round = 0; round < kRounds; ++round) {
            ComPtr<IXMLDOMDocument> document;
            CreateDomDocument(kClsidFreeThreadedDomDocument30, document);
            VARIANT_BOOL parsed = VARIANT_FALSE;
            document->loadXML(BStr(description), &parsed);
        }
    });
    ReportFigure("game_search_50_games_10_patterns", search / kRounds * 1e6, "us", search / parse);

    CString name(L'a', 259), other(L'a', 259), pattern;
    name += L'b';
    other += L'b';
    for (int i = 0; i < 20; ++i) pattern += L"*a";
    pattern += L"c";  // never matches: every star is tried against the whole rest
    constexpr int kMatches = 2000;
    // Read anew each time, so the comparison is not taken out of the loop.
    const wchar_t* volatile left = name;
    const wchar_t* volatile right = other;
    int matched = 0;
    const double wildcard = BestSeconds([&] {
        for (int i = 0; i < kMatches; ++i) matched += WildcardMatch(name, pattern) ? 1 : 0;
    });
    const double compare = BestSeconds([&] {
        for (int i = 0; i < kMatches; ++i) matched += wcscmp(left, right) == 0 ? 1 : 0;
    });
    ReportFigure("wildcard_20_stars_260_chars", wildcard / kMatches * 1e6, "us", wildcard / compare);
    CoUninitialize();
    volatile int keep = score + matched;
    (void)keep;
    return 0;
}
