#include "common/StandinAccess.h"
#include "common/Test.h"
#include "core/StringHelpers.h"
#include "interfaces/GraphBuilderEngine.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "scenes/VideoItemOverlayLocation.h"
#include "scenes/VideoPlaceConfig.h"
#include "sources/VideoSource.h"

#include <algorithm>

namespace {

// An item of a media file whose stand-in graph is at 'position' of 'duration'
// (100-ns units), in a scene of a main window with a stand-in render engine.
struct MediaItem {
    MediaItem(const wchar_t* position, const wchar_t* duration)
    {
        dlg.m_resPath = L"C:\\pages";
        dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER);
        CVideoPlaceConfig::CreateInstance(scene);
        CreateVideoItem(item);
        scene->m_items.push_back(item);
        item->BindOwnerFromSource(scene);
        scene->BindOwner(&dlg);
        CVideoSource& source = *item->m_source;
        source.m_type = kSourceMediaFile;
        source.m_sourceGraph.CreateInstance(CLSID_GraphBuilderEngine, nullptr, CLSCTX_INPROC_SERVER);
        ComPtr<IStandinControl> graph = ControlOf(source.m_sourceGraph.Get());
        ScriptStandin(graph, L"duration", duration);
        ScriptStandin(graph, L"answer:stats\\graphtime", position);
        item->m_showPosition = 1;
    }
    ComPtr<IStandinControl> Browser() const
    {
        ComPtr<IUnknown> browser;
        ComPtr<IStandinControl> object = ControlOf(item->m_overlayObject.Get());
        if (object) object->FindObject(BStr(L"browser"), browser.Put());
        return ControlOf(browser.Get());
    }
    std::vector<CString> Journal(const wchar_t* operation) const
    {
        std::vector<CString> lines = JournalOf(Browser());
        std::erase_if(lines, [operation](const CString& line) { return line.Find(operation) != 0; });
        return lines;
    }
    CCorvixMavrenDlg dlg;
    ComPtr<CVideoPlaceConfig> scene;
    ComPtr<CVideoItem> item;
};

class VideoItemOverlay : public StandinTest {};

TEST_F(VideoItemOverlay, AMediaFileShowsItsPositionOnTheLocalPageOncePerChange)
{
    MediaItem m(L"750000000", L"37250000000");  // 75 s of 3725 s
    EXPECT_EQ(S_OK, m.item->UpdateFileOverlay());
    ASSERT_TRUE(m.item->m_overlayObject);
    EXPECT_EQ(m.Journal(L"LoadUrl"), std::vector<CString>{L"LoadUrl(C:/pages/FileOverlay.html)"});
    ASSERT_EQ(m.Journal(L"SetCallback"), std::vector<CString>{L"SetCallback(callback)"});

    EXPECT_EQ(S_OK, m.item->SetOverlayConfiguration());
    EXPECT_EQ(1, m.item->SetOverlayConfiguration());
    EXPECT_EQ(m.Journal(L"ExecuteScript"), std::vector<CString>{L"ExecuteScript(SetConfiguration('01:15 / 62:05');)"});

    // A reloaded page has lost the text: it is sent again.
    VARIANT args[2] = {};
    args[0].vt = VT_BSTR, args[0].bstrVal = SysAllocString(L"about:blank");
    args[1].vt = VT_I4, args[1].lVal = 200;
    ASSERT_HRESULT_SUCCEEDED(m.Browser()->Fire(BStr(L"LoadEnd"), 2, args, nullptr));
    VariantClear(&args[0]);
    EXPECT_EQ(S_OK, m.item->SetOverlayConfiguration());
    EXPECT_EQ(m.Journal(L"ExecuteScript").size(), 2u);

    // "ShowPosition" cleared: the overlay and its page go, and the callback is closed.
    ComPtr<IStandinControl> browser = m.Browser();
    m.item->m_showPosition = 0;
    EXPECT_EQ(S_OK, m.item->UpdateFileOverlay());
    EXPECT_FALSE(m.item->m_overlayObject);
    EXPECT_EQ(E_UNEXPECTED, m.item->SetOverlayConfiguration());
}

