// The panel's start-up, its messages, the volume sliders and its colours.
#include "views/PropsDlg.h"

#include <commctrl.h>

#include <iterator>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"

namespace {

constexpr int kListImages[] = {206, 207, 208, 209, 210};  // hidden, visible, locked, group collapsed, expanded

// The dpi of a window where the system can tell it, else 96.
UINT WindowDpi(HWND window)
{
    using DpiFunction = UINT(WINAPI*)(HWND);
    const auto function = reinterpret_cast<DpiFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = function ? function(window) : 0;
    return dpi ? dpi : 96;
}

} // namespace

CPropsDlg::ImageListOwner::~ImageListOwner()
{
    if (list) ImageList_Destroy(list);
}

CPropsDlg::CPropsDlg(CCorvixMavrenView& view) : CDialog(kTemplateId), m_view(view)
{
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    m_arrowCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    m_dropAllowedCursor = ::LoadCursorW(module, MAKEINTRESOURCEW(199));
    m_dropRefusedCursor = ::LoadCursorW(module, MAKEINTRESOURCEW(198));
}

CPropsDlg::~CPropsDlg()
{
    if (m_toolTip && ::IsWindow(m_toolTip)) ::DestroyWindow(m_toolTip);
}

CCorvixMavrenDlg* CPropsDlg::Owner() const { return m_view.m_owner; }

CVideoPlaceConfig* CPropsDlg::CurrentScene() const { return m_view.m_currentScene.Get(); }

CButtonSkin* CPropsDlg::Button(int id)
{
    for (CButtonSkin* button : {&m_nameMenuButton, &m_presetFrame, &m_presetMenuButton, &m_pushLive, &m_pushLiveMenu,
                                &m_view.m_micButton, &m_view.m_speakerButton})
        if (button->m_hWnd && ::GetDlgCtrlID(button->m_hWnd) == id) return button;
    for (std::span<CButtonSkin> group : {std::span<CButtonSkin>(m_sceneButtons), std::span<CButtonSkin>(m_presetButtons),
                                         std::span<CButtonSkin>(m_bottomButtons), std::span<CButtonSkin>(m_transitionButtons)})
        for (CButtonSkin& button : group)
            if (button.m_hWnd && ::GetDlgCtrlID(button.m_hWnd) == id) return &button;
    return nullptr;
}

void CPropsDlg::BindControls()
{
    const HWND self = m_hWnd;
    for (int i = 0; i < kSceneButtons; ++i) m_sceneButtons[i].SubclassDlgItem(SceneButtonId(i), self);
    for (int k = 0; k < kPresetButtons; ++k) m_presetButtons[k].SubclassDlgItem(kPresetButtonIds[k], self);
    const int bottom[] = {kMoveUp, kMoveDown, kAdd, kSettings, kRemove};
    for (size_t n = 0; n < std::size(bottom); ++n) m_bottomButtons[n].SubclassDlgItem(bottom[n], self);
    const int transition[] = {kFavourite, kTransition, kTransitionPrevious, kTransitionAdd, kTransitionNext};
    for (size_t n = 0; n < std::size(transition); ++n) m_transitionButtons[n].SubclassDlgItem(transition[n], self);
    m_nameMenuButton.SubclassDlgItem(kNameMenu, self);
    m_presetFrame.SubclassDlgItem(kPresetFrame, self);
    m_presetMenuButton.SubclassDlgItem(kPresetMenu, self);
    m_pushLive.SubclassDlgItem(kPushLive, self);
    m_pushLiveMenu.SubclassDlgItem(kPushLiveMenu, self);
    // The volume controls belong to the view, which the main window's audio code reaches.
    m_view.m_micVolume.SubclassDlgItem(kMicSlider, self);
    m_view.m_speakerVolume.SubclassDlgItem(kSpeakerSlider, self);
    m_view.m_micButton.SubclassDlgItem(kMicToggle, self);
    m_view.m_speakerButton.SubclassDlgItem(kSpeakerToggle, self);
    // So are the transition's name and favourite buttons, which the main window fills.
    m_view.m_video.BindTransitionControls(GetDlgItem(kTransition), Button(kTransitionAdd));
    m_sourceList.SubclassDlgItem(kList, self);
    m_transitionLabel.SubclassDlgItem(kTransitionLabel, self);
    m_sceneLabel.SubclassDlgItem(kSceneLabel, self);
    // The preset frame and the bar under the list lie behind the buttons on them;
    // their templates clip them to what those buttons leave free.
    for (int behind : {kPresetFrame, kListBar})
        ::SetWindowPos(GetDlgItem(behind), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_sceneName = GetDlgItem(kSceneName);
    m_sceneScrollBar = GetDlgItem(kSceneScrollBar);
}

void CPropsDlg::SetUpSourceList()
{
    ::SetWindowLongPtrW(m_sourceList, GWL_STYLE, ::GetWindowLongPtrW(m_sourceList, GWL_STYLE) | LVS_SHAREIMAGELISTS);
    // The Lock and Visible columns show images of their own.
    constexpr LPARAM kListStyles = LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_SUBITEMIMAGES;
    m_sourceList.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyles, kListStyles);
    for (int n = 0; n < int(std::size(kListColumns)); ++n) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.fmt = kListColumns[n].format;
        column.cx = kListColumns[n].width;
        column.pszText = const_cast<wchar_t*>(kListColumns[n].title);
        m_sourceList.SendMessage(LVM_INSERTCOLUMNW, WPARAM(n), reinterpret_cast<LPARAM>(&column));
    }
    const UINT dpi = WindowDpi(m_hWnd);
    InitImageList(int(dpi * 20 / 96), int(dpi * 16 / 96));
    m_sourceList.m_owner = this;
}

