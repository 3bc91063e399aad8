// The workspace's control panel of one item: what it shows of the item and its
// source, what its sliders, buttons and menus write, its sync-group menu, the
// Configure menu on a stand-in device graph and a stand-in Flash movie, and the
// timer that hides it once the cursor has left.
#include <commctrl.h>

#include <vector>

#include "SourcesListTesting.h"
#include "common/AutomationWitness.h"
#include "common/TestFiles.h"
#include "interfaces/GraphBuilderEngine.h"
#include "platform/PopupMenu.h"
#include "sources/VideoSync.h"

namespace {

using C = CControlDlg;

// A menu answerer that keeps what it was shown and answers one command id.
struct MenuAnswer {
    int answer = 0;
    std::vector<std::vector<PopupMenuEntry>> shown;
    HWND owner = nullptr;
    ScopedPopupMenuAnswerer Install()
    {
        return ScopedPopupMenuAnswerer([this](HMENU menu, UINT, POINT, HWND menuOwner) {
            shown.push_back(ReadPopupMenu(menu));
            owner = menuOwner;
            return answer;
        });
    }
};

class ControlPanel : public SourcesListFixture {
protected:
    CControlDlg& Control() { return Video().m_control; }
    HWND Item(int id) { return Control().GetDlgItem(id); }
    CString Text(int id)
    {
        wchar_t text[128] = {};
        ::GetDlgItemTextW(Control().m_hWnd, id, text, 128);
        return text;
    }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool Visible(int id) { return (::GetWindowLongPtrW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    int Position(int id) { return int(::SendMessageW(Item(id), TBM_GETPOS, 0, 0)); }

    // A media item on top of view 0's scene: a local file (else an address) in
    // 'group' (a group of its own for none).
    ComPtr<CVideoItem> Media(const wchar_t* name, CVideoSync* group = nullptr, bool local = true)
    {
        ComPtr<CVideoItem> item = Add(name);
        CVideoSource* source = item->GetSource();
        source->m_type = kSourceMediaFile;
        source->m_item = CString(local ? L"C:\\media\\" : L"http://host/") + name;
        source->m_positionTracking = local;
        source->JoinSyncGroup(group);
        return item;
    }
    // A stand-in graph given to the item's source.
    ComPtr<IGraphBuilderEngine> GiveGraph(CVideoItem& item)
    {
        ComPtr<IGraphBuilderEngine> graph;
        EXPECT_EQ(graph.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
        item.GetSource()->SetSourceGraph(graph.Get());
        return graph;
    }
    void Open(const ComPtr<CVideoItem>& item) { Video().ShowItemPage(item.Get(), 0, 300, 300); }
    void Click(int id)
    {
        Control().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    // Clicks a menu button; the menu it opens is answered with 'answer'.
    MenuAnswer ClickAnswering(int id, int answer)
    {
        MenuAnswer menu;
        menu.answer = answer;
        const ScopedPopupMenuAnswerer answerer = menu.Install();
        Click(id);
        return menu;
    }
    // A slider moved by the user: the thumb goes there, then the panel hears of it.
    void Report(int id, int code, int position)
    {
        ::SendMessageW(Item(id), TBM_SETPOS, TRUE, position);
        Control().SendMessage(WM_HSCROLL, MAKEWPARAM(code, WORD(short(position))), reinterpret_cast<LPARAM>(Item(id)));
    }
    // Runs the slider reports the panel's sliders posted.
    void RunReports()
    {
        MSG message;
        while (PeekMessageW(&message, Control().m_hWnd, WM_HSCROLL, WM_HSCROLL, PM_REMOVE)) DispatchMessageW(&message);
    }
    static void PressShift()
    {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
        ::SetKeyboardState(keys);
    }
};

std::vector<std::pair<UINT, CString>> Entries(const std::vector<PopupMenuEntry>& menu)
{
    std::vector<std::pair<UINT, CString>> entries;
    for (const PopupMenuEntry& entry : menu) entries.emplace_back(entry.id, entry.text);
    return entries;
}

TEST_F(ControlPanel, TheItemsValuesFillTheControlsAndOnlyLocalMediaKeepsTransportAndSync)
{
    const ComPtr<CVideoItem> first = Media(L"first.mp4");
    const ComPtr<CVideoItem> second = Media(L"second.mp4", first->GetSource()->m_syncGroup.Get());
    const ComPtr<CVideoItem> alone = Media(L"alone.mp4");
    const ComPtr<CVideoItem> address = Media(L"live.m3u8", nullptr, false);
    struct Case {
        const ComPtr<CVideoItem>* item;
        bool media;
        const wchar_t* sync;
        int state;
        const wchar_t* status;
    };
    const Case cases[] = {
        {&second, true, L"Unsync", 1, L"first.mp4"},  // a shared group names its first source
        {&alone, true, L"Sync", 0, L"Sync with another Media Source"},  // a group of one is no sync
        {&address, false, L"Sync", 0, L"Sync with another Media Source"},
    };
    for (const Case& c : cases) {
        Open(*c.item);
        SCOPED_TRACE((*c.item)->GetSource()->m_item.GetString());
        EXPECT_EQ(Text(C::kSourceName), (*c.item)->GetSource()->CVideoSourcePlace::m_name);
        EXPECT_EQ(Text(C::kSync), c.sync);
        EXPECT_EQ(Control().m_sync.GetState(), c.state);
        EXPECT_EQ(Text(C::kSyncStatus), c.status);
        for (int id : {C::kPosition, C::kPlay, C::kPause, C::kStop, C::kSyncStatus, C::kSync})
            EXPECT_EQ(Enabled(id), c.media) << id;
        EXPECT_TRUE(Enabled(C::kVolume));
        EXPECT_FALSE(Enabled(C::kConfigure));  // media files have no device pages
    }

    // Values as the sliders show them: vertical ones upside down.
    CVideoItem& item = *alone;
    item.GetSource()->m_volume = 40;
    item.GetSource()->m_mute = 1;
    item.GetPresetBrightness() = 30;
    item.GetPresetAlpha() = 200;
    item.m_keyChromaRang = 25;
    item.m_keyChromaHue = -90;
    item.m_keyChromaKey = 1;
    item.m_lockMove = 1;
    item.m_keepAr = 0;
    Open(alone);
    EXPECT_EQ(Control().m_volume.GetPos(), 40);
    EXPECT_EQ(Position(C::kBrightness), -30);
    EXPECT_EQ(Position(C::kOpacity), 55);
    EXPECT_EQ(Position(C::kKeyRange), 230);
    EXPECT_EQ(Position(C::kKeyHue), 90);
    EXPECT_EQ(::IsDlgButtonChecked(Control().m_hWnd, C::kChromaKey), BST_CHECKED);
    EXPECT_TRUE(Visible(C::kUnmute));
    EXPECT_FALSE(Visible(C::kMute));
    EXPECT_EQ(Control().m_lock.GetState(), 1);
    EXPECT_EQ(Control().m_keepAspect.GetState(), 0);

    Control().m_item.Reset();
    Control().UpdateFromItem();
    EXPECT_FALSE(Enabled(C::kVolume));
    EXPECT_EQ(Text(C::kSourceName), L"");
}

// The slider follows the group's graph time out of its length; a drag holds it
// until the thumb is let go, and a group without length leaves it alone.
TEST_F(ControlPanel, PositionFollowsTheGroupUnlessDraggedOrWithoutLength)
{
    const ComPtr<CVideoItem> item = Media(L"clip.mp4");
    const ComPtr<IGraphBuilderEngine> graph = GiveGraph(*item);
    ASSERT_EQ(ScriptStandin(ControlOf(graph.Get()).Get(), L"duration", L"20000000"), S_OK);
    ASSERT_EQ(graph->SetParameter(BStr(L"stats\\graphtime"), BStr(L"5000000")), S_OK);
    Open(item);
    EXPECT_EQ(Position(C::kPosition), 250);

    Report(C::kPosition, TB_THUMBTRACK, 500);  // the user drags: the group seeks
    CVideoSync* group = item->GetSource()->m_syncGroup.Get();
    EXPECT_EQ(group->GetGraphTime(), 10000000);
    ASSERT_EQ(graph->SetParameter(BStr(L"stats\\graphtime"), BStr(L"2000000")), S_OK);
    EXPECT_EQ(Control().UpdatePositionSlider(), 1);
    EXPECT_EQ(Position(C::kPosition), 500);
    Report(C::kPosition, TB_ENDTRACK, 500);
    EXPECT_EQ(Control().UpdatePositionSlider(), 0);
    EXPECT_EQ(Position(C::kPosition), 100);

    ASSERT_EQ(ScriptStandin(ControlOf(graph.Get()).Get(), L"duration", L"0"), S_OK);
    ASSERT_EQ(graph->SetParameter(BStr(L"stats\\graphtime"), BStr(L"9000000")), S_OK);
    EXPECT_EQ(Control().UpdatePositionSlider(), 0);
    EXPECT_EQ(Position(C::kPosition), 100);
    item->GetSource()->SetSourceGraph(nullptr);
}

TEST_F(ControlPanel, SlidersAndButtonsWriteTheItemAndItsSource)
{
    const ComPtr<CVideoItem> item = Media(L"clip.mp4");
    item->m_keyChromaRang = 100;
    Open(item);
    Report(C::kBrightness, TB_THUMBTRACK, 40);
    Report(C::kOpacity, TB_THUMBTRACK, 55);
    Report(C::kVolume, TB_THUMBTRACK, 70);
    Report(C::kContrast, TB_ENDTRACK, 10);  // only a thumb report writes
    EXPECT_EQ(item->GetPresetBrightness(), -40);
    EXPECT_EQ(item->GetPresetAlpha(), 200);
    EXPECT_EQ(item->GetSource()->m_volume, 70);
    EXPECT_EQ(item->GetPresetContrast(), 0);

    // A right click puts the key range back at 230, which is the value 25.
    EXPECT_EQ(Position(C::kKeyRange), 155);
    ::SendMessageW(Item(C::kKeyRange), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    RunReports();
    EXPECT_EQ(Position(C::kKeyRange), 230);
    EXPECT_EQ(item->m_keyChromaRang, 25);

    Click(C::kLock);
    EXPECT_EQ(item->m_lockMove, 1);
    Click(C::kLock);
    EXPECT_EQ(item->m_lockMove, 0);
    Click(C::kMute);
    EXPECT_EQ(item->GetSource()->m_mute, 1);
    EXPECT_TRUE(Visible(C::kUnmute));
    EXPECT_FALSE(Visible(C::kMute));
    ::CheckDlgButton(Control().m_hWnd, C::kChromaKey, BST_CHECKED);
    Click(C::kChromaKey);
    EXPECT_EQ(item->m_keyChromaKey, 1);

    Control().m_item.Reset();  // without an item nothing is written
    Report(C::kBrightness, TB_THUMBTRACK, 10);
    EXPECT_EQ(item->GetPresetBrightness(), -40);
}

// The menu lists the groups of the scene's other local media once each, by the
// name of their first source; a choice joins, and a shared group is left.
TEST_F(ControlPanel, SyncMenuOffersOtherLocalGroupsOnceThenJoinsOrLeaves)
{
    const ComPtr<CVideoItem> b = Media(L"b.mp4");
    CVideoSync* shared = b->GetSource()->m_syncGroup.Get();
    const ComPtr<CVideoItem> d = Media(L"d.mp4");
    const ComPtr<CVideoItem> c = Media(L"c.mp4", shared);
    const ComPtr<CVideoItem> a = Media(L"a.mp4");
    const ComPtr<CVideoItem> remote = Media(L"e.mp4", nullptr, false);
    Open(a);

    ModelessListener client(*dlg);
    MenuAnswer menu = ClickAnswering(C::kSync, 3);
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"}));  // the pages' windows held meanwhile
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(Entries(menu.shown[0]), (std::vector<std::pair<UINT, CString>>{{2, L"d.mp4"}, {3, L"b.mp4"}}));
    EXPECT_EQ(menu.owner, dlg->m_hWnd);
    EXPECT_EQ(Control().m_menuOpen, 0);
    EXPECT_EQ(a->GetSource()->m_syncGroup.Get(), shared);
    EXPECT_EQ(Text(C::kSync), L"Unsync");
    EXPECT_EQ(Control().m_sync.GetState(), 1);
    EXPECT_EQ(Text(C::kSyncStatus), L"b.mp4");

    {
        const ScopedPopupMenuAnswerer answerer = menu.Install();
        Click(C::kSync);  // shared: leave without a menu
    }
    EXPECT_EQ(menu.shown.size(), 1u);
    EXPECT_NE(a->GetSource()->m_syncGroup.Get(), shared);
    EXPECT_EQ(shared->GetCount(), 2u);
    EXPECT_EQ(Text(C::kSync), L"Sync");
    EXPECT_EQ(Control().m_sync.GetState(), 0);
    EXPECT_EQ(Text(C::kSyncStatus), L"Sync with another Media Source");
}

// The Configure menu lists the device graph's nodes that have settings pages
// (the renderers only with Shift); a device that refuses the new settings is
// reconnected, otherwise it is told "noreconnect".
TEST_F(ControlPanel, ConfigureListsNodesWithPagesAndReconnectsARefusingDevice)
{
    const ComPtr<CVideoItem> item = Add(L"camera");
    item->GetSource()->m_type = kSourceDevice;
    item->GetSource()->m_item = L"@device:pnp:\\\\?\\usb#cam";
    const ComPtr<IGraphBuilderEngine> graph = GiveGraph(*item);
    const ComPtr<IStandinControl> journal = ControlOf(graph.Get());
    ScriptStandin(journal.Get(), L"pages", L"Live:VideoSource,Live:AudioSource,Render:VideoRenderer");
    ScriptStandin(journal.Get(), L"shown:Live:AudioSource", L"0x80040217");
    Open(item);
    EXPECT_TRUE(Enabled(C::kConfigure));
    EXPECT_EQ(Text(C::kConfigure), L"Configure\nDS Device");
    ComPtr<CTestSubscriber> page(new CTestSubscriber(true));
    item->AddEventHandler(page.Get(), BStr(L"main"), L"");

    MenuAnswer menu;
    menu.answer = 6;
    ModelessListener client(*dlg);
    {
        const ScopedPopupMenuAnswerer answerer = menu.Install();
        Click(C::kConfigure);
        PressShift();
        menu.answer = 1;
        Click(C::kConfigure);
    }
    // The menu and then the pages chosen from it hold the pages' windows.
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1", L"0", L"1", L"0", L"1", L"0", L"1"}));
    ASSERT_EQ(menu.shown.size(), 2u);
    using E = std::vector<std::pair<UINT, CString>>;
    EXPECT_EQ(Entries(menu.shown[0]), (E{{1, L"Video Input"}, {6, L"Audio Input"}}));
    EXPECT_EQ(Entries(menu.shown[1]), (E{{1, L"Video Input"}, {6, L"Audio Input"}, {15, L"Video Renderer"}}));
    EXPECT_TRUE(JournalHas(journal.Get(), L"PropertyCall(Live:AudioSource, window, 0)"));
    EXPECT_TRUE(JournalHas(journal.Get(), L"PropertyCall(Live:VideoSource, window, 0)"));
    EXPECT_TRUE(JournalHas(journal.Get(), L"PropertyCall(Live:HwMux, null, 0)"));  // asked, not listed

    std::vector<CString> commands;
    for (const CString& run : Deliveries(page.Get()))
        for (const wchar_t* name : {L"'reconnect'", L"'noreconnect'"})
            if (run.Find(name) >= 0) commands.push_back(name);
    EXPECT_EQ(commands, (std::vector<CString>{L"'reconnect'", L"'noreconnect'"}));
    item->RemoveAllEventHandlers(page.Get());
    item->GetSource()->SetSourceGraph(nullptr);
}

// A screen source's Configure shows its capture node's pages at once, with the
// pages' windows held meanwhile.
TEST_F(ControlPanel, ConfigureOfAScreenShowsItsCaptureNodesPagesWithoutAMenu)
{
    const ComPtr<CVideoItem> item = Add(L"screen");
    item->GetSource()->m_type = kSourceScreen;
    const ComPtr<IGraphBuilderEngine> graph = GiveGraph(*item);
    const ComPtr<IStandinControl> journal = ControlOf(graph.Get());
    ScriptStandin(journal.Get(), L"pages", L"Live:VideoSource");
    Open(item);
    ModelessListener client(*dlg);
    const MenuAnswer menu = ClickAnswering(C::kConfigure, 0);
    EXPECT_TRUE(menu.shown.empty());
    EXPECT_TRUE(JournalHas(journal.Get(), L"PropertyCall(Live:VideoSource, window, 0)"));
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"}));
    item->GetSource()->SetSourceGraph(nullptr);
}

// A device source without a graph of its own shows the pages of the device graph
// the main window shares under the device's object id (its moniker lower-cased).
TEST_F(ControlPanel, ConfigureOfADeviceWithoutItsOwnGraphUsesTheSharedDeviceGraph)
{
    const ComPtr<CVideoItem> item = Add(L"camera");
    CVideoSource* source = item->GetSource();
    source->m_type = kSourceDevice;
    source->m_item = L"@device:pnp:\\\\?\\USB#Cam";
    source->SetSourceGraph(nullptr);
    ComPtr<IGraphBuilderEngine> shared;
    ASSERT_EQ(shared.CreateInstance(CLSID_GraphBuilderEngine), S_OK);
    const ComPtr<IStandinControl> journal = ControlOf(shared.Get());
    ScriptStandin(journal.Get(), L"pages", L"Live:VideoSource");
    const CString id = L"obj-moniker-@device:pnp:\\\\?\\usb#cam";
    {
        ScopedLock lock(dlg->m_preloadedSourceLock);
        dlg->m_preloadedSources[id].m_objects[ExtSourceEntry::kCaptureGraph] = shared;
    }
    Open(item);
    const MenuAnswer menu = ClickAnswering(C::kConfigure, 1);
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(Entries(menu.shown[0]), (std::vector<std::pair<UINT, CString>>{{1, L"Video Input"}}));
    EXPECT_TRUE(JournalHas(journal.Get(), L"PropertyCall(Live:VideoSource, window, 0)"));
    ScopedLock lock(dlg->m_preloadedSourceLock);
    dlg->m_preloadedSources.erase(id);
}

// A Flash movie names the Configure button through its answer to an empty
// channel; Configure gives it a new channel and tells the pages about it.
TEST_F(ControlPanel, FlashMovieNamesTheButtonAndGetsAConfigurationChannel)
{
    ScratchFolder folder;
    const CString movie = folder.File(L"m.swf");
    WriteFileBytes(movie, "FWS");
    const ComPtr<CVideoItem> item = Add(L"movie");
    CVideoSource* source = item->GetSource();
    source->m_swfWrapper = 0;
    source->m_type = kSourceFlash;
    source->m_item = movie;
    ASSERT_EQ(source->Connect(), S_OK);
    const ComPtr<IStandinControl> player = ControlOf(source->m_flashControl.Get());
    ASSERT_TRUE(player);

    struct Case {
        const wchar_t* answer;
        bool enabled;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {L"<string>Set up the ticker</string>", true, L"Set up the ticker"},
        {L"<false/>", false, L"Configure Flash"},
        {L"not xml", false, L"Configure Flash"},
        {L"<true/>", true, L"Configure Flash"},
    };
    for (const Case& c : cases) {
        ScriptStandin(player.Get(), L"answer:SetConnectionChannel", c.answer);
        Open(item);
        EXPECT_EQ(Enabled(C::kConfigure), c.enabled) << c.answer;
        EXPECT_EQ(Text(C::kConfigure), c.caption) << c.answer;
    }

    Click(C::kConfigure);
    const std::vector<CString> scripts = app->Scripts(L"AppOnFlashConfig(");
    ASSERT_EQ(scripts.size(), 1u);
    // The movie answers no configuration text: its path carries an empty one.
    const CString prefix = FormatString(L"AppOnFlashConfig('%s*', 'CorvixMavren_%d_", movie.GetString(), int(dlg->m_instance));
    CString escaped = prefix;
    escaped.Replace(L"\\", L"\\\\");
    ASSERT_EQ(scripts[0].Find(escaped), 0) << scripts[0].GetString();
    const CString uuid = scripts[0].Mid(escaped.GetLength(), 36);
    GUID parsed{};
    EXPECT_EQ(CLSIDFromString(CString(L"{" + uuid + L"}"), &parsed), NOERROR) << uuid.GetString();
    bool told = false;
    for (const CString& line : JournalOf(player.Get()))
        told = told || (line.Find(L"SetConnectionChannel") >= 0 && line.Find(uuid) >= 0);
    EXPECT_TRUE(told);
    source->Disconnect();
}

TEST_F(ControlPanel, TheTimerHidesThePanelAndDropsTheItemOnceTheCursorIsElsewhere)
{
    const ComPtr<CVideoItem> item = Media(L"clip.mp4");
    Open(item);
    RECT panel{};
    Control().GetWindowRect(&panel);
    ::SetCursorPos(panel.left + 5, panel.top + 5);
    Control().SendMessage(WM_TIMER, C::kRefreshTimer);
    EXPECT_TRUE(Control().IsWindowVisible());
    EXPECT_EQ(Control().m_item.Get(), item.Get());

    Control().m_menuOpen = 1;  // a menu is open: it stays
    ::SetCursorPos(panel.right + 200, panel.bottom + 200);
    Control().SendMessage(WM_TIMER, C::kRefreshTimer);
    EXPECT_EQ(Control().m_item.Get(), item.Get());
    Control().m_menuOpen = 0;
    Control().SendMessage(WM_TIMER, C::kRefreshTimer);
    EXPECT_FALSE(Control().IsWindowVisible());
    EXPECT_FALSE(Control().m_item);
}

} // namespace
