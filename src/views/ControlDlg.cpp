// The control panel's set-up, its filling from the item, the position refresh,
// the auto-hide timer and its looks.
#include "views/ControlDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "sources/VideoSource.h"
#include "sources/VideoSync.h"
#include "views/VideoDlg.h"

namespace {

constexpr wchar_t kNotSynced[] = L"Sync with another Media Source";
constexpr wchar_t kDeviceCaption[] = L"Configure\nDS Device";
constexpr wchar_t kFlashCaption[] = L"Configure Flash";

constexpr COLORREF kPanel = 0x595959, kBand = 0x333333, kDarkLine = 0x1A1A1A, kLightLine = 0x727272;
constexpr COLORREF kText = 0xE6E6E6;

// The colours of a button in its seven looks (normal, hot, state 1, state 1 hot,
// disabled, state 2, state 2 hot); the last two are black.
constexpr ButtonColours kTransportColours[7] = {{0x333333, 0x333333, 0}, {0x666666, 0x666666, 0},
                                                {0x1A1A1A, 0x1A1A1A, 0}, {0x1A1A1A, 0x1A1A1A, 0},
                                                {0x8C8C8C, 0x8C8C8C, 0}, {0, 0, 0}, {0, 0, 0}};
constexpr ButtonColours kLightColours[7] = {{0xB6B6B6, 0x1A1A1A, 0x1A1A1A}, {0xE1E1E1, 0x1A1A1A, 0x1A1A1A},
                                            {0x1A1A1A, 0, 0xBFBFBF},         {0x333333, 0x1A1A1A, 0xBFBFBF},
                                            {0xB6B6B6, 0x646464, 0x8C8C8C},  {0, 0, 0}, {0, 0, 0}};

// A button's icons: the normal one and the disabled one (0 for none).
struct ControlIconRow {
    int id, icon, disabledIcon;
};
constexpr ControlIconRow kIconRows[] = {
    {CControlDlg::kPlay, 134, 165},     {CControlDlg::kPause, 135, 164},  {CControlDlg::kStop, 136, 167},
    {CControlDlg::kMute, 137, 166},     {CControlDlg::kUnmute, 157, 163}, {CControlDlg::kLock, 138, 0},
    {CControlDlg::kKeepAspect, 139, 0}, {CControlDlg::kMoveUp, 140, 0},   {CControlDlg::kMoveDown, 141, 0},
};

// Controls that stay as they are whatever the item: the lines and the key slider labels.
constexpr int kAlwaysDisabled[] = {CControlDlg::kTransportBand, CControlDlg::kDarkLine, CControlDlg::kLightLine,
                                   1035, 1037, 1040, 1042};

HICON LoadControlIcon(int id)
{
    return id ? static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0,
                                                LR_DEFAULTCOLOR | LR_DEFAULTSIZE))
              : nullptr;
}

// A source the panel can play and seek: a media file on this computer.
bool IsLocalMediaFile(const CVideoSource& source)
{
    return source.m_type == kSourceMediaFile && source.m_positionTracking;
}