void CPropsDlg::InitImageList(int cx, int cy)
{
    if (m_imageList.list) ImageList_Destroy(std::exchange(m_imageList.list, nullptr));
    m_imageList.list = ImageList_Create(cx, cy, ILC_COLOR32, 0, 1);
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    for (int id : kListImages) {
        const HICON icon =
            static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
        if (!icon) continue;
        ImageList_AddIcon(m_imageList.list, icon);
        ::DestroyIcon(icon);
    }
    if (!m_hWnd || !m_sourceList.m_hWnd) return;
    m_sourceList.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_imageList.list));
    m_sourceList.SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(m_imageList.list));
    for (int column : {2, 3}) m_sourceList.SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(column), cx - 4);
    FitListColumns();
}

void CPropsDlg::RegisterToolTips()
{
    for (CButtonSkin& button : m_sceneButtons) m_controlTarget.Register(::GetDlgCtrlID(button), button);
    for (CButtonSkin& button : m_presetButtons) m_controlTarget.Register(::GetDlgCtrlID(button), button);
    for (CButtonSkin& button : m_bottomButtons) m_controlTarget.Register(::GetDlgCtrlID(button), button);
    for (CButtonSkin& button : m_transitionButtons) m_controlTarget.Register(::GetDlgCtrlID(button), button);
    for (CButtonSkin* button :
         {&m_nameMenuButton, &m_presetMenuButton, &m_pushLive, &m_pushLiveMenu, &m_view.m_micButton, &m_view.m_speakerButton})
        m_controlTarget.Register(::GetDlgCtrlID(*button), *button);
    m_controlTarget.Register(kMicSlider, m_view.m_micVolume);
    m_controlTarget.Register(kSpeakerSlider, m_view.m_speakerVolume);
    m_controlTarget.Register(kTransitionLabel, m_transitionLabel);
    m_controlTarget.Register(kSceneLabel, m_sceneLabel);
}

void CPropsDlg::CreateToolTip()
{
    m_toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_toolTip) return;
    ::SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_INITIAL, 400);
    ::SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_RESHOW, 400);
    ::SendMessageW(m_toolTip, TTM_ACTIVATE, TRUE, 0);
    ::SendMessageW(m_toolTip, TTM_SETMAXTIPWIDTH, 0, 600);
    m_controlTarget.toolTipWindow = m_toolTip;
}

