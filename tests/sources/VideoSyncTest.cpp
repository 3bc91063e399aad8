// Sync groups keep their media graphs on one timeline: what each stand-in graph
// is told when sources join and the group runs.
#include <strmif.h>

#include <algorithm>

#include "common/StandinAccess.h"
#include "common/Test.h"
#include "interfaces/GraphBuilderEngine.h"
#include "interfaces/RenderEngine.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"

namespace {

constexpr wchar_t kClockTime[] = L"90000000";

class VideoSync : public StandinTest {
protected:
    void SetUp() override
    {
        engine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER);
        ASSERT_TRUE(engine);
        ScriptStandin(ControlOf(engine.Get()), L"clock", kClockTime);
    }
    void TearDown() override
    {
        for (const ComPtr<CVideoSource>& source : sources) source->m_syncGroup.Join(nullptr);
        sources.clear();
        StandinTest::TearDown();
    }
    // A source whose graph stands at 'time' on the engine's clock, running or not.
    CVideoSource& AddSource(int64_t time, bool running = false)
    {
        ComPtr<CVideoSource> source;
        CreateVideoSource(source);
        source->m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
        IGraphBuilderEngine* graph = source->m_sourceGraph.Get();
        graph->BindNode(BStr(L"Graph:Clock"), engine.Get());
        graph->SetParameter(BStr(L"stats\\graphtime"), BStr(FormatString(L"%I64d", time)));
        if (running) graph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
        ControlOf(graph)->ClearJournal();
        sources.push_back(source);
        return *source;
    }
    static std::vector<CString> Journal(const CVideoSource& source) { return JournalOf(ControlOf(source.m_sourceGraph.Get())); }
    static int64_t GraphTime(const CVideoSource& source)
    {
        BStr text;
        source.m_sourceGraph->GetParameter(BStr(L"stats\\graphtime"), text.Put());
        return _wtoi64(text.ToString());
    }
    int Count(const wchar_t* line) const
    {
        int count = 0;
        for (const ComPtr<CVideoSource>& source : sources) {
            const std::vector<CString> lines = Journal(*source);
            count += int(std::count(lines.begin(), lines.end(), CString(line)));
        }
        return count;
    }

    ComPtr<IRenderEngine> engine;
    std::vector<ComPtr<CVideoSource>> sources;
};

TEST_F(VideoSync, ALoneStoppedSourceIsResyncedOnItsOwnTimeAtTheNextRun)
{
    CVideoSource& source = AddSource(7000000);
    ASSERT_EQ(source.JoinSyncGroup(nullptr), S_OK);
    CVideoSync& group = *source.m_syncGroup.Get();
    EXPECT_NE(group.m_id, GUID_NULL);
    EXPECT_EQ(group.m_resyncPending, 1);
    EXPECT_EQ(Journal(source), (std::vector<CString>{L"GetParameter(state\\state)", L"SetParameter(state\\state, paused)"}));

    ControlOf(source.m_sourceGraph.Get())->ClearJournal();
    ASSERT_EQ(group.RunAll(), S_OK);
    EXPECT_EQ(Journal(source),
              (std::vector<CString>{L"GetParameter(state\\state)", L"SetParameter(state\\state, paused)",
                                    L"SetParameter(stats\\update, 1)", L"GetParameter(stats\\graphtime)",
                                    L"SetParameter(state\\state, stopped)", L"SetParameter(stats\\graphtime, 7000000)",
                                    L"SetParameter(stats\\update, 1)", L"GetParameter(stats\\graphtime)",
                                    L"SetParameter(state\\state, running)", L"GetParameter(state\\run)"}));
    EXPECT_EQ(group.m_resyncPending, 0);
    EXPECT_EQ(source.m_lastGraphTime, 7000000);
}

