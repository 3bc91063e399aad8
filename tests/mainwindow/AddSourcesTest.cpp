// Adding sources from the panel of a real main window: the Add menu and its ids,
// the camera and game menus, the media file, live-stream and screen-region
// adders answered by doubles, and the URL dialog with its history.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/AutomationWitness.h"
#include "common/FakeClassObject.h"
#include "common/FakeDeviceEnum.h"
#include "common/ModalWindowDriver.h"
#include "common/TestFiles.h"
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenView.h"
#include "mainwindow/CreatedMainDlg.h"
#include "platform/PopupMenu.h"
#include "scenes/TestSubscriber.h"
#include "scenes/VideoItem.h"
#include "sources/KRMediaEnum.h"
#include "sources/VideoSource.h"
#include "views/SelectUrlDlg.h"

namespace {

constexpr CLSID kElgato = corvix_uuid::Parse("39F50F4C-99E1-464A-B6F9-D605B4FB5918");
constexpr CLSID kRealSense = corvix_uuid::Parse("4D8A1B18-1868-4893-9692-8ABBB161649D");
constexpr wchar_t kUsbCam[] = L"@device:pnp:\\\\?\\usb#vid_1234&pid_5678#usbcam";

// The class of a vendor filter: each instance a bare filter.
std::shared_ptr<IClassFactory> FilterClass()
{
    return std::make_shared<FakeMadeClassFactory>(
        [](REFIID iid, void** object) { return device_fakes::MakeFilter({})->QueryInterface(iid, object); });
}

// A vendor filter that is not installed: the prefix's stand-ins register both
// classes, so absence is a class object that makes nothing.
std::shared_ptr<IClassFactory> MissingClass()
{
    return std::make_shared<FakeMadeClassFactory>([](REFIID, void**) { return REGDB_E_CLASSNOTREG; });
}

// A menu as the user sees it: "id text", "-" for a separator, a submenu's
// entries between "text {" and "}".
void Describe(const std::vector<PopupMenuEntry>& entries, std::vector<CString>& out)
{
    for (const PopupMenuEntry& entry : entries) {
        if (entry.separator) {
            out.push_back(L"-");
        } else if (!entry.submenu.empty()) {
            out.push_back(entry.text + L" {");
            Describe(entry.submenu, out);
            out.push_back(L"}");
        } else {
            out.push_back(FormatString(L"%u %s", entry.id, entry.text));
        }
    }
}

// Answers every menu with 'answer' and keeps what it was shown.
struct MenuUser {
    int answer = 0;
    int shown = 0;
    UINT flags = 0;
    POINT at{};
    std::vector<CString> seen;
    ScopedPopupMenuAnswerer scope{[this](HMENU menu, UINT f, POINT p, HWND) {
        ++shown;
        flags = f;
        at = p;
        seen.clear();
        Describe(ReadPopupMenu(menu), seen);
        return answer;
    }};
};

// The picker's and the file dialog's doubles answer what the test put here.
struct PromptAnswers {
    bool pick = false;
    CString path, extension, filter;
    CCorvixMavrenDlg::MenuPrompts::ScreenRegion region;
    std::function<void()> whilePicking;  // what happens while the region picker is open
};
PromptAnswers g_answers;

class AddSources : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        if (HasFatalFailure()) return;
        listener = std::make_unique<CPageListener>(dlg->m_appEventHandlers);
        devices.SetDevices(kCategoryVideoInput, {});
        devices.SetDevices(kCategoryAudioInput, {});
        dlg->m_enableGameSources = 1;
        dlg->m_timers.clock.Set(10000);
        prompts = CCorvixMavrenDlg::s_menuPrompts;
        g_answers = {};
        CCorvixMavrenDlg::s_menuPrompts.pickFile = [](HWND, bool, const wchar_t* extension, const wchar_t* filter,
                                                      CString& path) {
            g_answers.extension = extension;
            g_answers.filter = filter;
            path = g_answers.path;
            return g_answers.pick;
        };
        CCorvixMavrenDlg::s_menuPrompts.pickScreenRegion = [](HWND, CCorvixMavrenDlg::MenuPrompts::ScreenRegion& region) {
            if (g_answers.whilePicking) g_answers.whilePicking();
            region = g_answers.region;
            return g_answers.pick;
        };
    }
    void TearDown() override
    {
        CCorvixMavrenDlg::s_menuPrompts = prompts;
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        if (dlg) dlg->m_automationOwner = nullptr;
        listener.reset();
        CreatedMainDlg::TearDown();
    }
    CPropsDlg& Panel() { return View(0).m_props; }
    std::vector<const CVideoSource*> Sources()
    {
        std::vector<const CVideoSource*> sources;
        for (const ComPtr<CVideoItem>& item : View(0).m_currentScene->m_items)
            if (item->GetSource()) sources.push_back(item->GetSource());
        return sources;
    }
    const CVideoSource* Added(size_t before)
    {
        const std::vector<const CVideoSource*> sources = Sources();
        return sources.size() == before + 1 ? sources.back() : nullptr;
    }
    void Pump()
    {
        MSG message;
        for (int round = 0; round < 1000 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++round)
            if (message.message != WM_TIMER) ::DispatchMessageW(&message);
    }
    static CCorvixGameSourceXML_src Game(uint32_t pid, const wchar_t* api)
    {
        CCorvixGameSourceXML_src game;
        game.m_pid = pid;
        game.m_handle = 77;
        game.m_gapiType = api;
        game.m_lastFrameTs = 10000;
        return game;
    }

    FakeSystemDeviceEnum devices;
    CCorvixMavrenDlg::MenuPrompts prompts{};
    std::unique_ptr<CPageListener> listener;
};

