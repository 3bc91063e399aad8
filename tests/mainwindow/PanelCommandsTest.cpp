// The panel's command buttons: the list's Remove, Settings and Move buttons,
// the preset and scene menus, the microphone and speaker switches, and the
// buttons that only report their click.
#include <commctrl.h>

#include "SourcesListTesting.h"
#include "common/AutomationWitness.h"
#include "common/FreedMemoryQuarantine.h"
#include "common/ModalWindowDriver.h"
#include "platform/PopupMenu.h"
#include "views/InputDlg.h"

namespace {

// Only the preset dialog: an input dialog another test left open is not this one.
bool IsPresetDialog(HWND window)
{
    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    return IsWindowOf<CInputDlg>(window) && CString(title) == L"Presets Transition";
}

class PanelCommands : public SourcesListFixture {
protected:
    void TearDown() override
    {
        if (dlg) dlg->m_automationOwner = nullptr;
        SourcesListFixture::TearDown();
    }
    void ClickButton(int id, size_t view = 0)
    {
        const HWND panel = View(view).m_props.m_hWnd;
        ::SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(panel, id)));
    }
    // The panel's left and bottom edges, or a control's, as the reports give them.
    static CString Corner(HWND window)
    {
        RECT place{};
        ::GetWindowRect(window, &place);
        return FormatString(L"%d,%d", int(place.left), int(place.bottom));
    }
    CString PanelCorner() { return Corner(Panel().m_hWnd); }
    // Runs the click while an answerer stands in for the user: it keeps the
    // menu it was shown and answers 'choice'.
    std::vector<PopupMenuEntry> ChooseFromMenu(int button, int choice, int* shown = nullptr)
    {
        std::vector<PopupMenuEntry> entries;
        int menus = 0;
        {
            ScopedPopupMenuAnswerer answerer([&](HMENU menu, UINT, POINT, HWND) {
                entries = ReadPopupMenu(menu);
                ++menus;
                return choice;
            });
            ClickButton(button);
        }
        if (shown) *shown = menus;
        return entries;
    }
};

TEST_F(PanelCommands, RemoveTakesAGroupRowWithItsChildrenAndAChildRowAlone)
{
    const ComPtr<CVideoItem> a = Add(L"a"), group = Add(L"g", nullptr, true);
    CVideoPlaceConfig& nested = *NestedSceneOf(*group);
    const ComPtr<CVideoItem> y = Add(L"y", &nested), x = Add(L"x", &nested);
    group->m_expanded = 1;
    Video().RefreshSourcesList(0);
    ASSERT_EQ(Rows(), (std::vector<Row>{{group.Get(), 0}, {x.Get(), 1}, {y.Get(), 1}, {a.Get(), 0}}));

    SelectRows({1});  // x
    ClickButton(CPropsDlg::kRemove);
    EXPECT_EQ(Rows(), (std::vector<Row>{{group.Get(), 0}, {y.Get(), 1}, {a.Get(), 0}}));
    EXPECT_EQ(nested.m_items.size(), 1u);
    EXPECT_EQ(scene->m_items.size(), 2u);

    SelectRows({0});  // the group
    ClickButton(CPropsDlg::kRemove);
    EXPECT_EQ(Rows(), (std::vector<Row>{{a.Get(), 0}}));
    EXPECT_EQ(scene->m_items.size(), 1u);
}

TEST_F(PanelCommands, SettingsOpensThePageOfTheOneSelectedRowOnly)
{
    const ComPtr<CVideoItem> b = Add(L"b"), a = Add(L"a");
    Video().RefreshSourcesList(0);
    SelectRows({0, 1});
    ClickButton(CPropsDlg::kSettings);
    EXPECT_FALSE(Video().m_control.m_item);
    SelectRows({1});
    ClickButton(CPropsDlg::kSettings);
    EXPECT_EQ(Video().m_control.m_item.Get(), b.Get());
    Video().m_control.m_item.Reset();
}

