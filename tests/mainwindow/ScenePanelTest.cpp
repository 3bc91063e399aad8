// The scenes-and-sources panel of real views: its three arrangements measured
// against the template's dialog units, the scene buttons, clicks, drags, the
// Delete key, the volume sliders and every road that switches a view's scene.
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "common/TestFiles.h"
#include "common/WaitUntil.h"
#include "core/KRXMLParser.h"
#include "core/StringHelpers.h"
#include "mainwindow/CreatedMainDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "platform/Handles.h"
#include "platform/WindowDc.h"
#include "scenes/TestSubscriber.h"

namespace {

using P = CPropsDlg;

class ScenePanel : public CreatedMainDlg {
protected:
    void SetUp() override
    {
        CreatedMainDlg::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_GE(dlg->m_views.size(), 2u);
        ASSERT_TRUE(Panel(0).m_hWnd && Panel(1).m_hWnd);
        // The second view starts disabled; its panel selects only once it is enabled.
        ASSERT_EQ(dlg->SetProperty(L"enableview:1", L"1", 255), S_OK);
        listener = std::make_unique<CPageListener>(dlg->m_appEventHandlers);
    }
    void TearDown() override
    {
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        listener.reset();
        CreatedMainDlg::TearDown();
    }
    CPropsDlg& Panel(size_t view) { return View(view).m_props; }
    // A presentation of 'count' scenes named S0, S1 ...; view 0 shows the first.
    void LoadScenes(int count)
    {
        CString text = L"<configuration>";
        for (int n = 0; n < count; ++n) text += FormatString(L"<placement name=\"S%d\"/>", n);
        ASSERT_EQ(dlg->LoadPresentation(text + L"</configuration>"), S_OK);
        Panel(0).SelectScene(SceneKey(0, CString()));
        listener->Clear();
    }
    CString SceneName(int index)
    {
        ComPtr<CVideoPlaceConfig> scene;
        dlg->m_scenes.GetScene(scene, SceneKey(index, CString()), false);
        return scene ? scene->m_name : CString(L"<none>");
    }
    // A template rectangle in the panel's client pixels, placed as the dialog manager places controls.
    RECT Units(int x, int y, int w, int h, size_t view = 0)
    {
        RECT units{x, y, w, h};
        MapDialogRect(Panel(view), &units);
        return {units.left, units.top, units.left + units.right, units.top + units.bottom};
    }
    RECT Place(int id, size_t view = 0)
    {
        RECT place{};
        GetWindowRect(GetDlgItem(Panel(view), id), &place);
        MapWindowPoints(nullptr, Panel(view), reinterpret_cast<POINT*>(&place), 2);
        return place;
    }
    bool Shown(int id, size_t view = 0)
    {
        return (GetWindowLongPtrW(GetDlgItem(Panel(view), id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    // Lays the panel out again and gives it its reference size.
    void LayOut(size_t view, uint32_t mode)
    {
        View(view).m_layoutMode = mode;
        Panel(view).Layout();
        Resize(view, 0);
    }
    void Resize(size_t view, int extraWidth)
    {
        const SIZE size = Panel(view).m_referenceSize;
        SetWindowPos(Panel(view), nullptr, 0, 0, size.cx + extraWidth, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
    void Click(size_t view, int button, WORD code = BN_CLICKED)
    {
        const int id = CPropsDlg::SceneButtonId(button);
        SendMessageW(Panel(view), WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(Panel(view), id)));
    }
    std::vector<CString> Events(const wchar_t* part) const { return listener->Scripts(part); }
    static CString SceneChange(int view, int index)
    {
        return FormatString(L"AppOnEvent('SceneChange', '%d', '%d');", view, index);
    }
    int ButtonState(size_t view, int button) { return Panel(view).m_sceneButtons[button].GetState(); }
    HWND Button(int id, size_t view = 0) { return GetDlgItem(Panel(view), id); }
    // The point at the middle of one window in another's client coordinates, as lParam.
    // The middle of a window, in screen coordinates.
    static POINT MiddleOf(HWND window)
    {
        RECT place{};
        GetWindowRect(window, &place);
        return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    }
    static LPARAM PointOver(HWND target, HWND from)
    {
        POINT middle = MiddleOf(target);
        ScreenToClient(from, &middle);
        return MAKELPARAM(middle.x, middle.y);
    }
    static void PressCtrl(bool down)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    std::unique_ptr<CPageListener> listener;
};

// ---- Layout ----

TEST_F(ScenePanel, EachLayoutModeShowsItsControls)
{
    LoadScenes(3);
    const struct {
        uint32_t mode;
        std::vector<int> hidden, shown;
    } cases[] = {
        {0, {P::kPushLive, P::kPushLiveMenu, P::kNameMenu}, {1037, 1039, P::kTransition, P::kMicSlider, P::kSeparator}},
        {1,
         {1037, 1039, 1040, 1049, P::kSceneScrollBar, P::kMicSlider, P::kSpeakerSlider, P::kMicToggle,
          P::kSpeakerToggle, P::kFavourite, P::kSeparator},
         {P::kPushLive, P::kPushLiveMenu, P::kList, P::kTransition, P::kNameMenu}},
        {2, {P::kNameMenu}, {P::kPushLive, P::kPushLiveMenu, 1037, P::kMicSlider}},
    };
    for (const auto& c : cases) {
        LayOut(0, c.mode);
        for (int id : c.hidden) EXPECT_FALSE(Shown(id)) << c.mode << " " << id;
        for (int id : c.shown) EXPECT_TRUE(Shown(id)) << c.mode << " " << id;
    }

    // Compact: the list reaches the scroll bar's right edge.
    LayOut(0, 1);
    EXPECT_EQ(Place(P::kList).right, Units(478, 22, 10, 70).right);
    EXPECT_EQ(Place(P::kListBar).right, Units(478, 22, 10, 70).right);
    // Wide: the scene buttons widen over Push Live's former place; Push Live follows "+".
    LayOut(0, 0);
    const LONG standardWidth = Place(1037).right - Place(1037).left;
    LayOut(0, 2);
    EXPECT_GT(Place(1037).right - Place(1037).left, standardWidth);
    EXPECT_GT(Place(P::kPushLive).left, Place(P::kTransitionNext).right);
    EXPECT_LT(Place(P::kPushLive).left, Units(503, 4, 40, 14).left);
}

TEST_F(ScenePanel, PresetButtonsCloseUpToTheRightAndTheNameFieldTakesTheRest)
{
    LoadScenes(2);
    CVideoPlaceConfig& scene = *View(0).m_currentScene;
    View(0).m_layoutPresetsMode = 1;
    GUID added = GUID_NULL;
    ASSERT_EQ(scene.AddPreset(&added), S_OK);
    ASSERT_EQ(scene.AddPreset(&added), S_OK);  // two presets and the default
    LayOut(0, 0);
    const int presets[] = {1085, 1087, 1088, 1089};
    const int templateLeft[] = {74, 87, 100, 113};
    const LONG step = Units(113, 7, 10, 9).left - Units(100, 7, 10, 9).left;  // 13 units
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Shown(presets[k])) << k;
        EXPECT_EQ(Place(presets[k]).left, Units(templateLeft[k], 7, 10, 9).left + step) << k;
    }
    EXPECT_FALSE(Shown(presets[3]));
    const LONG nameWithThree = Place(P::kSceneName).right;

    ASSERT_EQ(scene.AddPreset(&added), S_OK);  // all four
    Resize(0, 0);
    EXPECT_TRUE(Shown(presets[3]));
    EXPECT_EQ(nameWithThree - Place(P::kSceneName).right, step);

    // Presets off: the whole group goes and the name field reaches past it.
    View(0).m_layoutPresetsMode = 0;
    LayOut(0, 0);
    for (int id : {int(P::kPresetFrame), 1085, 1087, int(P::kPresetMenu)}) EXPECT_FALSE(Shown(id)) << id;
    EXPECT_EQ(Place(P::kSceneName).right,
              Units(59, 4, 12, 14).right + Units(126, 4, 12, 14).right - Units(71, 4, 55, 14).left);
}

TEST_F(ScenePanel, WiderPanelsMoveAnchoredControlsAndNothingVertically)
{
    LoadScenes(3);
    LayOut(0, 2);
    std::map<int, RECT> before;
    for (HWND child = GetWindow(Panel(0), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        before[GetDlgCtrlID(child)] = Place(GetDlgCtrlID(child));
    Resize(0, 100);
    for (int id : {int(P::kPushLive), 1037, int(P::kTransition), int(P::kMoveUp), int(P::kMicSlider)}) {
        EXPECT_EQ(Place(id).left, before[id].left + 100) << id;
        EXPECT_EQ(Place(id).right, before[id].right + 100) << id;
    }
    EXPECT_EQ(Place(P::kList).left, before[P::kList].left);
    EXPECT_EQ(Place(P::kList).right, before[P::kList].right + 100);
    EXPECT_EQ(Place(P::kSceneName).right, before[P::kSceneName].right + 100);
    EXPECT_EQ(Place(P::kSceneLabel).left, before[P::kSceneLabel].left);
    EXPECT_EQ(Place(P::kAdd).left, before[P::kAdd].left);
    for (const auto& [id, place] : before) {
        EXPECT_EQ(Place(id).top, place.top) << id;
        EXPECT_EQ(Place(id).bottom, place.bottom) << id;
    }
}

// What start-up leaves on the screen: the name of the scene shown, and the bar
// and the preset frame drawn only where the buttons on them leave room.
TEST_F(ScenePanel, AfterStartUpTheNameIsShownAndNoBarCoversItsButtons)
{
    wchar_t name[64] = {};
    GetWindowTextW(Button(P::kSceneName), name, 64);
    EXPECT_STREQ(name, L"Scene 1");

    ShowWindow(*dlg, SW_SHOWNOACTIVATE);
    CVideoPlaceConfig& scene = *View(0).m_currentScene;
    View(0).m_layoutPresetsMode = 1;
    GUID added = GUID_NULL;
    ASSERT_EQ(scene.AddPreset(&added), S_OK);
    LayOut(0, 0);
    const struct {
        int behind;
        std::vector<int> onTop;
    } cases[] = {
        {P::kListBar, {P::kAdd, P::kRemove, P::kSettings, P::kMoveUp, P::kMoveDown}},
        {P::kPresetFrame, {1085, 1087}},
    };
    for (const auto& c : cases) {
        const HWND behind = Button(c.behind);
        UniqueGdiObject region(CreateRectRgn(0, 0, 0, 0));
        const HRGN drawn = static_cast<HRGN>(region.Get());
        ASSERT_EQ(GetRandomRgn(WindowDc(behind).Get(), drawn, SYSRGN), 1) << c.behind;
        std::vector<RECT> buttons;
        for (int id : c.onTop) {
            ASSERT_TRUE(Shown(id)) << id;
            const POINT middle = MiddleOf(Button(id));
            EXPECT_FALSE(PtInRegion(drawn, middle.x, middle.y)) << c.behind << " is drawn over " << id;
            GetWindowRect(Button(id), &buttons.emplace_back());
        }
        // Where no button lies, it is drawn.
        RECT place{};
        GetWindowRect(behind, &place);
        POINT free{place.left, (place.top + place.bottom) / 2};
        while (std::any_of(buttons.begin(), buttons.end(), [&](const RECT& r) { return PtInRect(&r, free); }))
            ++free.x;
        EXPECT_TRUE(PtInRegion(drawn, free.x, free.y)) << c.behind;
    }
}

TEST_F(ScenePanel, ListImagesFollowTheDpi)
{
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(Panel(0).m_imageList.list, &cx, &cy));
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, 16);
    EXPECT_EQ(ImageList_GetImageCount(Panel(0).m_imageList.list), 5);
    RECT suggested{};
    GetWindowRect(Panel(0), &suggested);
    SendMessageW(Panel(0), WM_DPICHANGED, MAKEWPARAM(144, 144), LPARAM(&suggested));
    ASSERT_TRUE(ImageList_GetIconSize(Panel(0).m_imageList.list, &cx, &cy));
    EXPECT_EQ(cx, 30);
    EXPECT_EQ(cy, 24);
}

// ---- Scene buttons ----

TEST_F(ScenePanel, ButtonsShowTheScenesAFreeSlotAndScrollByRows)
{
    LoadScenes(5);
    EXPECT_FALSE(Shown(P::kSceneScrollBar));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Panel(0).m_sceneButtons[i].GetWindowText(), FormatString(L"S%d", i)) << i;
    EXPECT_EQ(Panel(0).m_sceneButtons[5].GetWindowText(), L"+");
    EXPECT_TRUE(Shown(CPropsDlg::SceneButtonId(5)));
    for (int i = 6; i < 12; ++i) EXPECT_FALSE(Shown(CPropsDlg::SceneButtonId(i))) << i;

    LoadScenes(12);
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Button(P::kSceneScrollBar), SB_CTL, &bar);
    EXPECT_TRUE(Shown(P::kSceneScrollBar));
    EXPECT_EQ(bar.nMin, 0);
    EXPECT_EQ(bar.nMax, 4);
    EXPECT_EQ(bar.nPage, 4u);

    LoadScenes(15);
    Panel(0).SelectScene(SceneKey(14, CString()));
    EXPECT_EQ(Panel(0).m_firstShown, 3);
    EXPECT_EQ(Panel(0).m_sceneButtons[11].GetWindowText(), L"S14");
    EXPECT_EQ(ButtonState(0, 11), 1);

    // The wheel over a preset button scrolls the scene rows too.
    Panel(0).SelectScene(SceneKey(0, CString()));
    EXPECT_EQ(Panel(0).m_firstShown, 0);
    SendMessageW(Button(1087), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(Panel(0).m_firstShown, 3);
    EXPECT_EQ(Panel(0).m_sceneButtons[0].GetWindowText(), L"S3");
}

TEST_F(ScenePanel, ClicksSwitchOnceAndRepeatedClicksDoNothing)
{
    LoadScenes(3);
    Click(0, 0);  // the current scene
    EXPECT_TRUE(Events(L"SceneChange").empty());
    Click(0, 0, BN_DOUBLECLICKED);  // runs it again
    EXPECT_EQ(Events(L"SceneChange"), std::vector<CString>{SceneChange(0, 0)});
    listener->Clear();
    Click(0, 1);
    Click(0, 1, BN_DOUBLECLICKED);  // the second click of a double click that switched
    EXPECT_EQ(Events(L"SceneChange"), std::vector<CString>{SceneChange(0, 1)});
    EXPECT_EQ(View(0).m_sceneKey.index, 1);
    EXPECT_EQ(View(0).m_currentScene->m_name, L"S1");
    EXPECT_EQ(ButtonState(0, 1), 1);
    EXPECT_EQ(ButtonState(0, 0), 0);
}

TEST_F(ScenePanel, ThePlusButtonCreatesASceneAndTheViewStays)
{
    LoadScenes(3);
    Click(0, 3);
    EXPECT_EQ(dlg->m_scenes.m_scenes.size(), 4u);
    ComPtr<CVideoPlaceConfig> made;
    ASSERT_EQ(dlg->m_scenes.GetScene(made, SceneKey(3, CString()), false), S_OK);
    CString id;
    FormatGuid(id, made->m_id);
    EXPECT_EQ(Events(L"OnSceneAddByUser"),
              std::vector<CString>{FormatString(L"AppOnEvent('OnSceneAddByUser', 'event', 'view:0&sceneid:%s&scene:3');", id)});
    EXPECT_EQ(View(0).m_sceneKey.index, 0);
    EXPECT_TRUE(Events(L"SceneChange").empty());
}

TEST_F(ScenePanel, CtrlClickReportsTheButtonInsteadOfSwitching)
{
    LoadScenes(3);
    PressCtrl(true);
    Click(0, 2);
    PressCtrl(false);
    RECT place{};
    GetWindowRect(Button(1040), &place);
    EXPECT_EQ(Events(L"OnShowSceneTransition"),
              std::vector<CString>{FormatString(L"AppOnEvent('scenedlg:0', 'OnShowSceneTransition,2,%I64d,%d,%d,%d,%d', '');",
                                                int64_t(reinterpret_cast<intptr_t>(Button(1040))), int(place.left),
                                                int(place.top), int(place.right), int(place.bottom))});
    EXPECT_EQ(View(0).m_sceneKey.index, 0);
    EXPECT_TRUE(Events(L"SceneChange").empty());
}

TEST_F(ScenePanel, AScenePastTheLimitOnlyAsksForTheSettings)
{
    LoadScenes(6);
    ASSERT_EQ(dlg->SetProperty(L"scenemaxcount", L"4", 255), S_OK);
    listener->Clear();
    Click(0, 4);
    EXPECT_EQ(listener->Scripts(), std::vector<CString>{L"AppOnShowSettings('DisabledScene:0:4');"});
    EXPECT_EQ(View(0).m_sceneKey.index, 0);
    // A caller's write asks the same, and is refused (its words: AutomationObjectTest).
    listener->Clear();
    EXPECT_EQ(dlg->SetProperty(L"scene", L"5", 255), E_INVALIDARG);
    EXPECT_EQ(listener->Scripts(), std::vector<CString>{L"AppOnShowSettings('DisabledScene:0:5');"});
    EXPECT_EQ(View(0).m_sceneKey.index, 0);
    // Past the limit the buttons take the disabled colours.
    EXPECT_EQ(Panel(0).m_sceneButtons[4].m_normal.fill, COLORREF(dlg->m_disabledSceneButtonColors[0]));
}

TEST_F(ScenePanel, ViewsExchangeScenesOnlyWhenThePrimaryViewAsks)
{
    LoadScenes(3);
    Panel(1).SelectScene(SceneKey(2, CString()));
    listener->Clear();
    Panel(1).SelectScene(SceneKey(0, CString()), 0);  // view 0's scene: nothing
    EXPECT_EQ(View(1).m_sceneKey.index, 2);
    EXPECT_TRUE(Events(L"SceneChange").empty());

    Click(0, 2);  // view 1's scene: the two views swap
    EXPECT_EQ(View(0).m_sceneKey.index, 2);
    EXPECT_EQ(View(1).m_sceneKey.index, 0);
    EXPECT_EQ(View(0).m_currentScene->m_name, L"S2");
    EXPECT_EQ(View(1).m_currentScene->m_name, L"S0");
    EXPECT_EQ(Events(L"SceneChange"), (std::vector<CString>{SceneChange(0, 2), SceneChange(1, 0)}));
}

// ---- Drags and the Delete key ----

class ScenePanelMouse : public ScenePanel {
protected:
    void SetUp() override
    {
        ScenePanel::SetUp();
        if (HasFatalFailure()) return;
        // The buttons must be found under the mouse: the window above the other
        // programs' on the shared desktop, the panel on top inside it.
        dlg->SetWindowPos(HWND_TOPMOST, 0, 0, 1600, 1000, SWP_NOACTIVATE);
        dlg->ShowWindow(SW_SHOWNA);
        const SIZE size = Panel(0).m_referenceSize;
        SetWindowPos(Panel(0), HWND_TOP, 0, 0, size.cx, size.cy, SWP_NOACTIVATE);
        LoadScenes(3);
        ASSERT_EQ(dlg->SetProperty(L"scenedrag", L"1", 255), S_OK);
    }
    // Presses on one button, moves to another and lets go there; the cursor shown over the target.
    HCURSOR Drag(HWND from, HWND to)
    {
        EXPECT_TRUE(WaitUntilUnder(MiddleOf(to), to)) << "another window covers the target";
        SendMessageW(from, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(from, WM_MOUSEMOVE, MK_LBUTTON, PointOver(to, from));
        const HCURSOR shown = GetCursor();
        SendMessageW(from, WM_LBUTTONUP, 0, PointOver(to, from));
        return shown;
    }
};

TEST_F(ScenePanelMouse, DeleteRemovesTheCurrentSceneUnlessAnAutomationClientOwnsTheWindow)
{
    Click(0, 1);
    listener->Clear();
    ComPtr<CVideoPlaceConfig> scene;
    ASSERT_EQ(dlg->m_scenes.GetScene(scene, SceneKey(1, CString()), false), S_OK);
    CString id;
    FormatGuid(id, scene->m_id);
    const CString event =
        FormatString(L"AppOnEvent('OnSceneDeleteByUser', 'event', 'view:0&sceneid:%s&scene:1');", id);

    IUnknown* client = page.Get();
    dlg->m_automationOwner = client;  // the client decides: the event only
    SendMessageW(Button(1039), WM_KEYDOWN, VK_DELETE, 0);
    dlg->m_automationOwner = nullptr;
    EXPECT_EQ(Events(L"OnSceneDeleteByUser"), std::vector<CString>{event});
    EXPECT_EQ(dlg->m_scenes.m_scenes.size(), 3u);

    listener->Clear();
    SendMessageW(Button(1040), WM_KEYDOWN, VK_DELETE, 0);  // any scene button deletes the current scene
    EXPECT_EQ(Events(L"OnSceneDeleteByUser"), std::vector<CString>{event});
    EXPECT_EQ(dlg->m_scenes.m_scenes.size(), 2u);
    EXPECT_EQ(SceneName(1), L"S2");
    EXPECT_EQ(GetFocus(), Button(1037));
    // The view stays on index 1, now "S2": its button is still the pressed one
    // and the name box names the scene now there.
    EXPECT_EQ(ButtonState(0, 1), 1);
    wchar_t name[32] = {};
    GetWindowTextW(Button(P::kSceneName), name, 32);
    EXPECT_STREQ(name, L"S2");
}

TEST_F(ScenePanelMouse, DroppingASceneOnAnotherSwapsThemUnlessTheTargetIsPastTheLimit)
{
    listener->Clear();
    // The last column of scene buttons lies beyond a small screen's right edge.
    dlg->SetWindowPos(HWND_TOPMOST, -300, 0, 1600, 1000, SWP_NOACTIVATE);
    Drag(Button(1037), Button(1040));
    EXPECT_EQ(SceneName(0), L"S2");
    EXPECT_EQ(SceneName(2), L"S0");
    // The press and the release are reported to the pages; the move is not.
    const std::vector<CString> reports = Events(L"scenedlg:0:scenebtn:0");
    ASSERT_EQ(reports.size(), 2u);
    const wchar_t* prefixes[] = {L"AppOnEvent('scenedlg:0:scenebtn:0', 'event', '513,1,",
                                 L"AppOnEvent('scenedlg:0:scenebtn:0', 'event', '514,0,"};
    for (size_t n = 0; n < 2; ++n) EXPECT_TRUE(StringStartsWith(reports[n], prefixes[n])) << reports[n].GetString();

    ASSERT_EQ(dlg->SetProperty(L"scenemaxcount", L"2", 255), S_OK);
    Drag(Button(1037), Button(1040));
    EXPECT_EQ(SceneName(0), L"S2");
    EXPECT_EQ(SceneName(2), L"S0");
}

TEST_F(ScenePanelMouse, DroppingAPresetOnAnotherExchangesThem)
{
    CVideoPlaceConfig& scene = *View(0).m_currentScene;
    View(0).m_layoutPresetsMode = 1;
    GUID added = GUID_NULL;
    for (int n = 0; n < 3; ++n) ASSERT_EQ(scene.AddPreset(&added), S_OK);
    const std::vector<ComPtr<CScenePreset>> before(scene.m_presets.begin(), scene.m_presets.end());
    Panel(0).Layout();
    Drag(Button(1088), Button(1087));
    const std::vector<ComPtr<CScenePreset>> after(scene.m_presets.begin(), scene.m_presets.end());
    EXPECT_EQ(after, (std::vector<ComPtr<CScenePreset>>{before[1], before[0], before[2]}));
}

// ---- Volume sliders ----

TEST_F(ScenePanel, ShowAudioButtonsShowsAndHidesBothSlidersAndBothCaptureButtons)
{
    const int controls[] = {P::kMicSlider, P::kMicToggle, P::kSpeakerToggle, P::kSpeakerSlider};
    dlg->ShowWindow(SW_SHOWNA);  // the reading asks whether a control is on screen
    ASSERT_EQ(dlg->SetProperty(L"showaudbtn", L"0", 255), S_OK);
    for (const int id : controls) EXPECT_FALSE(Shown(id)) << id;
    CString value;
    ASSERT_EQ(dlg->AccessProperty(L"showaudbtn", value, 1, 255), S_OK);
    EXPECT_EQ(value, L"0");
    ASSERT_EQ(dlg->SetProperty(L"showaudbtn", L"3", 255), S_OK);
    for (const int id : controls) EXPECT_TRUE(Shown(id)) << id;
    ASSERT_EQ(dlg->AccessProperty(L"showaudbtn", value, 1, 255), S_OK);
    EXPECT_EQ(value, L"3");
}

TEST_F(ScenePanel, DraggingAVolumeSliderSetsEveryViewTheAudioAndTheSettings)
{
    const auto track = [&](size_t view, int id, int position) {
        SendMessageW(Panel(view), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), LPARAM(Button(id, view)));
    };
    const auto stored = [&](const wchar_t* name) {
        DWORD value = 0, size = sizeof value;
        return RegGetValueW(HKEY_CURRENT_USER, registry.Path(), name, RRF_RT_REG_DWORD, nullptr, &value, &size)
                   ? -1
                   : int(value);
    };
    RegDeleteKeyValueW(HKEY_CURRENT_USER, registry.Path(), L"MicVolume");
    // Start-up makes the audio button 2; below 2 the sliders set the microphone itself.
    ASSERT_EQ(dlg->SetProperty(L"showaudbtn", L"1", 255), S_OK);
    track(1, P::kMicSlider, 40);
    EXPECT_EQ(View(0).m_micVolume.GetPos(), 40);
    EXPECT_EQ(View(1).m_micVolume.GetPos(), 40);
    EXPECT_EQ(dlg->m_settings.m_micVolume, 40);
    EXPECT_EQ(Events(L"OnMicVolumeChange"), std::vector<CString>{L"AppOnEvent('view:1', 'OnMicVolumeChange,40', '');"});
    EXPECT_EQ(stored(L"MicVolume"), 40);

    dlg->m_flags |= CCorvixMavrenDlg::kFlagNoRegistry;
    track(0, P::kMicSlider, 30);
    EXPECT_EQ(dlg->m_settings.m_micVolume, 30);
    EXPECT_EQ(stored(L"MicVolume"), 40);  // not written

    // With an audio button in use the gains of the input list change instead.
    dlg->m_audio.inputs.m_devices.resize(3);
    dlg->m_audio.buttonMode = 3;
    track(0, P::kMicSlider, 40);
    EXPECT_DOUBLE_EQ(dlg->m_audio.inputs.m_devices[1].m_level, 0.4);
    EXPECT_EQ(dlg->m_settings.m_micVolume, 30);

    dlg->m_audio.buttonMode = 2;
    dlg->m_audio.speakerDuplicate = true;
    track(1, P::kSpeakerSlider, 55);
    EXPECT_EQ(View(0).m_speakerVolume.GetPos(), 55);
    EXPECT_DOUBLE_EQ(dlg->m_audio.inputs.m_devices[1].m_level, 0.55);
    EXPECT_DOUBLE_EQ(dlg->m_audio.inputs.m_devices[2].m_level, 0.55);
    EXPECT_EQ(Events(L"OnSpkVolumeChange"), std::vector<CString>{L"AppOnEvent('view:1', 'OnSpkVolumeChange,55', '');"});
}

// ---- Every road that switches a view's scene ----

TEST_F(ScenePanel, PropertiesKeysAndChatSwitchThroughTheOneSelection)
{
    const struct {
        const wchar_t* road;
        std::function<void(CCorvixMavrenDlg&)> act;
    } cases[] = {
        {L"scene", [](CCorvixMavrenDlg& d) { d.SetProperty(L"scene", L"2", 255); }},
        {L"Page Up", [](CCorvixMavrenDlg& d) { d.PostMessage(CCorvixMavrenDlg::kKeyboardHookMessage, VK_PRIOR, 0); }},
        {L"chat", [](CCorvixMavrenDlg& d) {
             CString reply;
             d.HandleSkypeChatCommand(L"CorvixMavren ChangePreset S2", reply);
         }},
    };
    for (const auto& c : cases) {
        LoadScenes(3);
        c.act(*dlg);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (!CWnd::WalkPreTranslateTree(&message)) DispatchMessageW(&message);
        EXPECT_EQ(Events(L"SceneChange"), std::vector<CString>{SceneChange(0, 2)}) << c.road;
        EXPECT_EQ(View(0).m_currentScene->m_name, L"S2") << c.road;
        EXPECT_EQ(ButtonState(0, 2), 1) << c.road;
        EXPECT_EQ(ButtonState(0, 0), 0) << c.road;
    }
}

// The name field shows the scene a view switches to; that is no rename of the
// scene the view leaves. A user's edit still renames the shown scene.
TEST_F(ScenePanel, SwitchingScenesKeepsEveryNameAndTheFieldStillRenames)
{
    ASSERT_EQ(dlg->Call(L"loadpresets",
                        L"<configuration><placement name=\"Red\"/><placement name=\"Green\"/>"
                        L"<placement name=\"Blue\"/></configuration>",
                        255),
              S_OK);
    std::vector<CString> names{L"Red", L"Green", L"Blue"};
    const auto expectNames = [&](const wchar_t* step) {
        for (int n = 0; n < 3; ++n) {
            BStr name;
            ASSERT_EQ(dlg->GetProperty(FormatString(L"scenename:%d", n), name.Put(), 255), S_OK);
            EXPECT_EQ(name.ToString(), names[size_t(n)]) << step << " scene " << n;
        }
    };
    // Each way: forth and back in view 0, the second view onto a scene and away,
    // view 0 onto the second view's scene (the views swap), and to no scene.
    for (const auto& [property, value] :
         {std::pair{L"scene", L"1"}, {L"scene", L"0"}, {L"scene", L"2"}, {L"scene:1", L"1"}, {L"scene", L"1"},
          {L"scene:1", L"0"}, {L"scene:1", L"-1"}}) {
        ASSERT_EQ(dlg->SetProperty(property, value, 255), S_OK) << property << '=' << value;
        expectNames(FormatString(L"%s=%s", property, value));
    }

    const HWND field = GetDlgItem(Panel(0), P::kSceneName);
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, EM_REPLACESEL, TRUE, LPARAM(L"Teal"));
    names[size_t(View(0).m_sceneKey.index)] = L"Teal";
    expectNames(L"typed");

    ScratchFolder folder;
    ASSERT_EQ(dlg->Call(L"savepresets", folder.File(L"names.MPres"), 255), S_OK);
    CKRXMLParser saved;
    ASSERT_EQ(saved.Load(folder.File(L"names.MPres"), TRUE), S_OK);
    for (UINT n = 0; n < 3; ++n) {
        BStr name;
        ASSERT_EQ(saved.GetAttribute(FormatString(L"placement %u\\name", n), name.Put(), L""), S_OK);
        EXPECT_EQ(name.ToString(), names[n]) << "saved scene " << n;
    }
}

// A rename from outside reaches the name field of the view that shows the scene,
// so the user's next edit there starts from the new name; other views' fields keep theirs.
TEST_F(ScenePanel, RenamingTheShownSceneRenamesItsNameField)
{
    LoadScenes(3);
    ASSERT_EQ(dlg->SetProperty(L"scene:1", L"2", 255), S_OK);
    const auto fieldText = [&](size_t view) {
        wchar_t text[32] = {};
        GetWindowTextW(GetDlgItem(Panel(view), P::kSceneName), text, 32);
        return CString(text);
    };
    ASSERT_EQ(dlg->SetProperty(L"scenename:0", L"Amber", 255), S_OK);
    EXPECT_EQ(fieldText(0), L"Amber");
    EXPECT_EQ(fieldText(1), L"S2");

    const HWND field = GetDlgItem(Panel(0), P::kSceneName);
    SendMessageW(field, EM_SETSEL, 5, 5);
    SendMessageW(field, EM_REPLACESEL, TRUE, LPARAM(L"!"));
    EXPECT_EQ(SceneName(0), L"Amber!");
    EXPECT_EQ(SceneName(2), L"S2");
}

// The tooltip text of a control of the panel; empty without a tool.
CString TipOf(HWND toolTip, HWND control)
{
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    if (!toolTip || !SendMessageW(toolTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return CString();
    SendMessageW(toolTip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(ScenePanel, ViewsMadeLaterTakeTheTooltipsAndLabels)
{
    ASSERT_EQ(dlg->SetProperty(L"tooltips",
                               L"<tips><props><ctrl id='1036' text='Drop the source' label='Drop'/></props></tips>",
                               255),
              S_OK);
    ASSERT_EQ(dlg->SetProperty(L"viewscount", L"3", 255), S_OK);  // view 2 is new
    ASSERT_EQ(dlg->SetProperty(L"viewhtml:1", L"0", 255), S_OK);  // view 1 is made again
    for (size_t n = 0; n < 3; ++n) {
        const HWND remove = GetDlgItem(Panel(n), P::kRemove);
        EXPECT_EQ(TipOf(Panel(n).m_toolTip, remove), L"Drop the source") << n;
        wchar_t caption[32] = {};
        GetWindowTextW(remove, caption, 32);
        EXPECT_STREQ(caption, L"Drop") << n;
    }
}

// View option bit 0: the view's page shows the bottom panel page in place of
// the scenes-and-sources panel, and hears the view's scene switches.
TEST_F(ScenePanel, WithOptionBitZeroTheBottomPanelPageTakesThePanelsPlace)
{
    ASSERT_EQ(dlg->SetProperty(L"html:bottompanel1", L"<p>panel one</p>", 255), S_OK);
    ASSERT_EQ(dlg->SetProperty(L"viewhtml:1", L"1", 255), S_OK);
    ASSERT_EQ(dlg->SetProperty(L"enableview:1", L"1", 255), S_OK);
    CCorvixMavrenView& view = View(1);
    const HWND page = view.m_html.m_hWnd;
    ASSERT_TRUE(page);
    EXPECT_EQ(GetParent(page), view.m_previewDlg.m_hWnd);
    const LONG_PTR style = GetWindowLongPtrW(page, GWL_STYLE);
    EXPECT_EQ(style & (WS_CHILD | WS_POPUP | WS_CAPTION | WS_VISIBLE), LONG_PTR(WS_CHILD | WS_VISIBLE));
    EXPECT_FALSE(GetWindowLongPtrW(Panel(1), GWL_STYLE) & WS_VISIBLE);
    BStr handle;
    ASSERT_EQ(dlg->GetProperty(L"handle:htmlpanel:1", handle.Put(), 255), S_OK);
    EXPECT_EQ(handle.ToString(), FormatString(L"%I64d", int64_t(reinterpret_cast<intptr_t>(page))));

    const ComPtr<IStandinControl> browser = ControlOf(view.m_html.m_browser.Get());
    ASSERT_TRUE(browser);
    const std::vector<CString> journal = JournalOf(browser.Get());
    // An inline page is loaded by its key's address; the browser asks the program for its text.
    const ptrdiff_t loaded =
        std::find(journal.begin(), journal.end(), CString(L"LoadUrl(html:bottompanel1)")) - journal.begin();
    const ptrdiff_t told =
        std::find(journal.begin(), journal.end(), CString(L"ExecuteScript(OnInitDone();)")) - journal.begin();
    EXPECT_LT(loaded, told);  // the page is loaded, then told that the studio is up
    EXPECT_LT(told, ptrdiff_t(journal.size()));
    CString served, mimeType;
    ASSERT_EQ(view.m_html.GetResource(L"html:bottompanel1", served, mimeType), S_OK);
    EXPECT_EQ(served, L"<p>panel one</p>");
    Panel(1).SelectScene(SceneKey(2, CString()));
    EXPECT_TRUE(JournalHas(browser.Get(), L"ExecuteScript(SceneChange(\"2\");)"));

    EXPECT_FALSE(View(0).m_html.m_hWnd);  // without the bit: the panel
    EXPECT_TRUE(GetWindowLongPtrW(Panel(0), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(ScenePanel, ALowerSceneLimitClearsOtherViewsWithoutMakingAScene)
{
    LoadScenes(4);
    Panel(1).SelectScene(SceneKey(3, CString()));
    listener->Clear();
    size_t scenes = 0;
    dlg->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig&) { return ++scenes, true; });

    ASSERT_EQ(dlg->SetProperty(L"scenemaxcount", L"2", 255), S_OK);
    EXPECT_EQ(View(1).m_sceneKey.index, SceneKey::kNone);
    EXPECT_EQ(Events(L"SceneChange"), std::vector<CString>{SceneChange(1, -1)});
    EXPECT_TRUE(Events(L"OnSceneAdd").empty());
    size_t after = 0;
    dlg->m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig&) { return ++after, true; });
    EXPECT_EQ(after, scenes);
}

} // namespace