TEST_F(AddSources, TheAddMenuCountsEveryDeviceAndOffersWhatIsPresent)
{
    const std::shared_ptr<IClassFactory> present = FilterClass(), missing = MissingClass();
    struct Case {
        const char* name;
        std::vector<FakeDevice> video, audio;
        bool elgato, realSense;
        std::vector<CString> menu;
    } cases[] = {
        {"nothing present", {}, {}, false, false, {L"1 Add media file...", L"2 Add screen region..."}},
        {"our own camera is left out but counted",
         {FakeDevice::Named(L"CorvixMavren Virtual Camera", L"@device:sw:own"), FakeDevice::Named(L"USB Cam", kUsbCam)},
         {},
         false,
         false,
         {L"Add camera {", L"7 USB Cam", L"}", L"1 Add media file...", L"2 Add screen region..."}},
        {"vendor filters, then audio after a separator",
         {FakeDevice::Named(L"Intel(R) RealSense(TM) 3D Camera (Front F200) RGB", L"@device:pnp:rs"),
          FakeDevice::Named(L"Intel(R) RealSense(TM) 3D Camera Virtual Driver", L"@device:sw:rsv")},
         {FakeDevice::Named(L"CorvixMavren Audio", L"@device:sw:a0"), FakeDevice::Named(L"Mic", L"@device:sw:a1")},
         true,
         true,
         {L"Add camera {", L"6 Intel(R) RealSense(TM) 3D Camera (Front F200) RGB", L"8 Elgato Game Capture HD",
          L"9 Intel RealSense Green Screen", L"-", L"11 Mic", L"}", L"1 Add media file...", L"2 Add screen region..."}},
        {"no RealSense camera, no RealSense entry; its id stays kept",
         {FakeDevice::Named(L"USB Cam", kUsbCam)},
         {FakeDevice::Named(L"Mic", L"@device:sw:a1")},
         true,
         true,
         {L"Add camera {", L"6 USB Cam", L"7 Elgato Game Capture HD", L"-", L"9 Mic", L"}", L"1 Add media file...",
          L"2 Add screen region..."}},
        {"a RealSense moniker of the depth interface is left out",
         {FakeDevice::Named(L"Depth", L"@device:pnp:\\\\?\\usb#vid_8086&pid_0a66&mi_02#x")},
         {},
         false,
         false,
         {L"1 Add media file...", L"2 Add screen region..."}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.SetDevices(kCategoryVideoInput, c.video);
        devices.SetDevices(kCategoryAudioInput, c.audio);
        ClassRegistration elgato(kElgato, c.elgato ? present : missing);
        ClassRegistration realSense(kRealSense, c.realSense ? present : missing);
        MenuUser user;
        Panel().ShowAddSourceMenu();
        ASSERT_EQ(user.shown, 1);
        EXPECT_EQ(user.seen, c.menu);
        EXPECT_EQ(user.flags, UINT(TPM_BOTTOMALIGN | TPM_VERNEGANIMATION | TPM_RETURNCMD));
        RECT panel{};
        GetWindowRect(Panel().m_hWnd, &panel);
        EXPECT_EQ(user.at.x, panel.left);
        EXPECT_EQ(user.at.y, panel.top);
    }
}

// "addcamera" with "dev:" names the item by the device list pages are offered
// ("dshowenum:"): a video device, the capture card among them, else an audio
// device, else "video device".
TEST_F(AddSources, ACameraAddedByMonikerIsNamedFromTheDeviceList)
{
    devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"USB Cam", kUsbCam)});
    devices.SetDevices(kCategoryAudioInput, {FakeDevice::Named(L"Mic", L"@device:sw:a1")});
    ClassRegistration elgato(kElgato, FilterClass());
    const struct {
        CString moniker;
        const wchar_t* name;
    } cases[] = {{kUsbCam, L"USB Cam"},
                 {L"clsid:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}", L"Elgato Game Capture HD"},
                 {L"@device:sw:a1", L"Mic"},
                 {L"@device:sw:gone", L"video device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.moniker));
        const size_t before = Sources().size();
        ASSERT_EQ(dlg->Call(L"addcamera", L"dev:" + c.moniker, 255), S_OK);
        const CVideoSource* added = Added(before);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->m_item, c.moniker);
        EXPECT_EQ(added->CVideoSourcePlace::m_name, c.name);
    }
}

