#include "common/Test.h"

#include <string>
#include <utility>
#include <vector>

#include "app/CorvixMavrenApp.h"
#include "app/CorvixMavrenAppXML.h"
#include "app/CorvixMavrenModule.h"
#include "app/CorvixMavrenProxy.h"
#include "app/CorvixScriptDllPropertyBag.h"
#include "app/GameHookModule.h"
#include "FakeElevation.h"
#include "common/StandinAccess.h"
#include "common/TestFiles.h"
#include "html/ControlHtmlDlg.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgTesting.h"
#include "core/KRXMLParser.h"
#include "platform/BStr.h"
#include "platform/ClassFactory.h"

namespace {

// Settings for one test; the process's configuration is empty again afterwards.
class Startup : public ::testing::Test {
protected:
    void TearDown() override
    {
        AppConfiguration().m_settings.clear();
        AppConfigurationText().Empty();
    }
    void Set(const wchar_t* key, const wchar_t* value) { AppConfiguration().m_settings[key] = value; }
};

CString Attribute(const CString& xml, const wchar_t* name)
{
    CKRXMLParser document;
    document.Load(xml, FALSE);
    BStr value;
    document.GetAttribute(name, value.Put(), L"<none>");
    return value.Get();
}

TEST_F(Startup, BrowserSetUpFollowsTheSettingsAndTheHostVersion)
{
    struct Case {
        const wchar_t* version;
        bool read;
        const wchar_t* background;
    };
    const Case cases[] = {
        {L"Mozilla/5.0 Chrome/49.0.2623.75 Safari", true, L"16777216"},
        {L"Mozilla/5.0 Chrome/58.0.3239.132 Safari", true, L"4278190080"},
        {L"Chrome/49.0.2623", true, L"4278190080"},
        {L"", false, L"4278190080"},
    };
    for (const Case& c : cases) {
        const CString xml = MakeBrowserStartupXml(c.version, c.read, false);
        EXPECT_EQ(Attribute(xml, L"background_color"), CString(c.background)) << c.version;
        EXPECT_EQ(Attribute(xml, L"user_agent"), CString(L"<none>")) << "no modifier, no user agent";
    }
    const CString defaults = MakeBrowserStartupXml(L"", false, false);
    EXPECT_EQ(Attribute(defaults, L"cmd"), CString(L"--enable-media-stream"));
    EXPECT_EQ(Attribute(defaults, L"browser_subprocess_path"), CString(L"Corvix.bp.exe"));
    EXPECT_EQ(Attribute(defaults, L"logoutput"), CString(L"<none>"));

    Set(L"cefua_modifier", L"Studio/1");
    Set(L"cefcache_path", L"cache");
    AppConfigurationText() = L"<configuration/>";
    const CString set = MakeBrowserStartupXml(L"Chrome/58.0.3239.132", true, true);
    EXPECT_EQ(Attribute(set, L"user_agent"), CString(L"Chrome/58.0.3239.132 Studio/1"));
    EXPECT_EQ(Attribute(set, L"logoutput"), CString(L"1"));
    EXPECT_EQ(Attribute(set, L"app_config"), CString(L"<configuration/>"));
    EXPECT_EQ(Attribute(set, L"cache_path").Right(6), CString(L"\\cache"));
}

TEST_F(Startup, IndexSizesAndBrowserParameters)
{
    struct Case {
        const wchar_t* text;
        bool parsed;
    };
    const Case cases[] = {{L"800,600", true}, {L"1,2,3", false}, {L"0,360", false}, {L"640,", false},
                          {L"a,b", false}, {L"", false}};
    for (const Case& c : cases) {
        SIZE size{640, 360};
        EXPECT_EQ(ParseWindowSize(c.text, size), c.parsed) << c.text;
        if (!c.parsed) {
            EXPECT_EQ(size.cx * 1000 + size.cy, 640360) << c.text;
        }
    }
    EXPECT_EQ(BrowserParametersOf(L"<configuration><appSettings><browser_parameters zoom=\"2\"/></appSettings>"
                                  L"</configuration>"),
              CString(L"<browser_parameters zoom=\"2\"/>"));
    EXPECT_EQ(BrowserParametersOf(L"<configuration/>"), CString());
}

TEST_F(Startup, ServerSwitches)
{
    CCommandLineInfo info;
    ParseCommandLine(info, L"prog.exe -embedding");
    EXPECT_EQ(HandleServerSwitches(info).kind, ServerSwitchResult::Serve);
    // Each call registers the class: one left registered would serve the prefix's
    // clients from this test program for the rest of its run.
    EXPECT_FALSE(FAILED(CCorvixMavrenModule::RevokeClassObjects()));
    CCommandLineInfo plain;
    ParseCommandLine(plain, L"prog.exe Regserver /x");
    EXPECT_EQ(HandleServerSwitches(plain).kind, ServerSwitchResult::Continue) << "a switch needs its / or -";
    CCommandLineInfo unregister;
    ParseCommandLine(unregister, L"prog.exe /UNREGISTER");
    EXPECT_EQ(unregister.m_nShellCommand, CCommandLineInfo::AppUnregister);
    EXPECT_FALSE(FAILED(CCorvixMavrenModule::RevokeClassObjects()));
}

TEST_F(Startup, AlwaysRunAsAdminRelaunchesWhenNotAnAdministrator)
{
    ComPtr<CCorvixScriptDllPropertyBagXml> bag;
    ASSERT_EQ(CCorvixScriptDllPropertyBagXml::CreateInstance(bag), S_OK);
    ASSERT_EQ(bag->Load(nullptr), S_OK);
    CFakeElevation system;
    EXPECT_FALSE(RelaunchWhenAskedTo(bag.Get(), system)) << "no value";
    bag->SetValue(BStr(L"AlwaysRunAsAdmin"), BStr(L"0"));
    EXPECT_FALSE(RelaunchWhenAskedTo(bag.Get(), system));
    bag->SetValue(BStr(L"AlwaysRunAsAdmin"), BStr(L"1"));
    system.administrator = true;
    EXPECT_FALSE(RelaunchWhenAskedTo(bag.Get(), system));
    EXPECT_EQ(system.starts, 0);
    system.administrator = false;
    EXPECT_TRUE(RelaunchWhenAskedTo(bag.Get(), system));
    EXPECT_EQ(system.starts, 1);
}

TEST_F(Startup, GameHookModuleWithoutOneEntryPointIsNeverCalled)
{
    ScratchFolder folder;
    const CString journal = folder.File(L"journal.txt");
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", journal);
    CGameHookModule variant;
    EXPECT_FALSE(variant.LoadGameHookDll(L"\\CorvixGameSourceNoMaster.dll"));
    EXPECT_FALSE(variant.Install(7));
    EXPECT_TRUE(ReadFileBytes(journal).empty());

    CGameHookModule full;
    EXPECT_TRUE(full.Install(7));
    full.Uninstall();
    SetEnvironmentVariableW(L"CORVIX_STANDIN_JOURNAL", nullptr);
    EXPECT_EQ(ReadFileBytes(journal), "gamesource: CorvixGameSource_SetMasterProcess(7)\n"
                                      "gamesource: CorvixGameSource_InitDirectX8(0)\n"
                                      "gamesource: CorvixGameSource_InitDirectX9(0)\n"
                                      "gamesource: CorvixGameSource_InitDirectX10(0)\n"
                                      "gamesource: CorvixGameSource_InitDirectX12(0)\n"
                                      "gamesource: CorvixGameSource_Uninstall()\n"
                                      "gamesource: CorvixGameSource_Install()\n"
                                      "gamesource: CorvixGameSource_Uninstall()\n");
}

// The application's whole start, in its classic form and in a process of its own
// (shutting down ends GDI+ for the process): what start-up hands the main window
// reaches its properties and the graph documents.
class ApplicationStart : public StandinTest {
protected:
    void TearDown() override
    {
        AppConfiguration().m_settings.clear();
        AppConfigurationText().Empty();
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        StandinTest::TearDown();
    }
};

TEST_F(ApplicationStart, TheMainWindowGetsItsGraphHeadsAndAClientsWindowStartsLikeIt)
{
    AppConfiguration().m_settings[L"registry"] = L"-";
    AppConfiguration().m_settings[L"blacklist_appprop_get"] = L"frametime";
    CCorvixMavrenApp app;
    ASSERT_TRUE(app.InitInstance(L"CorvixMavren.exe stdsrc no-htmlindex"));
    CCorvixMavrenDlg& main = *app.MainWindow();
    EXPECT_TRUE(main.m_flags & CCorvixMavrenDlg::kFlagNoRegistry);
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"graphcontrol", L"<graphcontrol debuggraph=\"1\" log=\"1\" denysourcefilters=\"1\" />"},
        {L"graphcontrolstream", L"<graphcontrol debuggraph=\"1\" log=\"1\" denysourcefilters=\"0\" denyall=\"1\" />"},
        {L"graphcontrolreplay", L"<graphcontrol debuggraph=\"1\" log=\"1\" denysourcefilters=\"0\" denyall=\"0\" />"},
        {L"sounddev", L"<audio wasapi=\"default\" DirectSound=\"{00000000-0000-0000-0000-000000000000}\" />"},
    };
    for (const auto& c : cases) {
        CString value;
        EXPECT_EQ(main.AccessProperty(c.name, value, 1, 255), S_OK) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }

    // The duration probes start with the capture head.
    LONG before = 0;
    ASSERT_EQ(StandinRegistry()->GetCount(BStr(L"graph"), &before), S_OK);
    int64_t duration = 0;
    app.IndexWindow()->GetMediaDuration(L"C:\\media\\clip.mp4", duration);
    for (LONG probe = before; probe < before + 3; ++probe)
        EXPECT_EQ(StandinDocumentValue(FindStandin(L"graph", probe).Get(), 0, L"graphcontrol\\denysourcefilters"),
                  CString(L"1"))
            << probe;

    // The window's own starting values hold whoever makes it: an automation
    // object makes one on a client's first need.
    ComPtr<ICorvixMavren> client;
    ASSERT_EQ(CCorvixMavrenProxy::CreateInstance(nullptr, IID_ICorvixMavren, client.PutVoid()), S_OK);
    ASSERT_EQ(client->put_Property(BStr(L"registrykey"), BStr(L"-")), S_OK);
    ASSERT_EQ(client->put_Property(BStr(L"vcamchannel"), BStr(TestChannel(L"clientdefaults"))), S_OK);
    ASSERT_EQ(client->put_Property(BStr(L"visible"), BStr(L"0")), S_OK);
    const struct {
        const wchar_t* name;
        const wchar_t* value;  // none: the two windows agree
    } defaults[] = {
        {L"watermarkparams", L"1.000000,1.000000,0.200000,0.100000"},
        {L"mixpreview:scale", L"0.250000"},
        {L"mixpreview:alpha", L"0.800000"},
        {L"mixpreview:border", L"16777215"},
        {L"sounddev", L"<audio wasapi=\"default\" DirectSound=\"{00000000-0000-0000-0000-000000000000}\" />"},
        {L"game:cursor", L"sys::32512"},
        {L"scrcap:caplayered", L"0"},
        {L"scrcap:mouse", L"1"},
        {L"scrcap:mouseclicks", L"1"},
        {L"transitiontime", L"300"},
        {L"microphonedev", L"empty"},
        {L"microphonedevcaplatency", L"100"},
        {L"enablegs", L"1"},
        {L"enablegsself", L"0"},
        {L"copypastetext", L"0"},
        {L"experimental:presformat", L"0"},
        {L"microphonegain", L"<configuration />"},
        {L"microphonedev2", nullptr},
    };
    for (const auto& c : defaults) {
        CString own;
        EXPECT_EQ(app.MainWindow()->AccessProperty(c.name, own, 1, 255), S_OK) << c.name;
        BStr made;
        EXPECT_EQ(client->get_Property(BStr(c.name), made.Put()), S_OK) << c.name;
        EXPECT_EQ(made.ToString(), own) << c.name;
        if (c.value) {
            EXPECT_EQ(own, c.value) << c.name;
        }
    }
    // The output graphs' heads: start-up gives its own window fuller ones.
    for (const auto& [name, head] : {std::pair{L"graphcontrolstream", L"<graphcontrol denyall=\"1\" />"},
                                     std::pair{L"graphcontrolreplay", L"<graphcontrol denyall=\"0\" />"}}) {
        BStr made;
        EXPECT_EQ(client->get_Property(BStr(name), made.Put()), S_OK) << name;
        EXPECT_EQ(made.ToString(), head) << name;
    }
    // Both studios hold their pages to the user's black lists.
    CCorvixMavrenDlg* clients = static_cast<CCorvixMavrenProxy*>(client.Get())->MainWindow();
    ASSERT_NE(clients, nullptr);
    for (CCorvixMavrenDlg* studio : {app.MainWindow(), clients}) {
        CString value;
        EXPECT_EQ(studio->AccessProperty(L"frametime", value, 1, 10), E_ACCESSDENIED);
        EXPECT_EQ(studio->AccessProperty(L"resolution", value, 1, 10), S_OK);
    }
    client.Reset();
    app.ExitInstance();
}