BOOL CPropsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    BindControls();
    // The panel's first width ends at the hidden vertical line.
    RECT line{}, client{};
    ::GetWindowRect(GetDlgItem(kEdgeLine), &line);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&line), 2);
    GetClientRect(&client);
    SetWindowPos(nullptr, 0, 0, line.left, client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (CButtonSkin& button : m_sceneButtons) {
        button.m_owner = this;
        button.m_doubleClicks = TRUE;
    }
    SetUpSourceList();
    ApplyStartSkins();
    RegisterToolTips();

    RECT window{};
    GetWindowRect(&window);
    m_capturedSize = {window.right - window.left, window.bottom - window.top};
    m_captured.Capture(m_hWnd);
    m_captured[GetDlgItem(kEdgeLine)].visible = 0;
    Layout();
    CreateToolTip();
    return TRUE;
}

const MessageMap* CPropsDlg::GetMessageMap() const
{
    static const MessageHandlerEntry entries[] = {
        OnMessage(WM_SIZE, &CPropsDlg::OnSize),
        OnMessage(WM_HSCROLL, &CPropsDlg::OnHScroll),
        OnMessage(WM_VSCROLL, &CPropsDlg::OnVScroll),
        OnMessage(WM_DPICHANGED, &CPropsDlg::OnDpiChanged),
        OnMessage(WM_CTLCOLORSTATIC, &CPropsDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORBTN, &CPropsDlg::OnCtlColor),
        OnMessage(WM_CTLCOLOREDIT, &CPropsDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORDLG, &CPropsDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORLISTBOX, &CPropsDlg::OnCtlColor),
        OnMessage(WM_CTLCOLORSCROLLBAR, &CPropsDlg::OnCtlColor),
        OnMessage(WM_NOTIFY, &CPropsDlg::OnNotify)};
    static const MessageMap map{CDialog::GetMessageMap(), entries};
    return &map;
}

LRESULT CPropsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_MOUSEMOVE || message == WM_MOUSELEAVE) && m_toolTip) {
        MSG relayed{m_hWnd, message, wParam, lParam, DWORD(::GetMessageTime()), {}};
        ::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        if (message == WM_MOUSELEAVE) {
            m_tracking = 0;
        } else if (!m_tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
            m_tracking = ::TrackMouseEvent(&track) ? 1 : 0;
        }
    }
    if (message == WM_COMMAND && lParam && OnCommandFromControl(LOWORD(wParam), HIWORD(wParam))) return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

bool CPropsDlg::OnCommandFromControl(int id, int code)
{
    for (int i = 0; i < kSceneButtons; ++i)
        if (id == SceneButtonId(i) && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
            OnSceneButton(i, code == BN_CLICKED ? 0 : 1);
            return true;
        }
    for (int k = 0; k < kPresetButtons; ++k)
        if (id == kPresetButtonIds[k] && code == BN_CLICKED) {
            OnPresetButton(k);
            return true;
        }
    if (id == kSceneName && code == EN_CHANGE) {
        OnSceneNameChange();
        return true;
    }
    if (id == kSceneName && code == EN_KILLFOCUS) {
        if (Owner()) Owner()->OnPresentationModified();
        return true;
    }
    if (code == BN_CLICKED && OnPanelButtonClicked(id)) return true;
    return false;
}

LRESULT CPropsDlg::OnSize(WPARAM, LPARAM lParam)
{
    const LRESULT result = Default();
    ApplyLayout(LOWORD(lParam), HIWORD(lParam));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return result;
}

LRESULT CPropsDlg::OnDpiChanged(WPARAM wParam, LPARAM)
{
    InitImageList(int(LOWORD(wParam)) * 20 / 96, int(HIWORD(wParam)) / 6);
    return Default();
}

// ---- Volume sliders ----

LRESULT CPropsDlg::OnHScroll(WPARAM wParam, LPARAM lParam)
{
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (LOWORD(wParam) == SB_THUMBTRACK && Owner()) {
        const int position = short(HIWORD(wParam));
        if (from == m_view.m_micVolume.m_hWnd) OnMicrophoneTrack(position);
        else if (from == m_view.m_speakerVolume.m_hWnd) OnSpeakerTrack(position);
    }
    return Default();
}