TEST_F(AddSources, TheAddMenusChoicesAddDevicesFiltersGamesAndAskForDialogs)
{
    ClassRegistration elgato(kElgato, FilterClass());
    devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"CorvixMavren Virtual Camera", L"@device:sw:own"),
                                             FakeDevice::Named(L"USB Cam", kUsbCam)});
    {
        MenuUser user;
        user.answer = 7;
        const size_t before = Sources().size();
        Panel().ShowAddSourceMenu();
        const CVideoSource* added = Added(before);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->m_type, uint32_t(kSourceDevice));
        EXPECT_EQ(added->m_item, CString(kUsbCam));
        EXPECT_EQ(added->CVideoSourcePlace::m_name, L"USB Cam");
    }
    {
        MenuUser user;
        user.answer = 8;  // V + 6 with two video devices
        const size_t before = Sources().size();
        Panel().ShowAddSourceMenu();
        const CVideoSource* added = Added(before);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->m_item, L"clsid:{39F50F4C-99E1-464A-B6F9-D605B4FB5918}");
        EXPECT_EQ(added->m_type, uint32_t(kSourceDevice));
    }
    // An automation client's window offers its dialogs; the id asks its pages for one.
    // Only compared, never called.
    static IUnknown* const client = reinterpret_cast<IUnknown*>(&g_answers);
    dlg->m_automationOwner = client;
    // Games follow the audio ids: V + E + 7 + A with no audio device.
    dlg->m_timers.games.m_sources = {Game(0xFFFFFFF0u, L"D3D11")};
    {
        MenuUser user;
        user.answer = 3;
        Panel().ShowAddSourceMenu();
        EXPECT_EQ(user.seen, (std::vector<CString>{L"Add camera {", L"7 USB Cam", L"8 Elgato Game Capture HD", L"}",
                                                   L"1 Add media file...", L"2 Add screen region...",
                                                   L"3 Add live stream...", L"4 Add title...", L"Add game {",
                                                   L"10 <unknown> (PID: 4294967280), handle: 77 (D3D11)\n", L"}",
                                                   L"5 Add SWF plugin..."}));
        Pump();
        EXPECT_EQ(listener->Scripts(L"AppOnShowSettings('File:"),
                  std::vector<CString>{L"AppOnShowSettings('File:AddLiveStream');"});
    }
    {
        // Shift held while the game is chosen: the source follows the active game.
        BYTE keys[256] = {};
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        MenuUser user;
        user.answer = 10;
        const size_t before = Sources().size();
        Panel().ShowAddSourceMenu();
        const CVideoSource* added = Added(before);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->m_type, uint32_t(kSourceGame));
        EXPECT_EQ(added->m_gameCapTrackActive, 1);
    }
}