void MoveOnto(HWND window, HWND place)
{
    RECT rect{};
    ::GetWindowRect(place, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CControlDlg::CControlDlg() : CDialog(kTemplateId) {}

CCorvixMavrenDlg* CControlDlg::MainDlg() const { return m_videoDlg ? m_videoDlg->View().m_owner : nullptr; }

HWND CControlDlg::MainWindow() const { return SafeHwnd(MainDlg()); }

CSliderBase* CControlDlg::SliderOf(const ControlSliderRow& row)
{
    if (row.id == kVolume) return &m_volume;
    const std::span<const ControlSliderRow> rows = SliderRows();
    const size_t index = size_t(&row - rows.data());
    return index >= 1 && index <= std::size(m_lookSliders) ? &m_lookSliders[index - 1] : nullptr;
}

CButtonSkin* CControlDlg::ButtonOf(int id)
{
    CButtonSkin* buttons[] = {&m_play, &m_pause,  &m_stop,       &m_mute,   &m_unmute,   &m_sync,
                              &m_lock, &m_keepAspect, &m_moveUp, &m_moveDown, &m_configure};
    for (CButtonSkin* button : buttons)
        if (button->m_hWnd && ::GetDlgCtrlID(button->m_hWnd) == id) return button;
    return nullptr;
}

BOOL CControlDlg::OnInitDialog()
{
    const HWND self = m_hWnd;
    const int buttonIds[] = {kPlay, kPause, kStop, kMute, kUnmute, kSync, kLock, kKeepAspect, kMoveUp, kMoveDown, kConfigure};
    CButtonSkin* buttons[] = {&m_play, &m_pause,      &m_stop,   &m_mute,     &m_unmute,   &m_sync,
                              &m_lock, &m_keepAspect, &m_moveUp, &m_moveDown, &m_configure};
    for (size_t n = 0; n < std::size(buttons); ++n) buttons[n]->SubclassDlgItem(buttonIds[n], self);
    m_position.SubclassDlgItem(kPosition, self);
    for (const ControlSliderRow& row : SliderRows())
        if (CSliderBase* slider = SliderOf(row)) slider->SubclassDlgItem(row.id, self);

    MoveOnto(m_pause.m_hWnd, m_play.m_hWnd);
    MoveOnto(m_unmute.m_hWnd, m_mute.m_hWnd);

    for (CButtonSkin* button : {&m_play, &m_pause, &m_stop, &m_mute, &m_unmute}) button->SetColours(kTransportColours);
    for (CButtonSkin* button : {&m_sync, &m_configure, &m_lock, &m_keepAspect, &m_moveUp, &m_moveDown})
        button->SetColours(kLightColours);

    m_position.SetRange(0, 1000, FALSE);
    for (const ControlSliderRow& row : SliderRows()) {
        CSliderBase* slider = SliderOf(row);
        slider->SetRange(row.minimum, row.maximum, FALSE);
        slider->m_resetEnabled = row.reset ? TRUE : FALSE;
        slider->m_resetPosition = row.resetPosition;
    }
    ::SendDlgItemMessageW(self, kBrightness, TBM_SETTIC, 0, 0);  // and the two ends
    m_volume.m_selectionColour = 0x8C5D02;
    m_lookSliders[4].SetPos(0);  // opacity

    for (const ControlIconRow& row : kIconRows) {
        CButtonSkin* button = ButtonOf(row.id);
        if (!button) continue;
        button->SetIcon(LoadControlIcon(row.icon));
        if (row.disabledIcon) button->SetThirdIcon(LoadControlIcon(row.disabledIcon));
        button->SetWindowText(L"");
    }

    m_panelBrush.Reset(::CreateSolidBrush(kPanel));
    m_bandBrush.Reset(::CreateSolidBrush(kBand));
    m_darkLineBrush.Reset(::CreateSolidBrush(kDarkLine));
    m_lightLineBrush.Reset(::CreateSolidBrush(kLightLine));
    SetTimer(kRefreshTimer, kRefreshMs);
    return TRUE;
}

void CControlDlg::ShowEither(CButtonSkin& shown, CButtonSkin& hidden)
{
    hidden.ShowWindow(SW_HIDE);
    shown.ShowWindow(SW_SHOW);
}

void CControlDlg::SetSyncState(CVideoSync* group)
{
    if (group && group->GetCount() > 1) {
        CString first;
        group->GetFirstSourceName(first);
        ::SetDlgItemTextW(m_hWnd, kSyncStatus, first);
        m_sync.SetState(1, TRUE);
        m_sync.SetWindowText(L"Unsync");
        return;
    }
    ::SetDlgItemTextW(m_hWnd, kSyncStatus, kNotSynced);
    m_sync.SetState(0, TRUE);
    m_sync.SetWindowText(L"Sync");
}

void CControlDlg::EnableControls(bool enable)
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (std::find(std::begin(kAlwaysDisabled), std::end(kAlwaysDisabled), id) != std::end(kAlwaysDisabled))
            continue;
        ::EnableWindow(child, enable ? TRUE : FALSE);
    }
}

void CControlDlg::DisableMediaControls()
{
    for (int id : {int(kPosition), int(kPlay), int(kPause), int(kStop), int(kSyncStatus), int(kSync)})
        ::EnableWindow(GetDlgItem(id), FALSE);
}

void CControlDlg::SetConfigureCaption(CVideoSource& source)
{
    if (source.m_type != kSourceFlash) {
        m_configure.SetWindowText(kDeviceCaption);
        return;
    }
    m_configure.SetWindowText(kFlashCaption);
    CString caption;
    const HRESULT asked = AskFlashCaption(source, caption);
    if (FAILED(asked)) {
        m_configure.EnableWindow(FALSE);
        return;
    }
    if (!caption.IsEmpty()) m_configure.SetWindowText(caption);
}

