// Settings a client writes before "visible" take effect where start-up reads
// them, as it makes the window and loads the show; a log it asks for hears
// start-up's notices.
#include <gtest/gtest.h>

#include <functional>

#include "app/CorvixErrorLog.h"
#include "app/CorvixMavrenAppXML.h"
#include "common/StandinAccess.h"
#include "common/Test.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"
#include "ClientTesting.h"

namespace {

constexpr wchar_t kKeptCamera[] = L"@device:pnp:\\\\?\\usb#vid_0001_pid_0009#kept";

CString KeptCameraId()
{
    CString id;
    MakeSourceObjectId(id, L"moniker", kKeptCamera);
    return id;
}

// The stored show: a page in scene 0, and the remembered settings of a camera no scene shows.
CString StoredShow()
{
    return FormatString(L"<configuration><placement name=\"A\"><item type=\"8\" item=\"http://127.0.0.1/page.html\"/>"
                        L"</placement><global><camera id=\"%s\" width=\"1280\" height=\"720\"/></global>"
                        L"</configuration>",
                        KeptCameraId().GetString());
}

class WritesBeforeVisible : public StandinTest {
protected:
    void TearDown() override
    {
        client.Reset();
        AppConfiguration().m_settings.clear();
        StandinTest::TearDown();
    }
    // A studio on a key that holds the stored show, 'name' (when one) written before "visible".
    void StartWith(const wchar_t* name, const wchar_t* value)
    {
        client.Reset();
        StartClientStudio(client, registry, L"early", [&] {
            registry.WriteText(L"Placements", REG_SZ, StoredShow());
            if (name) {
                EXPECT_EQ(client->put_Property(BStr(name), BStr(value)), S_FALSE);
            }
        });
    }
    CCorvixMavrenDlg& Studio() const { return *static_cast<CCorvixMavrenProxy*>(client.Get())->MainWindow(); }

    TestRegistryKey registry{L"early"};
    ComPtr<ICorvixMavren> client;
};

// Each is read by start-up before the window or the show is done: the render
// engine's set-up, the page sources the show builds, the device sync of the
// show's load, the workspace windows and their volume controls.
TEST_F(WritesBeforeVisible, SettingsStartUpReadsTakeEffect)
{
    const auto engineJournalHas = [](const wchar_t* line) {
        return [line](CCorvixMavrenDlg& studio) { return JournalHas(ControlOf(studio.m_renderEngine.Get()).Get(), line); };
    };
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        std::function<bool(CCorvixMavrenDlg&)> tookEffect;
    } settings[] = {
        {L"mixeradapter", L"1", engineJournalHas(L"SetInt64Parameter(adapter, 1)")},
        {L"slicrossfire", L"1", engineJournalHas(L"SetIntParameter(slicrossfire, 1)")},
        {L"scrcap:frametime", L"333333", engineJournalHas(L"SetInt64Parameter(objtype\\screen\\frametime, 333333)")},
        {L"frametime", L"333333", engineJournalHas(L"SetFrameTime(333333)")},
        {L"viewhtml:1", L"2", [](CCorvixMavrenDlg& studio) { return studio.m_views.at(1)->m_panelFlags == 2; }},
        {L"micvolrange", L"300",
         [](CCorvixMavrenDlg& studio) { return studio.m_views.at(0)->m_micVolume.GetRangeMax() == 300; }},
        {L"microphonevol", L"40",
         [](CCorvixMavrenDlg& studio) { return studio.m_views.at(0)->m_micVolume.GetPos() == 40; }},
        {L"capturemic", L"0", [](CCorvixMavrenDlg& studio) { return studio.m_views.at(0)->m_micButton.GetState() == 0; }},
        {L"enablehtml", L"0",
         [](CCorvixMavrenDlg& studio) {
             const CVideoItemList& items = studio.m_views.at(0)->m_currentScene->m_items;
             return items.size() == 1 && !items.front()->GetSource()->m_engineObject;
         }},
        {L"remembercams", L"1",
         [](CCorvixMavrenDlg& studio) { return studio.m_scenes.m_global.m_cameras.count(KeptCameraId()) == 1; }},
        {L"vpallowfilesdrop", L"0",
         [](CCorvixMavrenDlg& studio) {
             return !(::GetWindowLongPtrW(studio.m_views.at(0)->m_window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
         }},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(ToUtf8(setting.name));
        StartWith(nullptr, nullptr);
        ASSERT_TRUE(client);
        EXPECT_FALSE(setting.tookEffect(Studio())) << "already so by default";
        StartWith(setting.name, setting.value);
        ASSERT_TRUE(client);
        EXPECT_TRUE(setting.tookEffect(Studio()));
        BStr value;
        EXPECT_EQ(client->get_Property(BStr(setting.name), value.Put()), S_OK);
        EXPECT_EQ(value.ToString(), CString(setting.value));
    }
}

// A log the client asks for before "visible" hears start-up from its first
// notice: here the stored show that could not be read.
TEST_F(WritesBeforeVisible, ALogAskedForBeforeVisibleHearsStartUpsNotices)
{
    ScratchFolder folder;
    CCorvixErrorLog& log = CCorvixErrorLog::Instance();
    ASSERT_EQ(log.RedirectStdErr(), S_OK);
    StartClientStudio(client, registry, L"early", [&] {
        registry.WriteText(L"Placements", REG_SZ, L"not a show");
        EXPECT_EQ(client->put_Property(BStr(L"global:logoutput"), BStr(folder.File(L"studio.log"))), S_FALSE);
    });
    log.RestoreStdErr();
    OpenLogFile(L"");
    const std::string text = ReadFileBytes(folder.File(L"studio.log"));
    EXPECT_NE(text.find("The saved show could not be read (it is not XML"), std::string::npos) << text;
}

// The user's black list holds for the writes a client kept before "visible"
// as for those after: a listed setting is not applied as the window is made,
// nor, for the log, before it.
TEST_F(WritesBeforeVisible, TheUsersBlackListHoldsForWritesKeptBeforeVisible)
{
    CString configurationText, colours;
    ASSERT_TRUE(AppConfiguration()
                    .Load(L"<configuration><appSettings><param key=\"blacklist_appprop_put\" "
                          L"value=\"mixeradapter|global:logoutput\"/></appSettings></configuration>",
                          L"", configurationText, colours)
                    .IsEmpty());
    ScratchFolder folder;
    const CString log = folder.File(L"refused.log");
    const struct {
        const wchar_t* name;
        CString value;
        std::function<bool(CCorvixMavrenDlg&)> tookEffect;
    } writes[] = {
        {L"mixeradapter", L"1",
         [](CCorvixMavrenDlg& studio) {
             return JournalHas(ControlOf(studio.m_renderEngine.Get()).Get(), L"SetInt64Parameter(adapter, 1)");
         }},
        {L"global:logoutput", log,
         [&log](CCorvixMavrenDlg&) { return ::GetFileAttributesW(log) != INVALID_FILE_ATTRIBUTES; }},
    };
    StartClientStudio(client, registry, L"early", [&] {
        for (const auto& write : writes) EXPECT_EQ(client->put_Property(BStr(write.name), BStr(write.value)), S_FALSE);
    });
    ASSERT_TRUE(client);
    for (const auto& write : writes) {
        SCOPED_TRACE(ToUtf8(write.name));
        EXPECT_FALSE(write.tookEffect(Studio()));
        EXPECT_EQ(client->put_Property(BStr(write.name), BStr(write.value)), E_ACCESSDENIED);
        EXPECT_FALSE(write.tookEffect(Studio()));
    }
    OpenLogFile(L"");
}

} // namespace