TEST_F(AddSources, TheCameraAndGameMenusOfferTheirEntriesAtThePointGiven)
{
    devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"CorvixMavren Camera", L"@device:sw:own"),
                                             FakeDevice::Named(L"KRScrCap", L"@device:sw:scr"),
                                             FakeDevice::Named(L"KRScrCap2", L"@device:sw:scr2")});
    const POINT at{40, 50};
    {
        MenuUser user;
        user.answer = 3;
        const size_t before = Sources().size();
        Panel().ShowCameraMenu(ItemAddParams::ForCommand(L"user_add"), &at, TPM_RIGHTALIGN);
        EXPECT_EQ(user.seen, std::vector<CString>{L"3 KRScrCap2"});
        EXPECT_EQ(user.flags, UINT(TPM_RIGHTALIGN | TPM_RETURNCMD));
        EXPECT_EQ(user.at.x, 40);
        const CVideoSource* added = Added(before);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->m_item, L"@device:sw:scr2");
        EXPECT_EQ(added->m_type, uint32_t(kSourceDevice));
    }
    {
        // Without games the game menu does not open; with them it opens at the client corner.
        MenuUser user;
        Panel().ShowGameSourceMenu(ItemAddParams{}, nullptr, 0, true);
        EXPECT_EQ(user.shown, 0);
        dlg->m_timers.games.m_sources = {Game(0xFFFFFFF0u, L"GL"), Game(0xFFFFFFF4u, L"D3D9")};
        user.answer = 2;
        const size_t before = Sources().size();
        Panel().ShowGameSourceMenu(ItemAddParams{}, nullptr, 0, true);
        POINT corner{0, 0};
        ClientToScreen(dlg->m_hWnd, &corner);
        EXPECT_EQ(user.at.x, corner.x);
        EXPECT_EQ(user.at.y, corner.y);
        EXPECT_EQ(user.seen, (std::vector<CString>{L"1 <unknown> (PID: 4294967280), handle: 77 (GL)\n",
                                                   L"2 <unknown> (PID: 4294967284), handle: 77 (D3D9)\n"}));
        const CVideoSource* added = Added(before);
        ASSERT_TRUE(added);
        EXPECT_NE(added->m_item.Find(L"pid=\"4294967284\""), -1) << ToUtf8(added->m_item);
        EXPECT_EQ(added->m_gameCapTrackActive, 1);
    }
}

// "addgamesource" with "dev:" and a game's "src" description adds its window
// source, with the options the description's root carries, and marks the
// presentation; a description that does not load adds nothing.
TEST_F(AddSources, AGameDescriptionAddsItsWindowSourceAndMarksThePresentation)
{
    static int told;  // outlives the test: the window tells it until it goes
    told = 0;
    dlg->SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    dlg->m_presentationReady = 1;
    size_t before = Sources().size();
    EXPECT_EQ(dlg->Call(L"addgamesource", L"trackactive,dev:<src pid=\"4294967284\" handle=\"77\" GapiType=\"D3D9\" "
                                          L"desc=\"Racing\"/>",
                        10),
              S_OK);
    const CVideoSource* added = Added(before);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->m_type, uint32_t(kSourceGame));
    EXPECT_EQ(added->CVideoSourcePlace::m_name, L"Racing");
    EXPECT_NE(added->m_item.Find(L"pid=\"4294967284\""), -1) << ToUtf8(added->m_item);
    EXPECT_EQ(added->m_gameCapTrackActive, 1);
    EXPECT_GE(told, 1);

    const int toldBefore = told;
    before = Sources().size();
    EXPECT_EQ(dlg->Call(L"addgamesource", L"dev:<src pid=", 10), S_OK);
    EXPECT_EQ(Sources().size(), before);
    EXPECT_EQ(told, toldBefore);
}

// A game source added with "trackactive" follows the game in the foreground,
// by default only a full-screen one.
TEST_F(AddSources, ASourceAddedWithTrackActiveFollowsAFullScreenForegroundGame)
{
    const DWORD self = GetCurrentProcessId();
    dlg->m_timers.enableSelf = 1;
    CCorvixGameSourceXML_src game = Game(self, L"D3D11");
    game.m_width = 1920;
    game.m_height = 1080;
    dlg->m_timers.games.m_sources = {game};
    const size_t before = Sources().size();
    ASSERT_EQ(dlg->Call(L"addgamesource", L"trackactive,dev:<src pid=\"4294967284\" handle=\"77\" GapiType=\"D3D9\"/>", 10),
              S_OK);
    const CVideoSource* added = Added(before);
    ASSERT_TRUE(added);

    EXPECT_EQ(dlg->FindForegroundGame(self, false), 0);
    EXPECT_EQ(dlg->FindForegroundGame(self, true), 1);
    EXPECT_NE(added->m_item.Find(FormatString(L"pid=\"%u\"", unsigned(self))), -1) << ToUtf8(added->m_item);
}

TEST_F(AddSources, TheFileAndRegionPromptsAddWhatTheyAnswerAndCancelAddsNothing)
{
    const size_t before = Sources().size();
    ModelessListener client(*dlg);
    Panel().AddMediaFile(ItemAddParams{});
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"}));  // the pages' windows held meanwhile
    EXPECT_EQ(g_answers.extension, L"avi");
    EXPECT_EQ(g_answers.filter, L"media files|*.*||");
    EXPECT_EQ(Sources().size(), before);
    LONG modelessWhilePicking = 0;
    g_answers.whilePicking = [&] { modelessWhilePicking = dlg->m_modelessCount; };
    Panel().PickScreenRegion(ItemAddParams{});
    EXPECT_EQ(modelessWhilePicking, -1);
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"}));
    g_answers.whilePicking = nullptr;
    EXPECT_EQ(Sources().size(), before);

    g_answers.pick = true;
    g_answers.path = L"C:\\media\\clip.avi";
    ScriptMediaGraphs(L"10");
    Panel().AddMediaFile(ItemAddParams{});
    const CVideoSource* file = Added(before);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->m_item, L"C:\\media\\clip.avi");
    EXPECT_EQ(file->m_type, uint32_t(kSourceMediaFile));

    g_answers.region = {nullptr, RECT{0, 0, 1920, 1080}, 0, L"\\\\.\\DISPLAY2"};
    Panel().PickScreenRegion(ItemAddParams{});
    const CVideoSource* region = Added(before + 1);
    ASSERT_TRUE(region);
    EXPECT_NE(region->m_item.Find(L"DISPLAY2"), -1) << ToUtf8(region->m_item);
}