LRESULT CControlDlg::UpdateFromItem()
{
    if (!m_hWnd) return 0;
    CVideoSource* source = m_item ? m_item->GetSource() : nullptr;
    EnableControls(source != nullptr);
    ShowEither(m_mute, m_unmute);
    ShowEither(m_play, m_pause);
    ::SetDlgItemTextW(m_hWnd, kSourceName, L"");
    SetSyncState(nullptr);
    if (!source) return 0;

    m_position.SetPos(0);
    const uint32_t type = source->m_type;
    m_configure.EnableWindow(type == kSourceDevice || type == kSourceScreen || type == kSourceFlash ||
                             type == kSourceOutputVideo);
    SetConfigureCaption(*source);
    ::SetDlgItemTextW(m_hWnd, kSourceName, source->CVideoSourcePlace::m_name);

    CVideoSync* group = source->m_syncGroup.Get();
    if (IsLocalMediaFile(*source)) SetSyncState(group);
    else DisableMediaControls();
    if (group) {
        if (group->IsAnyRunning()) ShowEither(m_pause, m_play);
        else ShowEither(m_play, m_pause);
    }
    if (source->m_mute) ShowEither(m_unmute, m_mute);
    else ShowEither(m_mute, m_unmute);
    m_lock.SetState(m_item->m_lockMove ? 1 : 0, TRUE);
    m_keepAspect.SetState(m_item->m_keepAr ? 1 : 0, TRUE);

    m_item->SyncCurrentPreset();
    for (const ControlSliderRow& row : SliderRows())
        SliderOf(row)->SetPos(row.PositionFor(row.read(*m_item, *source)));
    ::CheckDlgButton(m_hWnd, kChromaKey, m_item->m_keyChromaKey ? BST_CHECKED : BST_UNCHECKED);
    UpdatePositionSlider();
    return 0;
}

int CControlDlg::UpdatePositionSlider()
{
    CVideoSource* source = m_item ? m_item->GetSource() : nullptr;
    CVideoSync* group = source ? source->m_syncGroup.Get() : nullptr;
    if (!group || !IsLocalMediaFile(*source) || m_positionDrag) return 1;
    const int64_t time = group->GetGraphTime();
    const int64_t duration = group->GetLatestTime();
    if (duration > 0) m_position.SetPos(int(std::clamp<int64_t>(time * 1000 / duration, 0, 1000)));
    return 0;
}

// --- Messages

const MessageMap* CControlDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_COMMAND, &CControlDlg::OnCommand),
        OnMessage(WM_HSCROLL, &CControlDlg::OnHScroll),
        OnMessage(WM_VSCROLL, &CControlDlg::OnHScroll),
        OnMessage(WM_TIMER, &CControlDlg::OnTimer),
        OnMessage(WM_LBUTTONDOWN, &CControlDlg::OnLButtonDown),
        OnMessage(WM_NOTIFY, &CControlDlg::OnNotify),
        OnMessage(WM_CTLCOLORDLG, &CControlDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORSTATIC, &CControlDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORBTN, &CControlDlg::OnCtlColor),
        OnMessage(WM_DESTROY, &CControlDlg::OnDestroy),
    };
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CControlDlg::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam != kRefreshTimer) return Default();
    AutoHide();
    UpdatePositionSlider();
    return 0;
}

bool CControlDlg::IsPanelWindow(HWND window) const
{
    return window && (window == m_hWnd || ::GetParent(window) == m_hWnd);
}

void CControlDlg::AutoHide()
{
    if (!IsWindowVisible() || m_menuOpen) return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (IsPanelWindow(::GetCapture()) || IsPanelWindow(::WindowFromPoint(cursor))) return;
    m_item.Reset();
    if (CCorvixMavrenDlg* main = MainDlg()) main->OnPresentationModified();
    ShowWindow(SW_HIDE);
}

LRESULT CControlDlg::OnLButtonDown(WPARAM, LPARAM lParam)
{
    // The background moves the panel, as a caption would.
    ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
    return 0;
}

LRESULT CControlDlg::OnNotify(WPARAM, LPARAM lParam)
{
    auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
    if (draw->hdr.code != NM_CUSTOMDRAW) return Default();
    wchar_t className[32] = {};
    ::GetClassNameW(draw->hdr.hwndFrom, className, int(std::size(className)));
    if (_wcsicmp(className, TRACKBAR_CLASSW) != 0) return Default();
    // Trackbars draw without their focus rectangle.
    draw->uItemState &= ~UINT(CDIS_FOCUS);
    return CDRF_DODEFAULT;
}

LRESULT CControlDlg::OnCtlColor(WPARAM dc, LPARAM control)
{
    const int id = CurrentMessage() == WM_CTLCOLORDLG ? 0 : ::GetDlgCtrlID(HWND(control));
    HGDIOBJ brush = m_panelBrush.Get();
    COLORREF back = kPanel;
    if (id == kTransportBand || id == kPosition || id == kVolume || (id >= kMute && id <= kStop)) {
        brush = m_bandBrush.Get();
        back = kBand;
    } else if (id == kDarkLine) {
        brush = m_darkLineBrush.Get();
        back = kDarkLine;
    } else if (id == kLightLine) {
        brush = m_lightLineBrush.Get();
        back = kLightLine;
    }
    ::SetTextColor(HDC(dc), kText);
    ::SetBkColor(HDC(dc), back);
    return LRESULT(brush);
}

LRESULT CControlDlg::OnDestroy(WPARAM, LPARAM)
{
    KillTimer(kRefreshTimer);
    m_item.Reset();
    return Default();
}
