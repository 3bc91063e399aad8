// The panel's command buttons: which handler each click runs, the buttons that
// only report their click to the pages, and the microphone and speaker switches.
#include "core/StringHelpers.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenView.h"
#include "views/PropsDlg.h"

// A button the pages act on: its click goes out as "scenedlg:%u" with this
// text, given the panel's left and bottom edges when it has two "%d".
struct CPropsDlg::ReportingButton {
    int id;
    const wchar_t* text;
    bool quietWhileSet;  // nothing at all while the button's state is non-zero
};

const CPropsDlg::ReportingButton CPropsDlg::kReportingButtons[] = {
    {kFavourite, L"OnSettingsClicked", false},
    {kPushLive, L"OnGoLiveClicked,%d,%d", false},
    {kPushLiveMenu, L"OnGoLiveListClicked,%d,%d", false},
    {kTransition, L"OnTransitionListClicked,%d,%d", false},
    {kTransitionPrevious, L"OnTransitionListClicked,%d,%d", false},
    {kTransitionAdd, L"OnFavTransitionAddClicked,%d,%d", true},
    {kTransitionNext, L"OnFavTransitionListClicked,%d,%d", false},
};

bool CPropsDlg::OnPanelButtonClicked(int id)
{
    static const struct {
        int id;
        void (CPropsDlg::*handler)();
    } kButtons[] = {
        {kAdd, &CPropsDlg::ShowAddSourceMenu},
        {kRemove, &CPropsDlg::RemoveSelectedItems},
        {kSettings, &CPropsDlg::OpenSelectedItemProperties},
        {kMoveUp, &CPropsDlg::OnMoveUp},
        {kMoveDown, &CPropsDlg::OnMoveDown},
        {kPresetMenu, &CPropsDlg::ShowPresetMenu},
        {kNameMenu, &CPropsDlg::ShowSceneMenu},
        {kMicToggle, &CPropsDlg::OnMicButton},
        {kSpeakerToggle, &CPropsDlg::OnSpeakerButton},
        {kFavourite, &CPropsDlg::OnPanelSettingsButton},
        {kPushLive, &CPropsDlg::OnGoLiveButton},
        {kPushLiveMenu, &CPropsDlg::OnGoLiveListButton},
        {kTransition, &CPropsDlg::OnTransitionButton},
        {kTransitionPrevious, &CPropsDlg::OnTransitionListButton},
        {kTransitionAdd, &CPropsDlg::OnFavTransitionAddButton},
        {kTransitionNext, &CPropsDlg::OnFavTransitionListButton},
    };
    for (const auto& button : kButtons)
        if (button.id == id) {
            (this->*button.handler)();
            return true;
        }
    return false;
}

void CPropsDlg::OnPanelSettingsButton() { ReportButtonClick(kFavourite); }
void CPropsDlg::OnGoLiveButton() { ReportButtonClick(kPushLive); }
void CPropsDlg::OnGoLiveListButton() { ReportButtonClick(kPushLiveMenu); }
void CPropsDlg::OnTransitionButton() { ReportButtonClick(kTransition); }
void CPropsDlg::OnTransitionListButton() { ReportButtonClick(kTransitionPrevious); }
void CPropsDlg::OnFavTransitionAddButton() { ReportButtonClick(kTransitionAdd); }
void CPropsDlg::OnFavTransitionListButton() { ReportButtonClick(kTransitionNext); }

POINT CPropsDlg::BottomLeftOf(HWND window) const
{
    RECT place{};
    ::GetWindowRect(window, &place);
    return {place.left, place.bottom};
}

void CPropsDlg::FirePanelEvent(const CString& text)
{
    if (Owner()) Owner()->m_appEvents.FireAppOnEvent(FormatString(L"scenedlg:%u", unsigned(m_view.m_index)), text, nullptr);
}

void CPropsDlg::ReportButtonClick(int id)
{
    for (const ReportingButton& button : kReportingButtons) {
        if (button.id != id) continue;
        const CButtonSkin* control = Button(id);
        if (button.quietWhileSet && control && control->GetState() != 0) return;
        const POINT corner = BottomLeftOf(m_hWnd);
        FirePanelEvent(FormatString(button.text, int(corner.x), int(corner.y)));
        return;
    }
}

// The microphone switch: "CaptureMic" while no input of the mix is chosen,
// else the chosen input's enabled flag; "CaptureMic" also follows the first
// input, which start-up makes from it.
void CPropsDlg::OnMicButton()
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    const int state = m_view.m_micButton.GetState();
    owner->SetMicButtonState(state);
    const int on = state != 0 ? 1 : 0;
    const int32_t chosen = owner->m_audio.buttonMode;
    if (chosen <= 2) owner->m_settings.m_captureMic = on;
    if (chosen < 2) {
        owner->SetAudioInputMute();
    } else {
        std::vector<CKRAudioInputMixDev>& inputs = owner->m_audio.inputs.m_devices;
        if (size_t(chosen - 2) < inputs.size()) inputs[size_t(chosen - 2)].m_enable = on;
        owner->BuildAudioMixDevices();
    }
    FirePanelEvent(FormatString(L"OnMicEnableClicked,%d", on));
    owner->SaveSettings();  // nothing under the no-registry flag
}

// The speaker switch: "CaptureSpk", and the mix input before the chosen one
// (and the chosen one too when the speaker button is linked with it).
void CPropsDlg::OnSpeakerButton()
{
    CCorvixMavrenDlg* owner = Owner();
    if (!owner) return;
    const int state = m_view.m_speakerButton.GetState();
    owner->SetSpeakerButtonState(state);
    const int on = state != 0 ? 1 : 0;
    owner->m_settings.m_captureSpeaker = on;
    const int32_t chosen = owner->m_audio.buttonMode;
    std::vector<CKRAudioInputMixDev>& inputs = owner->m_audio.inputs.m_devices;
    if (chosen >= 1 && size_t(chosen - 1) < inputs.size()) inputs[size_t(chosen - 1)].m_enable = on;
    if (owner->m_audio.speakerDuplicate && chosen >= 0 && size_t(chosen) < inputs.size())
        inputs[size_t(chosen)].m_enable = on;
    owner->BuildAudioMixDevices();
    FirePanelEvent(FormatString(L"OnSpkEnableClicked,%d", on));
    owner->SaveSettings();
}