// While the picker is open a client may switch the view to another scene or
// delete the scene it shows: the region goes to the scene shown at the answer.
TEST_F(AddSources, TheAddMenusRegionGoesToTheSceneShownWhenThePickerAnswers)
{
    ASSERT_EQ(dlg->m_scenes.EnsureSceneCount(3), S_OK);
    const auto regionsIn = [](const CVideoPlaceConfig& scene, const wchar_t* monitor) {
        int count = 0;
        for (const ComPtr<CVideoItem>& item : scene.m_items)
            count += item->GetSource() && item->GetSource()->m_item.Find(monitor) >= 0 ? 1 : 0;
        return count;
    };
    const struct {
        const wchar_t* monitor;
        std::function<void()> meanwhile;
    } cases[] = {
        {L"DISPLAY2", [&] { Panel().SelectScene(SceneKey(1, CString())); }},
        {L"DISPLAY3", [&] { EXPECT_EQ(dlg->Call(L"deletepreset", L"1", 255), S_OK); }},
    };
    g_answers.pick = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.monitor));
        const ComPtr<CVideoPlaceConfig> before = View(0).m_currentScene;
        g_answers.region = {nullptr, RECT{0, 0, 1920, 1080}, 0, CString(L"\\\\.\\") + c.monitor};
        g_answers.whilePicking = c.meanwhile;
        MenuUser user;
        user.answer = 2;
        Panel().ShowAddSourceMenu();
        const ComPtr<CVideoPlaceConfig> after = View(0).m_currentScene;
        ASSERT_TRUE(after);
        ASSERT_NE(after.Get(), before.Get());
        EXPECT_EQ(regionsIn(*after, c.monitor), 1);
        EXPECT_EQ(regionsIn(*before, c.monitor), 0);
    }
}

// The view's menus hold the pages' modeless windows while they are open: an
// automation client hears them switched off and on again around each.
TEST_F(AddSources, TheAddCameraAndGameMenusRunWithThePagesModelessWindowsOff)
{
    devices.SetDevices(kCategoryVideoInput, {FakeDevice::Named(L"USB Cam", kUsbCam)});
    dlg->m_timers.games.m_sources = {Game(0xFFFFFFF0u, L"D3D11")};
    ModelessListener client(*dlg);
    const struct {
        const char* menu;
        std::function<void()> open;
    } cases[] = {
        {"add", [&] { Panel().ShowAddSourceMenu(); }},
        {"camera", [&] { Panel().ShowCameraMenu(ItemAddParams{}, nullptr, 0); }},
        {"game", [&] { Panel().ShowGameSourceMenu(ItemAddParams{}, nullptr, 0, false); }},
    };
    for (const auto& c : cases) {
        LONG whileOpen = 0;
        int shown = 0;
        {
            ScopedPopupMenuAnswerer user([&](HMENU, UINT, POINT, HWND) {
                whileOpen = dlg->m_modelessCount;
                ++shown;
                return 0;
            });
            c.open();
        }
        EXPECT_EQ(shown, 1) << c.menu;
        EXPECT_EQ(whileOpen, -1) << c.menu;
        EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"})) << c.menu;
    }
}

TEST_F(AddSources, AnEmptyAddScreenPutsThePickedRegionIntoTheSceneChosenByItsScenePrefix)
{
    ASSERT_EQ(dlg->m_scenes.EnsureSceneCount(2), S_OK);
    ComPtr<CVideoPlaceConfig> chosen;
    ASSERT_EQ(dlg->m_scenes.GetScene(chosen, SceneKey(1, CString()), false), S_OK);
    ASSERT_NE(chosen.Get(), View(0).m_currentScene.Get());
    const size_t shown = View(0).m_currentScene->m_items.size();
    g_answers.pick = true;
    g_answers.region = {nullptr, RECT{0, 0, 1920, 1080}, 0, L"\\\\.\\DISPLAY2"};
    ASSERT_EQ(dlg->Call(L"s:1|addscreen", L"", 10), S_OK);
    ASSERT_EQ(chosen->m_items.size(), 1u);
    EXPECT_NE(chosen->m_items.front()->GetSource()->m_item.Find(L"DISPLAY2"), -1);
    EXPECT_EQ(View(0).m_currentScene->m_items.size(), shown);
}