TEST_F(VideoItemOverlay, WithoutLoadedMediaOrOverlayAddressThereIsNoOverlay)
{
    MediaItem m(L"0", L"0");
    EXPECT_EQ(S_OK, m.item->UpdateFileOverlay());
    EXPECT_FALSE(m.item->m_overlayObject);

    // A configured page is shown whatever the source; its own configuration is sent.
    m.item->m_overlayUrl = L"<html><body>score</body></html>";
    m.item->m_overlayConfig = L"it's 2:1";
    EXPECT_EQ(S_OK, m.item->UpdateFileOverlay());
    EXPECT_EQ(m.Journal(L"LoadHtml").size(), 1u);
    EXPECT_EQ(S_OK, m.item->SetOverlayConfiguration());
    EXPECT_EQ(m.Journal(L"ExecuteScript"), std::vector<CString>{L"ExecuteScript(SetConfiguration('it\\'s 2:1');)"});
}

// "prop:OverlayConfig" answers what sending the text to the overlay page
// answered, and only an answer that is not a failure is announced.
TEST_F(VideoItemOverlay, SettingTheOverlayConfigurationAnswersWhatTheOverlayPageAnswered)
{
    MediaItem m(L"0", L"0");
    ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    m.item->AddEventHandler(page, BStr(L"main"), L"");
    auto set = [&](const wchar_t* text) {
        CString value(text);
        return m.item->PropertyCall(L"prop:OverlayConfig", value, 0, 255);
    };

    EXPECT_EQ(set(L"2:1"), E_UNEXPECTED);  // no overlay page
    EXPECT_TRUE(Deliveries(page.Get()).empty());

    m.item->m_overlayUrl = L"<html><body>score</body></html>";
    ASSERT_EQ(S_OK, m.item->UpdateFileOverlay());
    EXPECT_EQ(set(L"2:1"), S_OK);
    EXPECT_EQ(set(L"2:1"), 1);  // the text the page has already
    EXPECT_EQ(Deliveries(page.Get()).size(), 2u);

    ScriptStandin(m.Browser(), L"hr:ExecuteScript", L"0x80020101");
    EXPECT_EQ(set(L"3:1"), HRESULT(0x80020101));
    EXPECT_EQ(Deliveries(page.Get()).size(), 2u);
    EXPECT_EQ(m.Journal(L"ExecuteScript"), (std::vector<CString>{L"ExecuteScript(SetConfiguration('2:1');)",
                                                                  L"ExecuteScript(SetConfiguration('3:1');)"}));
}

// A stored relative page stays relative to the program's folder, also when it
// names a folder beside it.
TEST_F(VideoItemOverlay, AnOverlayBesideTheProgramFolderIsShown)
{
    MediaItem m(L"0", L"0");
    m.item->m_overlayUrl = L"..\\overlays\\clock.html";
    EXPECT_EQ(S_OK, m.item->UpdateFileOverlay());
    ASSERT_TRUE(m.item->m_overlayObject);
    const std::vector<CString> loads = m.Journal(L"LoadUrl");
    ASSERT_EQ(loads.size(), 1u);
    CString folder = CCorvixMavrenDlg::GetProgramFolder();
    folder.Replace(L'\\', L'/');
    CString expected;
    ASSERT_TRUE(UrlEscapeString(folder + L"/../overlays/clock.html", expected));
    EXPECT_EQ(loads[0], L"LoadUrl(" + expected + L")");
}

TEST(VideoItemOverlayLocation, OverlayAddressesResolveUnderTheProgramFolder)
{
    struct Case {
        const wchar_t* url;
        const wchar_t* location;
    };
    const Case cases[] = {
        {L"html:score.html", L"C:\\prog\\score.html"},
        {L"<p>a</p>", L"<p>a</p>"},
        {L"html:https://example.invalid/a.html", L"https://example.invalid/a.html"},
        {L"\\/pages/score.html", L"C:\\prog\\pages/score.html"},
        {L"D:\\shows\\score.html", L"D:\\shows\\score.html"},
        {L"\\\\server\\share\\score.html", L"\\\\server\\share\\score.html"},
        {L"pages\\..\\score.html", L"C:\\prog\\pages\\..\\score.html"},
        {L"html:..\\overlays\\clock.html", L"C:\\prog\\..\\overlays\\clock.html"},
        {L"pages/../../clock.html", L"C:\\prog\\pages/../../clock.html"},
    };
    for (const Case& c : cases) {
        CString location;
        ResolveOverlayLocation(location, c.url, L"C:\\prog");
        EXPECT_EQ(location, c.location) << c.url;
    }
}

TEST(VideoItemOverlayLocation, PlaybackTimesAreMinutesAndSeconds)
{
    CString text;
    FormatPlaybackTimes(text, 750000000, 37250000000);
    EXPECT_EQ(text, L"01:15 / 62:05");
    FormatPlaybackTimes(text, 0, 9999999);
    EXPECT_EQ(text, L"00:00 / 00:00");
}

} // namespace
