// The panel's looks: fixed colour sets, corners and icons as rows, applied by one function.
#include <iterator>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/PropsDlg.h"

// Seven {fill, frame, text} triples in the button's state order: normal, hot,
// state 1, state 1 hot, disabled, state 2, state 2 hot.
struct PanelColourSet {
    ButtonColours states[7];
};

// One button's looks: its colour set (none keeps the colours), square corners and
// its icons (0 for none; a button with an icon shows no text).
struct PanelSkinRow {
    int id;
    const PanelColourSet* colours;
    bool square;
    int icon, stateIcon, disabledIcon;
};

namespace {

// #RRGGBB as a COLORREF.
constexpr COLORREF Hex(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
constexpr ButtonColours Triple(uint32_t fill, uint32_t frame, uint32_t text) { return {Hex(fill), Hex(frame), Hex(text)}; }
constexpr ButtonColours kBlack{0, 0, 0};

constexpr PanelColourSet kLight{{Triple(0xE1E1E1, 0xE1E1E1, 0x000000), Triple(0xBDBDBD, 0x767676, 0x000000),
                                 Triple(0x025D8C, 0x767676, 0xFFFFFF), Triple(0x025D8C, 0x767676, 0xFFFFFF),
                                 Triple(0xE1E1E1, 0xE1E1E1, 0x808080), kBlack, kBlack}};
constexpr PanelColourSet kDark{{Triple(0x191919, 0x666666, 0xBDBDBD), Triple(0x525252, 0x666666, 0xBDBDBD),
                                Triple(0x191919, 0x666666, 0xBDBDBD), Triple(0x525252, 0x666666, 0xBDBDBD), kBlack,
                                kBlack, kBlack}};
constexpr PanelColourSet kPushLiveWide{{Triple(0x191919, 0x666666, 0xBDBDBD), Triple(0x025D8C, 0x666666, 0xFFFFFF),
                                        Triple(0x191919, 0x666666, 0xBDBDBD), Triple(0x025D8C, 0x666666, 0xFFFFFF),
                                        kBlack, kBlack, kBlack}};
// The 21 numbers of a main-window colour table as a set.
constexpr PanelColourSet SetFromTable(const uint32_t (&table)[CCorvixMavrenDlg::kSceneButtonColors])
{
    PanelColourSet set{};
    for (size_t n = 0; n < 7; ++n) set.states[n] = {table[3 * n], table[3 * n + 1], table[3 * n + 2]};
    return set;
}
// The main window's normal scene-button table, which its disabled table starts from.
constexpr PanelColourSet kSceneStandard = SetFromTable(CCorvixMavrenDlg::kNormalSceneButtonColors);
constexpr PanelColourSet kSceneWide{{Triple(0xBDBDBD, 0x272727, 0x000000), Triple(0xE1E1E1, 0x272727, 0x000000),
                                     Triple(0x717171, 0x272727, 0xFFFFFF), Triple(0x717171, 0x272727, 0xFFFFFF), kBlack,
                                     Triple(0x025D8C, 0x272727, 0xFFFFFF), Triple(0x025D8C, 0x272727, 0xFFFFFF)}};
constexpr PanelColourSet kPreset{{Triple(0x525252, 0x666666, 0xBDBDBD), Triple(0x191919, 0x666666, 0xBDBDBD),
                                  Triple(0x191919, 0x666666, 0xBDBDBD), Triple(0x191919, 0x666666, 0xBDBDBD), kBlack,
                                  kBlack, kBlack}};
// The frame behind the preset buttons is always disabled.
constexpr PanelColourSet kPresetFrame{{kBlack, kBlack, kBlack, kBlack, Triple(0xFFFFFF, 0x666666, 0x000000), kBlack,
                                       kBlack}};

using P = CPropsDlg;
constexpr int kArrow = 195;
constexpr PanelSkinRow kStartRows[] = {
    {P::kMoveUp, &kLight, true, 172, 0, 170},
    {P::kMoveDown, &kLight, true, 171, 0, 173},
    {P::kAdd, &kLight, false, 0, 0, 0},
    {P::kRemove, &kLight, false, 0, 0, 0},
    {P::kSettings, &kLight, false, 0, 0, 0},
    {P::kMicToggle, &kDark, true, 175, 174, 0},
    {P::kSpeakerToggle, &kDark, true, 177, 176, 0},
    {P::kFavourite, &kDark, true, 186, 186, 0},
    {P::kTransition, &kDark, true, 0, 0, 0},
    {P::kPresetMenu, &kDark, true, kArrow, kArrow, 0},
    {P::kNameMenu, &kDark, true, kArrow, kArrow, 0},
    {P::kTransitionPrevious, &kDark, true, kArrow, kArrow, 0},
    {P::kTransitionNext, &kDark, true, kArrow, kArrow, 0},
    {P::kPushLiveMenu, &kDark, true, kArrow, kArrow, 0},
    {P::kTransitionAdd, &kDark, true, 196, 197, 0},
    {P::kPushLive, &kDark, true, 0, 0, 0},
    {P::kPresetFrame, &kPresetFrame, true, 0, 0, 0},
    {1085, &kPreset, false, 0, 0, 0},
    {1087, &kPreset, false, 0, 0, 0},
    {1088, &kPreset, false, 0, 0, 0},
    {1089, &kPreset, false, 0, 0, 0},
};
constexpr PanelSkinRow kPushLiveRows[] = {{P::kPushLive, &kDark, true, 0, 0, 0}};
constexpr PanelSkinRow kPushLiveWideRows[] = {{P::kPushLive, &kPushLiveWide, true, 0, 0, 0}};

HICON LoadPanelIcon(int id)
{
    return id ? static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0,
                                                LR_DEFAULTCOLOR | LR_DEFAULTSIZE))
              : nullptr;
}

