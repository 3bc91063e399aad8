// The transition, output, game-source option, screen-capture, window-handle and
// option groups through the control surface.
#include "mainwindow/PropertyFixture.h"
#include "common/TestFiles.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

class OptionProperties : public MainDlgPropertyFixture {
protected:
    OptionProperties() : MainDlgPropertyFixture(L"options") {}
};

TEST_F(OptionProperties, AConfigurationThatDoesNotParseChangesNothing)
{
    for (const wchar_t* name : {L"transition", L"edgeeffect", L"effects"}) {
        ASSERT_EQ(Set(name, L"<configuration/>"), S_OK) << name;
        const CString stored = Read(name);
        EXPECT_NE(stored.Find(L"configuration"), -1) << name;
        EXPECT_EQ(Set(name, L"<configuration"), E_INVALIDARG) << name;
        EXPECT_EQ(Read(name), stored) << name;
    }
    // A page may pick a transition but not replace the catalogue.
    EXPECT_EQ(Set(L"transition", L"<configuration/>", 10), E_ACCESSDENIED);
    // An id the catalogue does not know leaves no transition; none is no transition.
    EXPECT_EQ(Set(L"transitionid", L"nosuch|speed=2", 10), S_OK);
    EXPECT_EQ(Read(L"transitionid"), L"");
    EXPECT_EQ(dlg.m_options.transitionParams, L"speed=2");
    EXPECT_EQ(Set(L"transitionid", L"|speed=3", 10), S_OK);
}

// The catalogue files read at construction are what the properties answer.
TEST_F(OptionProperties, EffectCatalogueFilesBecomeTheConfigurationTexts)
{
    ScratchFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"CorvixMavren"), nullptr));
    WriteFileBytes(folder.File(L"CorvixMavren\\transitions.re3"),
                   "<configuration><transition id=\"fade\" name=\"Fade\"/></configuration>");
    WriteFileBytes(folder.File(L"CorvixMavren\\effects.re3"), "<configuration");  // does not parse
    dlg.LoadEffectFiles(folder.Path());
    EXPECT_EQ(dlg.m_transitions.m_entries.count(L"fade"), 1u);
    EXPECT_NE(Read(L"transition").Find(L"<transition id=\"fade\""), -1) << Read(L"transition").GetString();
    EXPECT_EQ(Read(L"effects"), L"");
    EXPECT_EQ(Read(L"edgeeffect"), L"");
}