void CPropsDlg::OnMicrophoneTrack(int position)
{
    CCorvixMavrenDlg& owner = *Owner();
    owner.SetMicVolume(position);
    const int mode = owner.m_audio.buttonMode;
    // Start-up makes the first input from the kept volume, so the level of that
    // input is kept too, as the speaker's is.
    if (mode <= 2) owner.m_settings.m_micVolume = position;
    if (mode < 2) {
        owner.SetAudioInputMute();
    } else {
        std::vector<CKRAudioInputMixDev>& devices = owner.m_audio.inputs.m_devices;
        if (size_t(mode - 2) < devices.size()) devices[size_t(mode - 2)].m_level = position / 100.0;
        owner.BuildAudioMixDevices();
    }
    FinishVolumeChange(L"OnMicVolumeChange,%d", position);
}

void CPropsDlg::OnSpeakerTrack(int position)
{
    CCorvixMavrenDlg& owner = *Owner();
    owner.SetSpeakerVolume(position);
    owner.m_settings.m_speakerVolume = position;
    const int mode = owner.m_audio.buttonMode;
    std::vector<CKRAudioInputMixDev>& devices = owner.m_audio.inputs.m_devices;
    if (mode >= 1 && size_t(mode - 1) < devices.size()) devices[size_t(mode - 1)].m_level = position / 100.0;
    if (owner.m_audio.speakerDuplicate && mode >= 0 && size_t(mode) < devices.size())
        devices[size_t(mode)].m_level = position / 100.0;
    owner.BuildAudioMixDevices();
    FinishVolumeChange(L"OnSpkVolumeChange,%d", position);
}

void CPropsDlg::FinishVolumeChange(const wchar_t* event, int position)
{
    CCorvixMavrenDlg& owner = *Owner();
    owner.m_appEvents.FireAppOnEvent(FormatString(L"view:%u", unsigned(m_view.m_index)), FormatString(event, position),
                                     nullptr);
    owner.SaveSettings();  // nothing under the no-registry flag
}

// ---- Colours of the statics and the bottom buttons ----

LRESULT CPropsDlg::OnCtlColor(WPARAM wParam, LPARAM lParam)
{
    const HBRUSH brush = reinterpret_cast<HBRUSH>(Default());
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return LRESULT(brush);
    const HDC dc = reinterpret_cast<HDC>(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    const UINT kind = CurrentMessage() - WM_CTLCOLORMSGBOX;
    const int id = ::GetDlgCtrlID(control);
    const auto kept = [](UniqueGdiObject& kept, COLORREF colour) {
        if (!kept) kept.Reset(::CreateSolidBrush(colour));
        return LRESULT(kept.Get());
    };
    constexpr COLORREF kSeparatorColour = RGB(0x66, 0x66, 0x66), kLightFill = RGB(0xE1, 0xE1, 0xE1);
    if (kind == CTLCOLOR_STATIC && id == kSeparator) return kept(owner->m_panelBrushes[0], kSeparatorColour);
    if (kind == CTLCOLOR_STATIC && id == kListBar) return kept(owner->m_panelBrushes[1], kLightFill);
    if (kind == CTLCOLOR_BTN)
        for (const CButtonSkin& button : m_bottomButtons)
            if (button.m_hWnd == control) return kept(owner->m_panelBrushes[1], kLightFill);
    return LRESULT(owner->SkinCtlColor(brush, dc, control, kind));
}

// ---- Label editing asked for by the commands ----

void CPropsDlg::EditSelectedLabel()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) return;
    ::SetFocus(m_sourceList.m_hWnd);
    m_sourceList.SendMessage(LVM_EDITLABELW, WPARAM(rows.front()));
}

void CPropsDlg::CancelLabelEdit()
{
    if (!m_sourceList.m_hWnd) return;
    m_cancellingLabelEdit = 1;
    m_sourceList.SendMessage(LVM_CANCELEDITLABEL);
    m_cancellingLabelEdit = 0;
}