// Clients' calls as they reach the serving thread: a create takes an object
// (and its client lets go of it soon after), a release gives one back.
enum ClientCall : UINT { kCreate = WM_APP + 1, kRelease, kReleaseThenCreate };
constexpr UINT_PTR kGiveUp = 1;

LRESULT CALLBACK ClientCalls(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& journal = *reinterpret_cast<std::string*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kCreate:
        ComModuleLocks::Lock();
        journal += '+';
        PostMessageW(window, kRelease, 0, 0);
        return 0;
    case kRelease:
        journal += '-';
        ComModuleLocks::Unlock();
        return 0;
    case kReleaseThenCreate:  // the create comes behind the quit that the release posts
        SendMessageW(window, kRelease, 0, 0);
        PostMessageW(window, kCreate, 0, 0);
        return 0;
    case WM_TIMER:  // nobody came: the objects go, so that the test ends
        journal += '!';
        while (ComModuleLocks::Get() > 0) ComModuleLocks::Unlock();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The last object goes as another client's create arrives: whether the create
// comes ahead of the quit or behind it, the process serves the new object until
// its client lets go, and only then ends; so does one whose create arrives as
// the user's studio ends with no client.
TEST_F(ApplicationStart, ACreateThatMeetsTheEndIsServedUntilItsClientLetsGo)
{
    struct IdleActionReset {
        ~IdleActionReset() { ComModuleLocks::SetIdleAction(nullptr); }
    } reset;
    WNDCLASSW type{};
    type.lpfnWndProc = ClientCalls;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"CorvixTestClientCalls";
    RegisterClassW(&type);
    const struct {
        const char* what;
        int held;  // objects of clients when the user's loop ends
        std::vector<ClientCall> calls;
    } cases[] = {
        {"behind the quit", 1, {kReleaseThenCreate}},
        {"ahead of the quit", 1, {kRelease, kCreate}},
        {"no client before", 0, {kCreate}},
    };
    for (const auto& c : cases) {
        std::string journal;
        HWND window = CreateWindowW(type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&journal));
        SetTimer(window, kGiveUp, 30000, nullptr);
        ASSERT_EQ(ComModuleLocks::Get(), 0) << c.what;
        for (int n = 0; n < c.held; ++n) ComModuleLocks::Lock();
        for (ClientCall call : c.calls) PostMessageW(window, call, 0, 0);
        CCorvixMavrenApp app;
        app.ServeRemainingClients();
        EXPECT_EQ(journal, c.held ? "-+-" : "+-") << c.what;
        EXPECT_EQ(ComModuleLocks::Get(), 0) << c.what;
        DestroyWindow(window);
    }
}

} // namespace