TEST_F(OptionProperties, WatermarksAndGameSourceOptions)
{
    ASSERT_EQ(Set(L"watermarkparams", L"0.5,0.6"), S_OK);
    EXPECT_EQ(Read(L"watermarkparams"), L"0.500000,0.600000,0.200000,0.100000");

    // A live view that cannot load a picture leaves every view and the list empty.
    dlg.m_views[0]->m_created = 1;
    ASSERT_EQ(Set(L"watermark", L""), S_OK);
    EXPECT_EQ(Set(L"watermark", L"a.png,1,b.png,0"), E_FAIL);
    EXPECT_TRUE(dlg.m_views[0]->m_video.m_watermarks.custom.empty());
    EXPECT_EQ(Read(L"watermark"), L"");
    dlg.m_views[0]->m_created = 0;

    EXPECT_EQ(Set(L"gstrackactiveminsize", L"5"), E_INVALIDARG);
    EXPECT_EQ(Read(L"gstrackactiveminsize"), L"0,0");
    ASSERT_EQ(Set(L"gstrackactiveminsize", L"-3,7"), S_OK);
    EXPECT_EQ(Read(L"gstrackactiveminsize"), L"0,7");

    ASSERT_EQ(Set(L"gsuniqueid", L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"), S_OK);
    EXPECT_TRUE(FAILED(Set(L"gsuniqueid", L"pipe\\..\\x")));  // begins pipe names: no GUID, nothing stored
    EXPECT_EQ(Read(L"gsuniqueid"), L"{6b29fc40-ca47-1067-b31d-00dd010662da}");

    ASSERT_EQ(Set(L"overlayss", L"7"), S_OK);
    EXPECT_EQ(dlg.m_options.overlaySettings, 4u);
    EXPECT_EQ(Read(L"overlayss"), L"1");
}

TEST_F(OptionProperties, ScreenCaptureCapsAreMaskedBySystemVersion)
{
    const struct {
        bool windows8, windows10;
        const wchar_t* value;
        const wchar_t* stored;
    } cases[] = {{true, true, L"0", L"2"}, {false, false, L"500", L"34"}, {true, false, L"500", L"38"}};
    for (const auto& c : cases) {
        dlg.m_windows8 = c.windows8;
        dlg.m_windows10 = c.windows10;
        ASSERT_EQ(Set(L"scrcap:caps", c.value), S_OK);
        EXPECT_EQ(Read(L"scrcap:caps"), c.stored) << c.value;
    }
    EXPECT_EQ(Set(L"scrcap:caps", L"0", 20), E_ACCESSDENIED);
    EXPECT_EQ(Set(L"scrcap:other", L"0"), E_NOTIMPL);
}

// New capabilities reconnect the screen sources that loaded items use, and each
// takes the highest mode the bits allow up to the one it asks for; a source of a
// scene nobody shows stays unconnected.
TEST_F(OptionProperties, ScreenCaptureCapsReconnectOnlyTheSourcesOfLoadedItems)
{
    ASSERT_EQ(dlg.m_renderEngine.CreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(dlg.m_scenes.EnsureSceneCount(1), S_OK);
    CVideoPlaceConfig& scene = *dlg.m_scenes.m_scenes.front();
    ComPtr<CVideoItem> items[2];
    ComPtr<CVideoSource> sources[2];
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(CreateVideoItem(items[n]), S_OK);
        ASSERT_EQ(CreateVideoSource(sources[n]), S_OK);
        sources[n]->m_owner = &dlg;
        sources[n]->m_type = kSourceScreen;
        sources[n]->m_item = L"<screen />";
        sources[n]->m_scrCapMethod = 8;
        scene.m_items.push_back(items[n]);
        items[n]->BindOwnerFromSource(&scene);
        items[n]->AttachSource(sources[n].Get());
    }
    items[0]->m_holdsSourceUse = 1;
    sources[0]->m_useCount = 1;
    dlg.m_windows8 = dlg.m_windows10 = true;
    const int32_t unconnected = sources[1]->m_screenMode;
    const struct {
        const wchar_t* caps;
        int32_t mode;
    } cases[] = {{L"4", 2}, {L"510", 8}, {L"0", 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(Set(L"scrcap:caps", c.caps), S_OK);
        EXPECT_EQ(sources[0]->m_screenMode, c.mode) << c.caps;
        EXPECT_EQ(sources[1]->m_screenMode, unconnected) << "an unloaded item's source is left alone";
    }
    items[0]->m_holdsSourceUse = 0;
    sources[0]->m_useCount = 0;
    scene.m_items.clear();
}

TEST_F(OptionProperties, WindowHandlesAndCounters)
{
    TestWindows windows;
    dlg.m_views[1]->m_host = windows.New();
    CString expected;
    expected.Format(L"%I64d", int64_t(reinterpret_cast<INT_PTR>(dlg.m_views[1]->m_host)));
    EXPECT_EQ(Read(L"handle:window:1"), expected);
    EXPECT_EQ(Read(L"handle:window:0"), L"0");  // the main window, which has none here
    CString value;
    EXPECT_EQ(Get(L"handle:window:9", value), E_INVALIDARG);
    EXPECT_EQ(Get(L"handle:window:1", value, 20), E_ACCESSDENIED);
    EXPECT_EQ(Get(L"tr:x|handle:window:1", value, 20), E_ACCESSDENIED);
    EXPECT_EQ(Set(L"handle:window:1", L"1"), E_NOTIMPL);
    EXPECT_EQ(Get(L"handle:other", value), E_NOTIMPL);

    dlg.m_videoThread.m_framesRendered = 42;
    EXPECT_EQ(Read(L"framesrendered"), L"42");
    EXPECT_EQ(FormatVersionText(L"3, 1, 1512, 1701"), L"3.1.1512.1701");
}

TEST_F(OptionProperties, FrameTimingAndSwitches)
{
    ASSERT_EQ(Set(L"framepre_post", L"150"), S_OK);
    EXPECT_EQ(Read(L"framepre_post"), L"100");
    ASSERT_EQ(Set(L"framepre_post", L"-5"), S_OK);
    EXPECT_EQ(Read(L"framepre_post"), L"0");

    ASSERT_EQ(Set(L"msaa", L"4,2"), S_OK);
    EXPECT_EQ(Set(L"msaa", L"8"), S_OK);  // one number of the two: the row takes nothing
    EXPECT_EQ(Read(L"msaa"), L"4,2");

    dlg.m_graphFlags = 0x421;
    ASSERT_EQ(Set(L"experimental:elgatom2ts", L"0"), S_OK);
    EXPECT_EQ(dlg.m_graphFlags, 0x401u);
    EXPECT_EQ(Read(L"experimental:allowevrforhdpvr"), L"1");

    // No eye-tracker plug-in answers: the registration fails and stays off.
    EXPECT_EQ(Set(L"experimental:tobii", L"1"), E_FAIL);
    EXPECT_EQ(Read(L"experimental:tobii"), L"0");
    EXPECT_EQ(Set(L"experimental:tobii", L"0"), S_OK);  // already off

    CString value;
    ASSERT_EQ(Set(L"mixeradapter", L"-9000000000", 0), S_OK);
    ASSERT_EQ(Get(L"mixeradapter", value, 0), S_OK);
    EXPECT_EQ(value, L"-9000000000");
    EXPECT_EQ(Get(L"mixerquality", value), E_UNEXPECTED);  // no render engine
    EXPECT_EQ(Get(L"experimental:other", value), E_NOTIMPL);
}

TEST_F(OptionProperties, TheCameraProcessIsTheDeviceHelpersAnswer)
{
    StandinRegistry()->ScriptNext(BStr(L"devhelper"), BStr(L"answer"), BStr(L"player.exe"));
    EXPECT_EQ(Read(L"utils:detectcamactiveprocess:@device:pnp:cam"), L"player.exe");
    const auto journal = JournalOf(FindStandin(L"devhelper"));
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], L"FindAudioDevice(@device:pnp:cam)");
}

} // namespace