TEST_F(AddSources, TheMenusBitmapCommandAddsThePickedPictureToTheFirstViewAsTheUsersAdd)
{
    // A 1 x 1 picture, 24 bits.
    ScratchFolder folder;
    const CString file = folder.File(L"logo.bmp");
    const char bitmap[] = "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"
                          "\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
                          "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                          "\xff\0\0\0";
    WriteFileBytes(file, std::string(bitmap, sizeof(bitmap) - 1));
    dlg->m_presentationReady = 1;
    static int told;  // outlives the test: the window tells it until it goes
    told = 0;
    dlg->SetPresentationChangedCallback([](void* count) { ++*static_cast<int*>(count); }, &told);
    const size_t before = Sources().size();
    g_answers.pick = true;
    g_answers.path = file;
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(32773, 0), 0);
    EXPECT_EQ(g_answers.extension, L"bmp");
    EXPECT_EQ(g_answers.filter, L"bitmap files|*.*||");
    const CVideoSource* picture = Added(before);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->m_item, file);
    EXPECT_EQ(picture->m_type, uint32_t(kSourcePicture));
    EXPECT_GE(told, 1);
    Pump();
    EXPECT_EQ(listener->Scripts(L"AppOnItemAdded('user_add'").size(), 1u);
}

TEST_F(AddSources, AnAddedMediaFilePlaysInASyncGroupOfItsOwn)
{
    g_answers.pick = true;
    g_answers.path = L"C:\\media\\clip.avi";
    ScriptMediaGraphs(L"10");
    const size_t before = Sources().size();
    Panel().AddMediaFile(ItemAddParams{});
    ASSERT_TRUE(Added(before));
    const ComPtr<CVideoItem> item = View(0).m_currentScene->m_items.back();
    CString value;
    ASSERT_EQ(item->PropertyCall(L"sync:count", value, 1, 255), S_OK);
    EXPECT_EQ(value, L"1");

    // The playback controls reach its graph through the group.
    const ComPtr<IStandinControl> graph = ControlOf(item->GetSource()->m_sourceGraph.Get());
    ASSERT_TRUE(graph);
    graph->ClearJournal();
    EXPECT_EQ(item->PropertySet(L"sync:position", L"50000", 255), S_OK);
    EXPECT_TRUE(JournalHas(graph.Get(), L"SetParameter(stats\\graphtime, 50000)"))
        << testing::PrintToString(JournalOf(graph.Get()));
}

TEST(LiveStreamSource, HandlerStreamsAreSplitAndEscapedOtherAddressesStay)
{
    const struct {
        const wchar_t* url;
        const wchar_t* source;
    } cases[] = {
        {L"rtmp://host/app+key",
         L"C:\\P\\RTMPHandler.swf*<config><params width=\"320\" height=\"240\" rtmp=\"rtmp://host/app\" "
         L"stream=\"key\" /></config>"},
        {L"rtmp://h/a+k\"x", L"C:\\P\\RTMPHandler.swf*<config><params width=\"320\" height=\"240\" rtmp=\"rtmp://h/a\" "
                             L"stream=\"k&quot;x\" /></config>"},
        {L"rtmp://h/a&<+k+2", L"C:\\P\\RTMPHandler.swf*<config><params width=\"320\" height=\"240\" "
                              L"rtmp=\"rtmp://h/a&amp;&lt;\" stream=\"k+2\" /></config>"},
        {L"rtmp://host/app", L"rtmp://host/app"},
        {L"dsrtmp://host/app", L"rtmp://host/app"},
        {L"http://host/a+b", L"http://host/a+b"},
    };
    for (const auto& c : cases) EXPECT_EQ(CPropsDlg::LiveStreamSource(c.url, L"C:\\P"), CString(c.source)) << ToUtf8(c.url);
}

// A history document of these entries.
CString History(const std::vector<CString>& entries)
{
    CString text;
    EXPECT_EQ(CSelectUrlDlg::WriteHistory(entries, text), S_OK);
    return text;
}

std::vector<CString> Numbered(int count, const wchar_t* prefix = L"rtmp://h/")
{
    std::vector<CString> entries;
    for (int n = 0; n < count; ++n) entries.push_back(FormatString(L"%s%d", prefix, n));
    return entries;
}

