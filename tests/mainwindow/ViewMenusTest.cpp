// The view menus' check marks and custom entries, the transition labels, the
// transitions a view loads, and the advertisement item.
#include "mainwindow/CreatedMainDlg.h"

#include "common/TestFiles.h"
#include "scenes/VideoItem.h"
#include "sources/VideoSource.h"

namespace {

constexpr UINT kCustomResolution = 32778, kCustomFrameRate = 32781, kNoTransition = 32796;

class ViewMenus : public CreatedMainDlg {
protected:
    HMENU SubMenu(int position) { return GetSubMenu(GetSubMenu(GetMenu(dlg->m_hWnd), 1), position); }
    bool Checked(UINT id) { return (GetMenuState(GetMenu(dlg->m_hWnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    CString Text(UINT id)
    {
        wchar_t text[128] = {};
        GetMenuStringW(GetMenu(dlg->m_hWnd), id, text, 128, MF_BYCOMMAND);
        return text;
    }
    // A list entry of the sub-menu at 'position' under its own id.
    void AddEntry(int position, UINT id) { AppendMenuW(SubMenu(position), MF_STRING, id, L"entry"); }
    void AddFade()
    {
        SetFadeList();
        dlg->m_transitions.m_entries[L"fade"].m_commandId = 40010;
        AddEntry(2, 40010);
    }
};

TEST_F(ViewMenus, AResolutionIsRoundedToEvenAndTheCustomEntryKeepsTheLastCustomSize)
{
    ASSERT_EQ(dlg->ApplyResolution(640, 480), S_OK);  // no entry: the custom one
    EXPECT_EQ(Text(kCustomResolution), L"Custom (640x480) ...");
    EXPECT_TRUE(Checked(kCustomResolution));

    CCorvixMavrenDataRes entry;
    entry.m_width = 1280;
    entry.m_height = 720;
    entry.m_commandId = 40000;
    dlg->m_data.m_resolutions.push_back(entry);
    AddEntry(0, 40000);
    ASSERT_EQ(dlg->ApplyResolution(1279, 719), S_OK);
    EXPECT_EQ(dlg->m_settings.m_renderWidth, 1280u);
    EXPECT_EQ(dlg->m_settings.m_renderHeight, 720u);
    EXPECT_TRUE(Checked(40000));
    EXPECT_FALSE(Checked(kCustomResolution));
    EXPECT_EQ(Text(kCustomResolution), L"Custom (640x480) ...");

    // The menu entry applies the same way.
    ASSERT_EQ(dlg->ApplyResolution(800, 600), S_OK);
    EXPECT_TRUE(dlg->RunMenuCommand(40000));
    EXPECT_EQ(dlg->m_settings.m_renderWidth, 1280u);

    // Automation mode still rounds, and leaves the menu alone.
    dlg->m_createdForAutomation = 1;
    dlg->m_settings.m_renderWidth = 333;
    dlg->m_settings.m_renderHeight = 201;
    dlg->UpdateResolutionMenu();
    EXPECT_EQ(dlg->m_settings.m_renderWidth, 334u);
    EXPECT_EQ(dlg->m_settings.m_renderHeight, 202u);
    EXPECT_TRUE(Checked(40000));
    dlg->m_createdForAutomation = 0;
}

TEST_F(ViewMenus, AFrameDurationWithoutAnEntryIsTheCheckedCustomRate)
{
    CCorvixMavrenDataFps entry;
    entry.m_frameTime = 400000;
    entry.m_commandId = 40001;
    dlg->m_data.m_frameRates.push_back(entry);
    AddEntry(1, 40001);

    ASSERT_EQ(dlg->ApplyFrameTime(333333), S_OK);
    EXPECT_EQ(Text(kCustomFrameRate), L"Custom (30.00 fps) ...");
    EXPECT_TRUE(Checked(kCustomFrameRate));
    EXPECT_FALSE(Checked(40001));
    EXPECT_EQ(dlg->m_frameTime, 333333);  // the composition thread's copy

    // "frametime" is the same operation.
    CString value = L"400000";
    ASSERT_EQ(dlg->AccessProperty(L"frametime", value, 0, 255), S_OK);
    EXPECT_TRUE(Checked(40001));
    EXPECT_FALSE(Checked(kCustomFrameRate));
    EXPECT_EQ(Text(kCustomFrameRate), L"Custom (30.00 fps) ...");
    EXPECT_EQ(dlg->m_frameTime, 400000);
}

TEST_F(ViewMenus, TheTransitionLabelNamesTheMediaOrTheEffectWithItsTime)
{
    AddFade();
    dlg->m_settings.m_transitionTime = 800;
    struct Case {
        const wchar_t* transition;
        const wchar_t* label;  // the "transitionid" label
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"stinger:C:\\media\\my_intro.webm*500", L"", L"my intro"},
        {L"luma:wipe_left", L"", L"wipe left"},
        {L"stinger:", L"", L""},
        {L"fade", L"", L"Fade: 800ms"},
        {L"", L"", L"None"},
        {L"fade", L"Mine", L"Mine"},
    };
    for (const Case& c : cases) {
        dlg->m_settings.m_transition = c.transition;
        dlg->m_options.transitionParams = c.label;
        EXPECT_EQ(dlg->GetTransitionLabel(), c.shown) << c.transition;
    }

    // The views show it with the favourite look; the menu checks the effect.
    dlg->m_options.transitionFavAdded = 1;
    dlg->UpdateTransitionDisplay();
    for (const ComPtr<CCorvixMavrenView>& view : dlg->m_views) {
        // The panel's own name and + buttons show it, no window of their own.
        const HWND label = view->m_video.m_transitionLabel;
        ASSERT_TRUE(label && view->m_video.m_favouriteButton);
        EXPECT_EQ(GetParent(label), view->m_panelWindow);
        EXPECT_EQ(GetDlgCtrlID(label), int(CPropsDlg::kTransition));
        EXPECT_EQ(GetDlgCtrlID(view->m_video.m_favouriteButton->m_hWnd), int(CPropsDlg::kTransitionAdd));
        wchar_t text[64] = {};
        GetWindowTextW(label, text, 64);
        EXPECT_STREQ(text, L"Mine");
        EXPECT_EQ(view->m_video.m_favouriteButton->GetState(), 1);
        EXPECT_FALSE(view->m_video.m_favouriteButton->m_pressedLook);
    }
    EXPECT_TRUE(Checked(40010));
    EXPECT_FALSE(Checked(kNoTransition));

    // "x|Mine" keeps the label; x, which nobody knows, leaves no transition.
    CString value = L"x|Mine";
    ASSERT_EQ(dlg->AccessProperty(L"transitionid", value, 0, 255), S_OK);
    EXPECT_EQ(dlg->m_options.transitionParams, L"Mine");
    EXPECT_TRUE(Checked(kNoTransition));
    value = L"fade|Mine";
    ASSERT_EQ(dlg->AccessProperty(L"transitionid", value, 0, 255), S_OK);
    EXPECT_TRUE(Checked(40010));
}

TEST_F(ViewMenus, TransitionNamesLoadTheirKindOnce)
{
    AddFade();
    ScratchFolder folder;
    const CString media = folder.File(L"intro.mp4");
    WriteFileBytes(media, "not really a movie");
    ScriptMediaGraphs(L"40000000");
    CViewTransition& transition = Transition();

    ASSERT_EQ(dlg->SetTransition(L"fade"), S_OK);
    EXPECT_EQ(transition.m_mode, CViewTransition::kModeEffect);
    EXPECT_EQ(dlg->m_settings.m_transition, L"fade");

    // Not a list name, not media: the stored name goes, the call still succeeds.
    ASSERT_EQ(dlg->SetTransition(L"luma"), S_OK);
    EXPECT_EQ(transition.m_loadResult, E_INVALIDARG);
    EXPECT_EQ(transition.m_mode, CViewTransition::kModeNone);
    EXPECT_EQ(dlg->m_settings.m_transition, L"");

    // A luma wipe switches at the media's end.
    ASSERT_EQ(dlg->SetTransition(L"luma:" + media), S_OK);
    EXPECT_EQ(transition.m_mode, CViewTransition::kModeLuma);
    EXPECT_EQ(transition.m_mediaLength, 40000000);
    EXPECT_EQ(transition.m_switchPosition, 40000000);

    // A stinger; the same name again loads nothing.
    ASSERT_EQ(dlg->SetTransition(L"stinger:" + media + L"*20000000"), S_OK);
    EXPECT_EQ(transition.m_mode, CViewTransition::kModeStinger);
    EXPECT_EQ(transition.m_switchPosition, 20000000);
    ASSERT_TRUE(transition.m_stingerItem);
    EXPECT_EQ(transition.m_stingerItem->m_lockMove, 1);
    const LONG graphs = [] { LONG n = 0; StandinRegistry()->GetCount(BStr(L"graph"), &n); return n; }();
    transition.m_switchPosition = 1;
    ASSERT_EQ(dlg->SetTransition(L"stinger:" + media + L"*20000000"), S_OK);
    EXPECT_EQ(transition.m_switchPosition, 1);
    LONG after = 0;
    StandinRegistry()->GetCount(BStr(L"graph"), &after);
    EXPECT_EQ(after, graphs);

    // "stinger:" alone hands the loader an empty path.
    const HRESULT empty = transition.SetTransition(L"stinger:");
    EXPECT_EQ(transition.m_mode, empty == S_OK ? CViewTransition::kModeStinger : CViewTransition::kModeNone);
    if (transition.m_stingerItem) {
        EXPECT_EQ(transition.m_stingerItem->GetSource()->m_item, L"");
    }
}

// A stored stinger needs the views' windows: it loads at start-up, not before.
class StoredStinger : public ViewMenus {
protected:
    void BeforeCreate() override
    {
        WriteFileBytes(media, "not really a movie");
        registry.WriteText(L"Transition", REG_SZ, L"stinger:" + media + L"*500");
        ScriptMediaGraphs(L"40000000");
    }
    ScratchFolder folder;
    const CString media = folder.File(L"sting.mp4");
};

TEST_F(StoredStinger, LoadsAtStartUp)
{
    EXPECT_EQ(Transition().m_mode, CViewTransition::kModeStinger);
    EXPECT_EQ(Transition().m_switchPosition, 500);
    EXPECT_EQ(dlg->m_settings.m_transition, L"stinger:" + media + L"*500");
}

TEST_F(ViewMenus, AdsCoverEveryViewAndTheSameFileMovesTheSameItem)
{
    ScratchFolder folder;
    const CString movie = folder.File(L"ad.mp4");
    WriteFileBytes(movie, "not really a movie");
    ScriptMediaGraphs(L"40000000");
    const auto ads = [&movie](const wchar_t* edges) {
        return FormatString(L"<ads file=\"%s\" %s/>", movie, edges);
    };
    ASSERT_EQ(dlg->StartAds(ads(L"left=\"0.5\" top=\"0.5\" right=\"1\" bottom=\"1\"")), S_OK);
    const ComPtr<CVideoItem> item = View(0).m_adOverlay;
    ASSERT_TRUE(item);
    EXPECT_EQ(View(1).m_adOverlay.Get(), item.Get());
    EXPECT_EQ(item->m_lockMove, 1);
    EXPECT_EQ(item->GetSource()->m_item, movie);

    ASSERT_EQ(dlg->StartAds(ads(L"left=\"0\" top=\"0\" right=\"0.25\" bottom=\"0.25\"")), S_OK);
    EXPECT_EQ(View(0).m_adOverlay.Get(), item.Get());
    EXPECT_FLOAT_EQ(item->m_position[2], 0.25f);

    struct Case {
        CString document;
        HRESULT result;
    };
    const Case cases[] = {
        {ads(L"left=\"0.5\" top=\"0\" right=\"0.5\" bottom=\"1\""), E_INVALIDARG},
        {ads(L"left=\"nan\" top=\"0\" right=\"1\" bottom=\"1\""), E_INVALIDARG},
        {ads(L"left=\"0\" top=\"0\" right=\"1\" bottom=\"1.5\""), E_INVALIDARG},
        {L"<ads file=\"\" right=\"1\" bottom=\"1\"/>", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(dlg->StartAds(ads(L"right=\"1\" bottom=\"1\"")), S_OK);
        EXPECT_EQ(dlg->StartAds(c.document), c.result) << c.document;
        EXPECT_EQ(View(0).m_adOverlay.Get(), nullptr) << c.document;
        EXPECT_EQ(View(1).m_adOverlay.Get(), nullptr) << c.document;
    }
    EXPECT_TRUE(FAILED(dlg->StartAds(L"not a document")));
}

} // namespace
