// PowerPoint sources: the slide show started through PowerPoint's automation,
// its frame window captured, and the slide properties.
#include <vector>

#include "sources/SourceWorld.h"
#include "sources/VideoItemPowerPoint.h"

namespace {

constexpr HRESULT kBadArguments = HRESULT_FROM_WIN32(ERROR_BAD_ARGUMENTS);
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

class PowerPointSource : public StandinTest {
protected:
    void SetUp() override { world.dlg.m_renderEngine = world.engine; }
    void TearDown() override
    {
        world.source->Disconnect();
        StandinTest::TearDown();
    }
    HRESULT Open()
    {
        world.source->m_type = kSourcePowerPoint;
        world.source->m_item = L"C:\\talk.pptx";
        return world.source->Connect();
    }
    HRESULT Property(const wchar_t* name, CString& value, bool get)
    {
        return world.source->PropertyCall(name, value, get ? 1 : 0, 255);
    }
    CString Read(const wchar_t* name)
    {
        CString value;
        const HRESULT hr = Property(name, value, true);
        return SUCCEEDED(hr) ? value : FormatString(L"0x%08X", unsigned(hr));
    }
    HRESULT Write(const wchar_t* name, const wchar_t* text)
    {
        CString value = text;
        return Property(name, value, false);
    }
    std::vector<CString> Calls(const wchar_t* part) const
    {
        std::vector<CString> found;
        for (const CString& line : JournalOf(FindStandin(L"ppt")))
            if (line.Find(part) >= 0) found.push_back(line);
        return found;
    }

    SourceWorld world;
};

TEST_F(PowerPointSource, TheShowStartsAtTheRememberedSlideAndCapturesItsFrameWindow)
{
    world.source->m_rememberPosition = 1;
    world.source->m_lastPosition = 4;
    ASSERT_EQ(Open(), S_OK);
    EXPECT_EQ(Calls(L"Open"), (std::vector<CString>{L"Presentations.Open(C:\\talk.pptx, 0, 0, 0)"}));
    EXPECT_EQ(Calls(L"Settings."), (std::vector<CString>{L"Settings.put_AdvanceMode(1)", L"Settings.put_ShowType(2)",
                                                         L"Settings.put_ShowScrollbar(0)", L"Settings.Run()"}));
    EXPECT_EQ(Calls(L"GotoSlide"), (std::vector<CString>{L"View.GotoSlide(4, 0)"}));
    wchar_t title[32] = {};
    ASSERT_TRUE(IsWindow(world.source->m_window));
    GetWindowTextW(world.source->m_window, title, 32);
    EXPECT_STREQ(title, L"slide show frame");

    EXPECT_EQ(Read(L"PptSlide"), L"4");
    EXPECT_EQ(Read(L"PptNumOfSlides"), L"5");
    EXPECT_EQ(Read(L"itemavail"), L"1");
    EXPECT_EQ(Write(L"NextSlide", L""), S_OK);
    EXPECT_EQ(world.source->m_lastPosition, 5);
    EXPECT_EQ(Write(L"NextSlide", L""), kBadArguments);
    EXPECT_EQ(Write(L"PptSlide", L"0"), kBadArguments);
    EXPECT_EQ(Read(L"PptSlide"), L"5");
    EXPECT_EQ(Write(L"PrevSlide", L""), S_OK);
    EXPECT_EQ(Read(L"PptSlide"), L"4");
    EXPECT_EQ(Read(L"NextSlide"), L"0x80004001");
    EXPECT_EQ(Read(L"NoSuchName"), FormatString(L"0x%08X", unsigned(kNotFound)));

    // Letting the source go closes the presentation and ends PowerPoint.
    world.source->Disconnect();
    EXPECT_EQ(Calls(L"Close"), (std::vector<CString>{L"Presentation.Close()"}));
    EXPECT_EQ(Calls(L"Quit"), (std::vector<CString>{L"Application.Quit()"}));
}

TEST_F(PowerPointSource, WithoutRememberingTheShowStartsAtTheFirstSlideAndLeavesThePositionAlone)
{
    world.source->m_rememberPosition = 0;
    world.source->m_lastPosition = 4;
    ASSERT_EQ(Open(), S_OK);
    EXPECT_EQ(Read(L"PptSlide"), L"1");
    EXPECT_EQ(Write(L"PptSlide", L"3"), S_OK);
    EXPECT_EQ(world.source->m_lastPosition, 4);
}

TEST_F(PowerPointSource, FailuresLeaveAStartedSourceWithoutAPresentation)
{
    const struct {
        const wchar_t* key;
        HRESULT count;  // what the slide count answers afterwards
    } cases[] = {{L"hr:Create", kNotFound}, {L"hr:Presentations.Open", kNotFound}, {L"hr:Settings.Run", S_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(CString(c.key)));
        StandinRegistry()->Reset();
        StandinRegistry()->ScriptNext(BStr(L"ppt"), BStr(c.key), BStr(L"0x80004005"));
        CVideoItemPowerPoint show(world.source.Get());
        EXPECT_EQ(show.Start(L"C:\\talk.pptx"), S_FALSE);
        EXPECT_EQ(show.FrameWindow(), nullptr);
        CString value;
        LONG count = 0;
        EXPECT_EQ(show.GetSlideCount(count), c.count);
        EXPECT_EQ(show.CallProperty(L"PptSlide", value = L"2", false), kNotFound);  // no view either way
    }
    // The source still connects: its window handle is 0, and it answers "0".
    StandinRegistry()->ScriptNext(BStr(L"ppt"), BStr(L"hr:Create"), BStr(L"0x80004005"));
    Open();
    ASSERT_NE(world.source->m_plugin, nullptr);
    EXPECT_EQ(Read(L"itemavail"), L"0");
    EXPECT_EQ(Read(L"PptNumOfSlides"), FormatString(L"0x%08X", unsigned(kNotFound)));
}

} // namespace