TEST(UrlHistory, LoadingIsBoundedAndKeepsEveryCharacter)
{
    const CString tooLong = CString(L"rtmp://h/") + CString(L'x', 3000 - 9);
    std::vector<CString> withLong = {L"a", tooLong, L"b"};
    // A text past the bound: a document that would parse, padded with blanks.
    const CString oversize = History({L"a"}) + CString(L' ', int(CSelectUrlDlg::kMaxHistoryBytes / sizeof(wchar_t)));
    EXPECT_EQ(CSelectUrlDlg::ReadHistory(History(Numbered(60))), Numbered(50));
    EXPECT_EQ(CSelectUrlDlg::ReadHistory(History(withLong)), (std::vector<CString>{L"a", L"b"}));
    EXPECT_TRUE(CSelectUrlDlg::ReadHistory(oversize).empty());
    EXPECT_TRUE(CSelectUrlDlg::ReadHistory(L"<configuration><val val=").empty());
    EXPECT_TRUE(CSelectUrlDlg::ReadHistory(nullptr).empty());
    // A missing attribute is skipped, an empty one kept.
    EXPECT_EQ(CSelectUrlDlg::ReadHistory(L"<configuration><val/><val val=\"\"/><val val=\"c\"/></configuration>"),
              (std::vector<CString>{L"", L"c"}));
    const std::vector<CString> wide = {L"rtmp://caf\u00e9/a", L"rtmp://\u76f4\u64ad/\u6d41"};
    EXPECT_EQ(CSelectUrlDlg::ReadHistory(History(wide)), wide);
    EXPECT_NE(History(wide).Find(L"iso-8859-1"), -1);
}

TEST(UrlHistory, TheConfirmedAddressGoesFirstOnceAndAtMostFiftyStay)
{
    EXPECT_EQ(CSelectUrlDlg::MergeHistory(L"RTMP://H/1", {L"rtmp://h/0", L"rtmp://h/1", L"", L"rtmp://h/2"}),
              (std::vector<CString>{L"RTMP://H/1", L"rtmp://h/0", L"rtmp://h/2"}));
    std::vector<CString> kept = CSelectUrlDlg::MergeHistory(L"new", Numbered(50));
    ASSERT_EQ(kept.size(), 50u);
    EXPECT_EQ(kept.front(), L"new");
    EXPECT_EQ(kept.back(), L"rtmp://h/48");
    // An address over the length bound still goes on, but is not remembered.
    const CString tooLong(L'x', CSelectUrlDlg::kMaxUrlLength + 1);
    EXPECT_EQ(CSelectUrlDlg::MergeHistory(tooLong, {L"a"}), std::vector<CString>{L"a"});
}

// The movie that plays a stream through the handler, where the program keeps
// it; the Flash stand-in needs only that it exists.
class HandlerMovie {
public:
    HandlerMovie() { WriteFileBytes(m_path, "FWS"); }
    ~HandlerMovie() { ::DeleteFileW(m_path); }

private:
    const CString m_path = CCorvixMavrenDlg::GetProgramFolder() + L"\\RTMPHandler.swf";
};