TEST_F(VideoSync, ASourceJoiningTwoRunningOnesStartsWithThemFromOneTime)
{
    CVideoSource& first = AddSource(0);
    CVideoSource& second = AddSource(0);
    ASSERT_EQ(first.JoinSyncGroup(nullptr), S_OK);
    CVideoSync* group = first.m_syncGroup.Get();
    ASSERT_EQ(second.JoinSyncGroup(group), S_OK);
    const std::pair<CVideoSource*, const wchar_t*> running[] = {{&first, L"40000000"}, {&second, L"41000000"}};
    for (const auto& [source, time] : running) {
        source->m_sourceGraph->SetParameter(BStr(L"stats\\graphtime"), BStr(time));
        source->m_sourceGraph->SetParameter(BStr(L"state\\state"), BStr(L"running"));
        ControlOf(source->m_sourceGraph.Get())->ClearJournal();
    }

    CVideoSource& third = AddSource(0);
    ASSERT_EQ(third.JoinSyncGroup(group), S_OK);
    EXPECT_EQ(group->GetCount(), 3u);
    EXPECT_EQ(Journal(first).back(), L"GetParameter(state\\run)");
    for (const CVideoSource* source : {&first, &second, &third}) {
        EXPECT_EQ(GraphTime(*source), 41000000);
        EXPECT_EQ(source->m_lastGraphTime, 41000000);
    }
    // The first graph starts; the others run from the time it started.
    EXPECT_EQ(Count(L"SetParameter(state\\state, running)"), 1);
    EXPECT_EQ(Count(L"SetParameter(state\\run, 90000000)"), 2);

    // Running already: nothing is written.
    for (const ComPtr<CVideoSource>& source : sources) ControlOf(source->m_sourceGraph.Get())->ClearJournal();
    EXPECT_EQ(group->RunAll(), S_FALSE);
    for (const ComPtr<CVideoSource>& source : sources)
        for (const CString& line : Journal(*source)) EXPECT_EQ(line.Find(L"Set"), -1) << line;
}

TEST_F(VideoSync, AGivenStartAndTheInPointHoldForEveryMember)
{
    CVideoSource& early = AddSource(0);
    CVideoSource& late = AddSource(0);
    early.m_inPoint = late.m_inPoint = 30000000;
    ASSERT_EQ(early.JoinSyncGroup(nullptr), S_OK);
    ASSERT_EQ(late.JoinSyncGroup(early.m_syncGroup.Get()), S_OK);
    CVideoSync& group = *early.m_syncGroup.Get();
    group.m_resyncPending = 0;
    const std::pair<CVideoSource*, const wchar_t*> times[] = {{&early, L"10000000"}, {&late, L"45000000"}};
    for (const auto& [source, time] : times) {
        source->m_sourceGraph->SetParameter(BStr(L"stats\\graphtime"), BStr(time));
        ControlOf(source->m_sourceGraph.Get())->ClearJournal();
    }

    // The positions remembered for the presentation are not the group's business.
    early.m_rememberPosition = 1;
    early.m_lastPosition = 5000000;
    late.m_rememberPosition = 0;
    late.m_lastPosition = 6000000;

    ASSERT_EQ(group.RunAll(123456789), S_OK);
    EXPECT_EQ(early.m_lastGraphTime, 30000000);
    EXPECT_EQ(late.m_lastGraphTime, 45000000);
    for (const auto& [source, remembered] : {std::pair{&early, L"5000000"}, std::pair{&late, L"6000000"}}) {
        CString value;
        EXPECT_EQ(source->PropertyCall(L"prop:LastPosition", value, 1, 255), S_OK);
        EXPECT_EQ(value, remembered);
    }
    EXPECT_EQ(Count(L"SetParameter(stats\\graphtime, 30000000)"), 1);
    EXPECT_EQ(Count(L"SetParameter(state\\run, 123456789)"), 2);
    EXPECT_EQ(Count(L"SetParameter(state\\state, running)"), 0);
}

TEST_F(VideoSync, TimesAreTheLargestOfTheMembers)
{
    ComPtr<CVideoSync> empty(new CVideoSync);
    EXPECT_EQ(empty->GetGraphTime(), 0);
    EXPECT_EQ(empty->GetLatestTime(), 0);
    EXPECT_EQ(empty->RunAll(), S_FALSE);

    CVideoSource& silent = AddSource(0);
    CVideoSource& clip = AddSource(0);
    ScriptStandin(ControlOf(clip.m_sourceGraph.Get()), L"duration", L"50000000");
    ASSERT_EQ(silent.JoinSyncGroup(nullptr), S_OK);
    ASSERT_EQ(clip.JoinSyncGroup(silent.m_syncGroup.Get()), S_OK);
    CVideoSync& group = *silent.m_syncGroup.Get();
    silent.m_sourceGraph->SetParameter(BStr(L"stats\\graphtime"), BStr(L"3000000"));
    clip.m_sourceGraph->SetParameter(BStr(L"stats\\graphtime"), BStr(L"8000000"));
    EXPECT_EQ(group.GetLatestTime(), 50000000);
    ControlOf(clip.m_sourceGraph.Get())->ClearJournal();
    EXPECT_EQ(group.GetGraphTime(), 8000000);
    EXPECT_EQ(Journal(clip), (std::vector<CString>{L"SetParameter(stats\\update, 1)", L"GetParameter(stats\\graphtime)"}));

    // A seek of a paused group moves every member and leaves them paused.
    EXPECT_EQ(group.Seek(20000000), S_OK);
    EXPECT_EQ(GraphTime(silent), 20000000);
    EXPECT_EQ(GraphTime(clip), 20000000);
    EXPECT_FALSE(group.IsAnyRunning());
}

} // namespace