TEST_F(PanelCommands, EditLabelOpensTheListsEditBoxForOneSelectedRowAndCancelEndsIt)
{
    const ComPtr<CVideoItem> b = Add(L"b"), a = Add(L"a");
    Video().RefreshSourcesList(0);  // rows a, b
    const auto editBox = [this] { return reinterpret_cast<HWND>(List().SendMessage(LVM_GETEDITCONTROL)); };
    SelectRows({0, 1});
    ASSERT_EQ(dlg->Call(L"srceditlabel", nullptr, 255), S_OK);
    EXPECT_FALSE(editBox());

    SelectRows({1});
    EXPECT_EQ(dlg->Call(L"srceditlabel", nullptr, 20), E_ACCESSDENIED);
    EXPECT_FALSE(editBox());
    ASSERT_EQ(dlg->Call(L"srceditlabel", nullptr, 255), S_OK);
    ASSERT_TRUE(editBox());
    wchar_t text[16] = {};
    ::GetWindowTextW(editBox(), text, 16);
    EXPECT_STREQ(text, L"b");
    ::SetWindowTextW(editBox(), L"typed");
    ASSERT_EQ(dlg->Call(L"srceditlabelcancel", nullptr, 255), S_OK);
    EXPECT_FALSE(editBox());
    EXPECT_EQ(b->GetSource()->m_cname, L"");  // cancelled: no label

    // The next edit that the user ends with Enter names the source.
    ASSERT_EQ(dlg->Call(L"srceditlabel", nullptr, 255), S_OK);
    ASSERT_TRUE(editBox());
    ::SetWindowTextW(editBox(), L"typed");
    ::SendMessageW(editBox(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(editBox());
    EXPECT_EQ(b->GetSource()->m_cname, L"typed");
}

TEST_F(PanelCommands, MoveButtonsMoveTheSelectedRowsAndTheSceneFollows)
{
    const ComPtr<CVideoItem> c = Add(L"c"), b = Add(L"b"), a = Add(L"a");
    Video().RefreshSourcesList(0);  // rows a, b, c
    SelectRows({2});
    ClickButton(CPropsDlg::kMoveUp);
    EXPECT_EQ(Rows(), (std::vector<Row>{{a.Get(), 0}, {c.Get(), 0}, {b.Get(), 0}}));
    EXPECT_EQ(scene->m_items.front().Get(), b.Get());
    EXPECT_EQ(SelectedRowItems(), std::vector<CVideoItem*>{c.Get()});
    ClickButton(CPropsDlg::kMoveUp);
    ClickButton(CPropsDlg::kMoveUp);  // at the top already
    EXPECT_EQ(Rows(), (std::vector<Row>{{c.Get(), 0}, {a.Get(), 0}, {b.Get(), 0}}));
    EXPECT_EQ(scene->m_items.back().Get(), c.Get());
    ClickButton(CPropsDlg::kMoveDown);
    EXPECT_EQ(Rows(), (std::vector<Row>{{a.Get(), 0}, {c.Get(), 0}, {b.Get(), 0}}));
    EXPECT_EQ(scene->m_items.back().Get(), a.Get());
}

TEST_F(PanelCommands, ThePresetMenuOffersAddAndRemoveByThePresetCount)
{
    ASSERT_EQ(scene->AddPreset(), S_OK);
    ASSERT_EQ(scene->AddPreset(), S_OK);
    ASSERT_EQ(scene->AddPreset(), S_OK);  // four with the default
    const std::vector<GUID> before = [&] {
        std::vector<GUID> ids;
        scene->GetPresetGuids(ids);
        return ids;
    }();
    ModelessListener client(*dlg);
    const std::vector<PopupMenuEntry> menu = ChooseFromMenu(CPropsDlg::kPresetMenu, 102);
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"}));  // the pages' windows held meanwhile
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[0].text, L"Preset transitions (Off)");
    EXPECT_EQ(menu[0].id, 1u);
    EXPECT_TRUE(menu[1].separator);
    EXPECT_EQ(menu[2].text, L"Add preset");
    EXPECT_TRUE(menu[2].disabled);
    EXPECT_EQ(menu[3].text, L"Remove preset");
    ASSERT_EQ(menu[3].submenu.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(menu[3].submenu[n].text, FormatString(L"%d", int(n) + 2));
        EXPECT_EQ(menu[3].submenu[n].id, 101u + n);
    }
    EXPECT_EQ(menu[5].text, L"Learn more about presets");
    EXPECT_EQ(menu[5].id, 3u);
    // 102 removes the preset shown as 3, the second after the default.
    std::vector<GUID> after;
    scene->GetPresetGuids(after);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(after, (std::vector<GUID>{before[0], before[2]}));

    ChooseFromMenu(CPropsDlg::kPresetMenu, 3);  // learn more: nothing
    ChooseFromMenu(CPropsDlg::kPresetMenu, 0);
    EXPECT_EQ(scene->GetPresetCount(), 3);
    scene->RemovePresetByIndex(2);
    scene->RemovePresetByIndex(1);
    const std::vector<PopupMenuEntry> single = ChooseFromMenu(CPropsDlg::kPresetMenu, 2);
    EXPECT_FALSE(single[2].disabled);
    EXPECT_TRUE(single[3].disabled);
    EXPECT_TRUE(single[3].submenu.empty());
    EXPECT_EQ(scene->GetPresetCount(), 2);
}

TEST_F(PanelCommands, ThePresetTransitionTimeIsAskedForAndANegativeEntryStoresZero)
{
    const struct {
        const wchar_t* entered;
        int32_t stored;
        const wchar_t* menuText;
    } cases[] = {{L"250", 250, L"Preset transitions (250 ms)"}, {L"-5", 0, L"Preset transitions (Off)"},
                 {L"", 0, L"Preset transitions (Off)"}};
    scene->m_presetTransitionTime = -20;
    for (const auto& c : cases) {
        CString shown;
        LONG modelessWhileOpen = 0;
        ModalWindowDriver driver(IsPresetDialog, [&](HWND window) {
            modelessWhileOpen = dlg->m_modelessCount;  // the pages' windows are held meanwhile
            wchar_t text[32] = {}, title[64] = {};
            ::GetDlgItemTextW(window, CInputDlg::kTextEdit, text, 32);
            ::GetWindowTextW(window, title, 64);
            shown = CString(title) + L"|" + text;
            ::SetDlgItemTextW(window, CInputDlg::kTextEdit, c.entered);
            ::SendMessageW(window, WM_COMMAND, IDOK, 0);
        });
        ChooseFromMenu(CPropsDlg::kPresetMenu, 1);
        EXPECT_TRUE(driver.Acted());
        EXPECT_EQ(modelessWhileOpen, -1) << c.entered;
        EXPECT_EQ(dlg->m_modelessCount, 0) << c.entered;
        EXPECT_EQ(scene->m_presetTransitionTime, c.stored) << c.entered;
        EXPECT_EQ(ChooseFromMenu(CPropsDlg::kPresetMenu, 0).at(0).text, c.menuText);
        if (&c == cases) {
            EXPECT_EQ(shown, L"Presets Transition|0");  // a negative time shows as 0
        }
    }
}

// A client that removes a view while the view's preset menu is open (the menu
// loop lets its call in) takes the view out of the list at once; the menu's
// answer still goes through the view's panel, and the view goes once the
// click's handler has returned.
TEST_F(PanelCommands, AViewRemovedWhileItsPresetMenuIsOpenGoesAfterTheClick)
{
    FreedMemoryQuarantine quarantine;
    ASSERT_EQ(dlg->SetProperty(L"viewscount", L"3", 255), S_OK);
    View(2).m_props.SelectScene(SceneKey(0, CString()));
    ASSERT_TRUE(View(2).m_currentScene);
    ModalWindowDriver driver(IsPresetDialog, [](HWND window) { ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0); });
    size_t viewsInMenu = 0;
    {
        ScopedPopupMenuAnswerer answerer([&](HMENU, UINT, POINT, HWND) {
            EXPECT_EQ(dlg->SetProperty(L"viewscount", L"2", 255), S_OK);
            viewsInMenu = dlg->m_views.size();
            return 1;  // the transition time
        });
        ClickButton(CPropsDlg::kPresetMenu, 2);
    }
    EXPECT_EQ(viewsInMenu, 2u);
    EXPECT_TRUE(driver.Acted());
}