// The live-stream adder's dialog, answered by the user as each case says.
TEST_F(AddSources, TheLiveStreamDialogOffersTheHistoryAndAddsTheAddressConfirmed)
{
    const CString folder = CCorvixMavrenDlg::GetProgramFolder();
    const HandlerMovie movie;
    // The handler movie answers the configuration it was started with when a reconnection asks.
    StandinRegistry()->ScriptNext(BStr(L"flash"), BStr(L"answer:GetConfiguration"),
                                  BStr(L"<string>&lt;config&gt;&lt;params width=\"320\" height=\"240\" "
                                       L"rtmp=\"rtmp://host/app\" stream=\"key\" /&gt;&lt;/config&gt;</string>"));
    dlg->m_settings.m_historyUrl = History({L"rtmp://old/1", L"RTMP://HOST/APP+KEY"});
    CString shown;
    LRESULT listed = 0;
    bool stayedOpen = false;
    LONG modelessWhileOpen = 0;
    ModalWindowDriver driver(&IsWindowOf<CSelectUrlDlg>, [&](HWND window) {
        modelessWhileOpen = dlg->m_modelessCount;  // the pages' windows are held meanwhile
        wchar_t text[256] = {};
        ::GetDlgItemTextW(window, CSelectUrlDlg::kUrlCombo, text, int(std::size(text)));
        shown = text;
        listed = ::SendDlgItemMessageW(window, CSelectUrlDlg::kUrlCombo, CB_GETCOUNT, 0, 0);
        ::SetDlgItemTextW(window, CSelectUrlDlg::kUrlCombo, L"");
        ::SendMessageW(window, WM_COMMAND, IDOK, 0);
        stayedOpen = ::IsWindowVisible(window) != FALSE;
        ::SetDlgItemTextW(window, CSelectUrlDlg::kUrlCombo, L"rtmp://host/app+key");
        ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    });
    const size_t before = Sources().size();
    Panel().AddLiveStream(ItemAddParams{});
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(modelessWhileOpen, -1);
    EXPECT_EQ(dlg->m_modelessCount, 0);
    EXPECT_EQ(shown, L"rtmp://old/1");
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(stayedOpen);
    const CVideoSource* added = Added(before);
    ASSERT_TRUE(added);
    const CString expected = folder + L"\\RTMPHandler.swf*<config><params width=\"320\" height=\"240\" "
                                      L"rtmp=\"rtmp://host/app\" stream=\"key\" /></config>";
    EXPECT_EQ(added->m_item, expected);  // the scene takes it for the Flash source it is
    // The address typed goes first, in the case typed, once.
    EXPECT_EQ(CSelectUrlDlg::ReadHistory(dlg->m_settings.m_historyUrl),
              (std::vector<CString>{L"rtmp://host/app+key", L"rtmp://old/1"}));

    // Cancel: nothing added, the history as it was.
    const CString history = dlg->m_settings.m_historyUrl;
    ModalWindowDriver cancel(&IsWindowOf<CSelectUrlDlg>,
                             [](HWND window) { ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0); });
    Panel().AddLiveStream(ItemAddParams{});
    EXPECT_TRUE(cancel.Acted());
    EXPECT_EQ(Sources().size(), before + 1);
    EXPECT_EQ(dlg->m_settings.m_historyUrl, history);

    // An address given by the caller is added as it is, without a dialog.
    ScriptMediaGraphs(L"0");
    Panel().AddLiveStream(ItemAddParams{}, L"rtmp://host/app+key");
    const CVideoSource* given = Added(before + 1);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->m_item, L"rtmp://host/app+key");
}

// Item XML pasted or added keeps the place it carries on every road; only the
// caller's "pover:" flag places it anew, at the rectangle given or the next
// default quarter.
TEST_F(AddSources, ItemXmlKeepsItsPlaceUnlessThePlaceFlagIsSet)
{
    const CString xml = L"<item pos=\"l:0.1|t:0.2|r:0.35|b:0.45\" name=\"Logo\" item=\"http://pages.example/logo.html\" type=\"8\"/>";
    const std::vector<float> own = {0.1f, 0.2f, 0.35f, 0.45f}, given = {0.5f, 0.5f, 0.6f, 0.7f};
    const struct {
        const wchar_t* road;
        std::function<HRESULT()> add;
        std::vector<float> rect;  // empty: the scene's next default place
    } cases[] = {
        {L"additem", [&] { return dlg->Call(L"additem", xml, 255); }, own},
        {L"addcollection", [&] { return dlg->Call(L"addcollection", xml, 255); }, own},
        {L"pastesrc",
         [&] {
             const HRESULT copied = dlg->SetClipboardSourceText(xml);
             return FAILED(copied) ? copied : dlg->Call(L"pastesrc", nullptr, 255);
         },
         own},
        {L"the workspace's paste",
         [&] {
             const HRESULT copied = dlg->SetClipboardSourceText(xml);
             return FAILED(copied) ? copied : View(0).m_currentScene->PasteItems(L"user_paste", nullptr, 1);
         },
         own},
        {L"p: without pover:", [&] { return dlg->Call(L"p:0.5,0.5,0.6,0.7|additem", xml, 255); }, own},
        {L"pover:1", [&] { return dlg->Call(L"pover:1|additem", xml, 255); }, {}},
        {L"pover:1 with p:", [&] { return dlg->Call(L"pover:1|p:0.5,0.5,0.6,0.7|additem", xml, 255); }, given},
    };
    for (const auto& c : cases) {
        const size_t before = Sources().size();
        View(0).m_currentScene->m_defaultPosition = 1;  // the next default place: the top right quarter
        ASSERT_EQ(c.add(), S_OK) << c.road;
        ASSERT_EQ(Sources().size(), before + 1) << c.road;
        const CVideoItem& item = *View(0).m_currentScene->m_items.back();
        const std::vector<float> expected = c.rect.empty() ? std::vector<float>{0.5f, 0, 1, 0.5f} : c.rect;
        EXPECT_EQ(std::vector<float>(item.m_position, item.m_position + 4), expected) << c.road;
    }
}

} // namespace