void Redraw(CButtonSkin& button)
{
    if (button.m_hWnd) ::InvalidateRect(button.m_hWnd, nullptr, FALSE);
}

} // namespace

void CPropsDlg::ApplySkins(std::span<const PanelSkinRow> rows)
{
    for (const PanelSkinRow& row : rows) {
        CButtonSkin* button = Button(row.id);
        if (!button) continue;
        if (row.colours) button->SetColours(row.colours->states);
        button->m_roundedCorners = row.square ? FALSE : TRUE;
        if (row.icon || row.stateIcon || row.disabledIcon) {
            const LONG_PTR style = ::GetWindowLongPtrW(*button, GWL_STYLE);
            ::SetWindowLongPtrW(*button, GWL_STYLE, style | BS_ICON);
            button->SetWindowText(L"");
            if (row.icon) button->SetIcon(LoadPanelIcon(row.icon));
            if (row.stateIcon) button->SetSecondIcon(LoadPanelIcon(row.stateIcon));
            if (row.disabledIcon) button->SetThirdIcon(LoadPanelIcon(row.disabledIcon));
        }
        Redraw(*button);
    }
}

void CPropsDlg::ApplyStartSkins()
{
    ApplySkins(kStartRows);
    ::SetWindowTextW(GetDlgItem(kSeparator), L"");
    CButtonSkin& transition = m_transitionButtons[1];
    transition.SetWindowText(L"");
    transition.m_pressedLook = FALSE;
    CButtonSkin& add = m_transitionButtons[3];
    add.m_state1Hot = add.m_state1;  // "+" keeps its checked look under the mouse
    for (CButtonSkin& button : m_presetButtons) button.m_owner = this;
    if (CCorvixMavrenDlg* owner = Owner()) {
        for (CSliderVol* slider : {&m_view.m_micVolume, &m_view.m_speakerVolume}) {
            const COLORREF* skin = owner->m_skinColors;  // volsel, volselamp, volmtrch, volmtramp, volch
            slider->m_selectionColour = skin[3];
            slider->m_beyondMarkColour = skin[4];
            slider->m_meterBackColour = skin[5];
            slider->m_meterColour = skin[6];
            slider->m_channelColour = skin[7];
        }
    }
    ColourSceneButtons();
}

void CPropsDlg::ApplyModeSkins()
{
    ColourSceneButtons();
    RefreshSceneButtonStates();
    UpdateSceneButtons(false);
    if (m_view.m_layoutMode == 2) ApplySkins(kPushLiveWideRows);
    else ApplySkins(kPushLiveRows);
}

void CPropsDlg::ColourSceneButtons()
{
    const PanelColourSet& normal = m_view.m_layoutMode == 2 ? kSceneWide : kSceneStandard;
    CCorvixMavrenDlg* owner = Owner();
    const int32_t limit = owner ? owner->m_sceneMaxCount : 0;
    const PanelColourSet disabled = owner ? SetFromTable(owner->m_disabledSceneButtonColors) : PanelColourSet{};
    for (int i = 0; i < kSceneButtons; ++i) {
        const bool pastLimit = limit > 0 && m_firstShown + i >= limit;
        m_sceneButtons[i].SetColours((pastLimit ? disabled : normal).states);
        Redraw(m_sceneButtons[i]);
    }
}