TEST_F(PanelCommands, TheSceneMenuListsTheScenesAndSwitchesTheView)
{
    ASSERT_EQ(dlg->LoadPresentation(L"<configuration><placement name=\"S0\"/><placement name=\"S1\"/>"
                                    L"<placement name=\"S2\"/></configuration>"),
              S_OK);
    Panel().SelectScene(SceneKey(0, CString()));
    ModelessListener client(*dlg);
    const std::vector<PopupMenuEntry> menu = ChooseFromMenu(CPropsDlg::kNameMenu, 3);
    EXPECT_EQ(client.TakeSwitches(), (std::vector<CString>{L"0", L"1"}));  // the pages' windows held meanwhile
    ASSERT_EQ(menu.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(menu[n].text, FormatString(L"S%d", int(n)));
        EXPECT_EQ(menu[n].id, n + 1);
        EXPECT_EQ(menu[n].checked, n == 0);
    }
    EXPECT_EQ(View(0).m_sceneKey.index, 2);
    EXPECT_TRUE(ChooseFromMenu(CPropsDlg::kNameMenu, 0).at(2).checked);
    EXPECT_EQ(View(0).m_sceneKey.index, 2);
    scene.Reset();  // the fixture's scene is gone with the load
}

TEST_F(PanelCommands, AnAutomationOwnerGetsTheMenuClicksReportedInstead)
{
    dlg->m_automationOwner = CreatedMainDlg::page.Get();
    int menus = 0;
    ChooseFromMenu(CPropsDlg::kPresetMenu, 2, &menus);
    EXPECT_EQ(menus, 0);
    ChooseFromMenu(CPropsDlg::kNameMenu, 1, &menus);
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(scene->GetPresetCount(), 1);
    EXPECT_EQ(app->Scripts(L"Clicked"),
              (std::vector<CString>{L"AppOnEvent('view:0', 'OnPresetListClicked," + PanelCorner() + L"', '');",
                                    L"AppOnEvent('scenedlg:0', 'OnSceneListClicked," +
                                        Corner(::GetDlgItem(Panel().m_hWnd, CPropsDlg::kSceneName)) + L"', '');"}));
}

