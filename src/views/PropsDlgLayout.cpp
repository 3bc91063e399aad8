// The panel's three arrangements (standard, compact, wide), its preset group and
// the scene buttons' widths with and without their scroll bar.
#include <algorithm>

#include "mainwindow/CorvixMavrenView.h"
#include "views/PropsDlg.h"

namespace {

constexpr int kCompact = 1, kWide = 2;

} // namespace

void CPropsDlg::Layout()
{
    if (!m_hWnd) return;
    m_referenceSize = m_preferredSize = m_capturedSize;
    m_working = m_captured;
    switch (m_view.m_layoutMode) {
    case kWide: LayOutWide(); break;
    case kCompact: LayOutCompact(); break;
    default: LayOutStandard(); break;
    }
    LayOutPresets();
    SetAnchors();
    m_working.ApplyVisibility();

    const RECT b0 = Entry(SceneButtonId(0)).rect, b1 = Entry(SceneButtonId(1)).rect;
    m_narrowWidth = b0.right - b0.left;
    m_wideWidth = ((b0.right - b1.left) * 2 - b0.left + Entry(kSceneScrollBar).rect.right) / 3;
    const bool wasShown = m_scrollBarShown != 0;
    m_scrollBarShown = 1;  // the working layout is the template's, with the bar
    ArrangeSceneButtons(wasShown);

    RECT client{};
    GetClientRect(&client);
    ApplyLayout(client.right, client.bottom);
    m_working.DropUnanchored();
    OnSelectionChanged();
    ApplyModeSkins();
}

// Push Live joins the transition controls and the scene buttons widen over the
// space it leaves.
void CPropsDlg::LayOutWide()
{
    const LONG gap = Entry(kTransitionAdd).rect.left - Entry(kTransitionPrevious).rect.right;
    const LONG shift = Entry(kTransitionNext).rect.right - Entry(kPushLive).rect.left + gap;
    Entry(kPushLive).Move(shift);
    Entry(kPushLiveMenu).Move(shift);
    const LONG d = Entry(kPushLiveMenu).rect.right - Entry(kTransitionNext).rect.right;
    Entry(kSceneScrollBar).Move(d);
    const RECT b0 = Entry(SceneButtonId(0)).rect, b1 = Entry(SceneButtonId(1)).rect,
               b2 = Entry(SceneButtonId(2)).rect;
    const LONG width = ((b0.right - b1.left) * 2 - b0.left + b2.right + d) / 3;
    const LONG step = width - (b0.right - b0.left);
    for (int i = 0; i < kSceneButtons; ++i) {
        RECT& place = Entry(SceneButtonId(i)).rect;
        place.left += (i % 3) * step;
        place.right = place.left + width;
    }
    m_referenceSize.cx += d;
    m_preferredSize.cx += d;
    Entry(kNameMenu).visible = 0;
    Entry(kSceneName).rect.right = Entry(kNameMenu).rect.right;
}

// No scene buttons and no audio controls: the list takes the buttons' width and
// the transition controls and presets close up to Push Live at the right edge.
void CPropsDlg::LayOutCompact()
{
    const LONG gap = Entry(kTransitionAdd).rect.left - Entry(kTransitionPrevious).rect.right;
    Entry(kSceneScrollBar).visible = 0;
    for (int i = 0; i < kSceneButtons; ++i) Entry(SceneButtonId(i)).visible = 0;
    const LONG d = Entry(kSceneScrollBar).rect.right - Entry(kList).rect.right;
    Entry(kList).rect.right += d;
    Entry(kListBar).rect.right += d;
    Entry(kMoveUp).Move(d);
    Entry(kMoveDown).Move(d);

    Entry(kPushLiveMenu).MoveToRight(Entry(kTransitionNext).rect.right);
    Entry(kPushLive).MoveToRight(Entry(kPushLiveMenu).rect.left);
    const LONG p = Entry(kPushLive).rect.left - Entry(kTransitionNext).rect.right;
    for (int id : {int(kTransitionNext), int(kTransitionAdd), int(kTransitionPrevious), int(kTransition),
                   int(kTransitionLabel)})
        Entry(id).Move(p - 2 * gap);
    const LONG labelLeft = Entry(kTransitionLabel).rect.left;
    const LONG presets = (labelLeft - 2 * gap) - Entry(kPresetMenu).rect.right;
    for (int id : {int(kPresetMenu), int(kPresetFrame), 1085, 1087, 1088, 1089, int(kNameMenu)}) Entry(id).Move(presets);

    CPanelLayoutEntry& name = Entry(kSceneName);
    const CPanelLayoutEntry& menu = Entry(kNameMenu);
    m_preferredSize.cx += (name.rect.right - menu.rect.left) + menu.Width();
    name.rect.right = menu.rect.left;
    for (int id : {int(kSeparator), int(kMicSlider), int(kSpeakerSlider), int(kMicToggle), int(kSpeakerToggle),
                   int(kFavourite)})
        Entry(id).visible = 0;
}