TEST_F(PanelCommands, ReportingButtonsSendTheirClickWithThePanelsCorner)
{
    const struct {
        int id;
        const wchar_t* text;
    } cases[] = {{1073, L"OnSettingsClicked"},
                 {1080, L"OnGoLiveClicked,%s"},
                 {1081, L"OnGoLiveListClicked,%s"},
                 {1078, L"OnTransitionListClicked,%s"},
                 {1074, L"OnTransitionListClicked,%s"},
                 {1075, L"OnFavTransitionAddClicked,%s"},
                 {1076, L"OnFavTransitionListClicked,%s"}};
    for (const auto& c : cases) {
        app->Clear();
        ClickButton(c.id);
        EXPECT_EQ(app->Scripts(L"scenedlg"),
                  std::vector<CString>{L"AppOnEvent('scenedlg:0', '" + FormatString(c.text, PanelCorner()) + L"', '');"})
            << c.id;
    }
    // "+" says nothing while it is set.
    app->Clear();
    Panel().m_transitionButtons[3].SetState(1, FALSE);
    ClickButton(1075);
    Panel().m_transitionButtons[3].SetState(0, FALSE);
    EXPECT_TRUE(app->Scripts(L"scenedlg").empty());
}

TEST_F(PanelCommands, TheMicrophoneSwitchOfOneViewSetsEveryViewsAndItsInput)
{
    ASSERT_GE(dlg->m_views.size(), 2u);
    ASSERT_TRUE(View(1).m_created);
    dlg->m_audio.buttonMode = 0;
    ClickButton(CPropsDlg::kMicToggle);
    const int on = View(0).m_micButton.GetState() != 0 ? 1 : 0;
    EXPECT_EQ(View(1).m_micButton.GetState(), View(0).m_micButton.GetState());
    EXPECT_EQ(dlg->m_settings.m_captureMic, on);
    ClickButton(CPropsDlg::kMicToggle);
    EXPECT_EQ(View(1).m_micButton.GetState() != 0 ? 1 : 0, 1 - on);
    EXPECT_EQ(dlg->m_settings.m_captureMic, 1 - on);
    EXPECT_EQ(app->Scripts(L"OnMicEnableClicked"),
              (std::vector<CString>{FormatString(L"AppOnEvent('scenedlg:0', 'OnMicEnableClicked,%d', '');", on),
                                    FormatString(L"AppOnEvent('scenedlg:0', 'OnMicEnableClicked,%d', '');", 1 - on)}));

    // With an input of the mix chosen (n >= 2), input n - 2 follows instead.
    dlg->m_audio.inputs.m_devices.resize(3);
    dlg->m_audio.buttonMode = 3;
    ClickButton(CPropsDlg::kMicToggle, 1);
    EXPECT_EQ(View(0).m_micButton.GetState(), View(1).m_micButton.GetState());
    EXPECT_EQ(dlg->m_audio.inputs.m_devices[1].m_enable, View(1).m_micButton.GetState() != 0 ? 1 : 0);
    EXPECT_EQ(dlg->m_settings.m_captureMic, 1 - on);
}

TEST_F(PanelCommands, TheSpeakerSwitchSetsTheInputBeforeTheChosenOneAndItsLinkedNeighbour)
{
    const struct {
        int32_t chosen;
        bool linked;
        std::vector<int32_t> enabled;  // of the three inputs after the switch went on
    } cases[] = {{0, false, {0, 0, 0}}, {0, true, {1, 0, 0}}, {2, false, {0, 1, 0}}, {2, true, {0, 1, 1}},
                 {4, true, {0, 0, 0}}};
    for (const auto& c : cases) {
        dlg->m_audio.inputs.m_devices.assign(3, CKRAudioInputMixDev());
        dlg->m_audio.buttonMode = c.chosen;
        dlg->m_audio.speakerDuplicate = c.linked;
        View(0).m_speakerButton.SetState(0, FALSE);
        ClickButton(CPropsDlg::kSpeakerToggle);
        ASSERT_NE(View(0).m_speakerButton.GetState(), 0);
        EXPECT_EQ(dlg->m_settings.m_captureSpeaker, 1);
        std::vector<int32_t> enabled;
        for (const CKRAudioInputMixDev& input : dlg->m_audio.inputs.m_devices) enabled.push_back(input.m_enable);
        EXPECT_EQ(enabled, c.enabled) << c.chosen << (c.linked ? " linked" : "");
    }
    EXPECT_EQ(app->Scripts(L"OnSpkEnableClicked").back(), L"AppOnEvent('scenedlg:0', 'OnSpkEnableClicked,1', '');");
}

} // namespace