void CPropsDlg::LayOutStandard()
{
    for (int id : {int(kPushLive), int(kPushLiveMenu), int(kNameMenu)}) Entry(id).visible = 0;
    Entry(kSceneName).rect.right = Entry(kNameMenu).rect.right;
}

// The preset buttons of the current scene close up to the right of their frame;
// without presets the whole group goes and the name field takes its place.
void CPropsDlg::LayOutPresets()
{
    LONG d = 0;
    const CVideoPlaceConfig* scene = CurrentScene();
    if (scene && m_view.m_layoutPresetsMode) {
        const int count = std::clamp(scene->GetPresetCount(), 1, kPresetButtons);
        d = Entry(kPresetButtonIds[3]).rect.left - Entry(kPresetButtonIds[count - 1]).rect.left;
        for (int k = 0; k < kPresetButtons; ++k) {
            CPanelLayoutEntry& button = Entry(kPresetButtonIds[k]);
            button.visible = k < count ? 1 : 0;
            button.Move(d);
        }
    } else {
        d = Entry(kPresetMenu).rect.right - Entry(kPresetFrame).rect.left;
        for (int id : {int(kPresetFrame), 1085, 1087, 1088, 1089, int(kPresetMenu)}) Entry(id).visible = 0;
    }
    m_preferredSize.cx -= d;
    Entry(kPresetFrame).rect.left += d;
    Entry(kNameMenu).Move(d);
    Entry(kSceneName).rect.right += d;
}

void CPropsDlg::SetAnchors()
{
    Entry(kSceneName).rightFollowsWidth = 1;
    for (int id : {int(kList), int(kListBar)}) Entry(id).rightFollowsWidth = 1;
    const int moving[] = {kPresetFrame,  1085,       1087,          1088,        1089,
                          kPresetMenu,   kNameMenu,  kSeparator,    kMicSlider,  kSpeakerSlider,
                          kMicToggle,    kSpeakerToggle, kFavourite, kTransitionLabel, kTransition,
                          kTransitionPrevious, kTransitionNext, kTransitionAdd, kPushLive, kPushLiveMenu,
                          kMoveUp,       kMoveDown,  kSceneScrollBar};
    for (int id : moving) Entry(id).leftFollowsWidth = Entry(id).rightFollowsWidth = 1;
    for (int i = 0; i < kSceneButtons; ++i) {
        CPanelLayoutEntry& button = Entry(SceneButtonId(i));
        button.leftFollowsWidth = button.rightFollowsWidth = 1;
    }
}

void CPropsDlg::ApplyLayout(int cx, int cy)
{
    m_working.Apply(m_referenceSize, SIZE{cx, cy});
    FitListColumns();
}

void CPropsDlg::ArrangeSceneButtons(bool show)
{
    if (show == (m_scrollBarShown != 0)) return;
    Entry(kSceneScrollBar).visible = show ? 1 : 0;
    ::ShowWindow(m_sceneScrollBar, show ? SW_SHOWNA : SW_HIDE);
    for (int i = 0; i < kSceneButtons; ++i) {
        RECT& place = Entry(SceneButtonId(i)).rect;
        const LONG b = (i % 3) * (m_wideWidth - m_narrowWidth);
        place.left += show ? -b : b;
        place.right = place.left + (show ? m_narrowWidth : m_wideWidth);
    }
    m_scrollBarShown = show ? 1 : 0;
}

void CPropsDlg::ShowSceneScrollBar(bool show)
{
    if (m_view.m_layoutMode == kCompact || show == (m_scrollBarShown != 0)) return;
    ArrangeSceneButtons(show);
    RECT client{};
    GetClientRect(&client);
    ApplyLayout(client.right, client.bottom);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}
