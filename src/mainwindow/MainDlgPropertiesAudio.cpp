// The audio group of the control surface: the microphone of the meters graph,
// the input mix devices, capture and volume, the effect settings of the mix
// graph, the meter window, the sound-device texts and the monitor device.
#include <algorithm>
#include <vector>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "scenes/VideoItem.h"
#include "sources/SourceAudio.h"
#include "sources/VideoSource.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

// The microphone's graphs follow a new device, format or latency once the window exists.
HRESULT RebuildMicrophoneGraphs(Dlg& dlg)
{
    if (!dlg.GetSafeHwnd()) return S_OK;
    dlg.FreeAudioResources();
    dlg.BuildLoopbackMixGraph();
    return S_OK;
}

HRESULT GetMicrophone(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const MainDlgAudio& audio = dlg.m_audio;
    if (!audio.sampleRate)
        value = audio.microphone;
    else if (!audio.channels)
        value.Format(L"%s,%u", audio.microphone.GetString(), audio.sampleRate);
    else
        value.Format(L"%s,%u,%u", audio.microphone.GetString(), audio.sampleRate, audio.channels);
    return S_OK;
}

HRESULT SetMicrophone(Dlg& dlg, CString& value, const PropertyRequest&)
{
    std::vector<CString> parts;
    SplitToVector(parts, value, L',');
    MainDlgAudio& audio = dlg.m_audio;
    if (parts.size() > 0) audio.microphone = parts[0];
    if (parts.size() > 1) audio.sampleRate = uint32_t(ParseULong(parts[1]));
    if (parts.size() > 2) audio.channels = uint32_t(ParseULong(parts[2]));
    return RebuildMicrophoneGraphs(dlg);
}

HRESULT SetCaptureLatency(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const int latency = property_text::ParseInt(value);
    dlg.m_audio.captureLatency = latency <= 1 ? 100 : std::min(latency, 1000);
    return RebuildMicrophoneGraphs(dlg);
}

HRESULT GetInputDevices(Dlg& dlg, CString& value, const PropertyRequest&)
{
    return WriteRecordXml(dlg.m_audio.inputs, L"devices", value);
}

HRESULT SetInputDevices(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    return dlg.UpdateAudioInputMixDevices(value, request.level >= int(Dlg::kFullAccess));
}

// The microphone's own controls follow only while a microphone is chosen and no
// audio button beyond the first is in use.
bool MicrophoneControlsApply(const Dlg& dlg) { return dlg.m_audio.microphone != L"empty" && dlg.m_audio.buttonMode < 2; }

// The microphone's volume or capture switch: applied to the views' controls and
// the input mute while the microphone's own controls apply, then saved.
template <auto Member, void (Dlg::*Apply)(int)> HRESULT StoreMicrophoneSetting(Dlg& dlg, int32_t value)
{
    dlg.m_settings.*Member = value;
    if (MicrophoneControlsApply(dlg)) {
        (dlg.*Apply)(dlg.m_settings.*Member);
        dlg.SetAudioInputMute();
    }
    return dlg.SaveSettings();
}

template <class Kind, auto Member, void (Dlg::*Apply)(int)>
HRESULT SetMicrophoneSetting(Dlg& dlg, CString& value, const PropertyRequest&)
{
    return StoreMicrophoneSetting<Member, Apply>(dlg, Kind::Parse(value));
}

HRESULT SetMicrophoneVolume(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const int32_t volume = dlg.m_audio.HeldMicVolume(property_text::ParseInt(value));
    return StoreMicrophoneSetting<&CSettings::m_micVolume, &Dlg::SetMicVolume>(dlg, volume);
}

HRESULT SetCaptureSpeaker(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const int32_t capture = property_text::ParseFlag(value);
    dlg.m_settings.m_captureSpeaker = capture;
    dlg.SetSpeakerButtonState(capture);
    std::vector<CKRAudioInputMixDev>& inputs = dlg.m_audio.inputs.m_devices;
    const int32_t mode = dlg.m_audio.buttonMode;
    if (mode >= 1 && size_t(mode) <= inputs.size()) inputs[size_t(mode - 1)].m_enable = capture;
    dlg.BuildAudioMixDevices();
    return dlg.SaveSettings();
}

// A volume range below 100 is 100.
template <auto Range, void (Dlg::*Apply)(int)>
HRESULT SetVolumeRange(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const int range = property_text::ParseInt(value);
    dlg.m_audio.*Range = range > 99 ? range : 100;
    (dlg.*Apply)(dlg.m_audio.*Range);
    return S_OK;
}

// ---- Effect texts of the mix graph ----

// The text goes to the mix graph's node "Effect:<effect>" when the graph, the
// node and its interface are there; nothing more happens otherwise.
template <auto Member, const wchar_t* Effect> HRESULT SetEffectText(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_audio.*Member = value;
    IGraphBuilderEngine* graph = dlg.m_audio.meters.Get();
    const CString node = FormatString(L"Effect:%s", Effect);
    if (wcscmp(Effect, L"NoiseSuppression") == 0) {
        if (auto settings = GraphNodeInterface<INoiseSuppressionSettings>(graph, node))
            settings->SetSettings(BStr(value));
    } else if (auto parameters = GraphNodeInterface<IGraphNodeParameters>(graph, node)) {
        parameters->SetConfiguration(BStr(value));
    }
    return S_OK;
}
constexpr wchar_t kGain[] = L"KRAudioGain", kDsp[] = L"KRAudioDSP", kDspSox[] = L"KRAudioDSPSox",
                  kNoiseSuppression[] = L"NoiseSuppression";

// ---- The meter window, under the audio lock ----

template <auto Member, class Kind> struct MetersField {
    static HRESULT Get(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        ScopedLock lock(dlg.m_audio.lock);
        Kind::Format(value, dlg.m_audio.*Member);
        return S_OK;
    }
    static HRESULT Set(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        const auto parsed = Kind::Parse(value);
        ScopedLock lock(dlg.m_audio.lock);
        dlg.m_audio.*Member = parsed;
        return S_OK;
    }
    static constexpr Row Make(const wchar_t* name) { return Row{name, &Get, &Set}.Takes(Kind::kKind); }
};

// ---- Sound-device texts ----

HRESULT GetSoundDevice(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    value = dlg.m_audioOutputs[request.index];
    return S_OK;
}

// A source renders to the new texts where it plays: a device source through
// the graph of its preloaded entry, any other through its own graph.
void UpdateAudioOutputInPlace(Dlg& dlg, CVideoSource& source)
{
    CString id;
    source.MakeObjectId(id);
    bool preloaded = false;
    ComPtr<IGraphBuilderEngine> graph;
    {
        ScopedLock lock(dlg.m_preloadedSourceLock);
        const auto entry = dlg.m_preloadedSources.find(id);
        preloaded = entry != dlg.m_preloadedSources.end() && entry->second.m_kind == L"moniker";
        if (preloaded) entry->second.m_objects[ExtSourceEntry::kCaptureGraph].As(graph);
    }
    if (!preloaded)
        source.ApplyAudioRenderTarget();
    else if (graph)
        WriteAudioRenderTarget(source, graph.Get(), dlg.m_audioOutputs);
}

// The sources of every scene, then those of the views' own items (overlay,
// empty-scene hint, advertisement).
void UpdateAudioOutputsInPlace(Dlg& dlg)
{
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : scene.m_items)
            if (CVideoSource* source = item->GetSource()) UpdateAudioOutputInPlace(dlg, *source);
        return true;
    });
    for (const ComPtr<CCorvixMavrenView>& view : std::vector(dlg.m_views)) {
        if (!view || !view->m_created) continue;
        for (const ComPtr<CVideoItem>& item : {view->m_overlayItem, view->m_tutorialItem, view->m_adOverlay})
            if (CVideoSource* source = item ? item->GetSource() : nullptr) UpdateAudioOutputInPlace(dlg, *source);
    }
}

// Every source is let go and every view loads its scene again, under the scene
// lock, so that the composition thread never sees a scene half released.
void RebuildSourcesForAudioOutputs(Dlg& dlg)
{
    for (size_t index = 0; index < dlg.m_views.size(); ++index) dlg.ResetViewFrameStats(int(index), 0);
    // The preloaded sources' sync below takes its lock: before the scene lock.
    ScopedLock preloaded(dlg.m_preloadedSourceLock);
    ScopedLock lock(dlg.m_videoThread.m_sceneLock);
    // A view lets go of its scene, whose items release their sources, so that
    // loading the scene again activates them anew.
    for (const ComPtr<CCorvixMavrenView>& view : std::vector(dlg.m_views)) {
        if (!view) continue;
        if (view->m_panelWindow) view->m_video.RefreshSourcesListUnselected();
        view->m_sceneHolder.Reset();
        view->m_currentScene = nullptr;
    }
    dlg.m_scenes.ForEachScene([](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : CVideoItemList(scene.m_items)) item->ReleaseSource();
        return true;
    });
    dlg.SyncPreloadedSources(1);
    dlg.m_scenes.ForEachScene([&](const SceneKey&, CVideoPlaceConfig& scene) {
        dlg.ResetSceneObjects(&scene);
        return true;
    });
    for (unsigned index = 0; index < dlg.m_views.size(); ++index) dlg.LoadScene(index, 0, nullptr, 1);
    dlg.ReloadTransition();
}

HRESULT SetSoundDevice(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CString& stored = dlg.m_audioOutputs[request.index];
    // Compared with the text from before this call: a new text is stored before
    // the sources are told, so that they read it.
    const bool changed = stored != value;
    stored = value;
    if (!dlg.GetSafeHwnd() || !changed) return S_OK;
    if (dlg.m_soundUpdate)
        UpdateAudioOutputsInPlace(dlg);
    else
        RebuildSourcesForAudioOutputs(dlg);
    return S_OK;
}

HRESULT SetMonitorDevice(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_audio.monitorTarget = value;
    return dlg.BuildAudioRenderGraph();
}

// ---- The audio controls of view 0's panel: the two capture buttons and the two volume sliders ----

template <class Visit> void ForEachAudioControl(Dlg& dlg, Visit visit)
{
    ComPtr<CCorvixMavrenView> view;
    if (!dlg.GetViewRef(view, 0)) return;
    for (const HWND control : {view->m_micButton.GetSafeHwnd(), view->m_speakerButton.GetSafeHwnd(),
                               view->m_micVolume.GetSafeHwnd(), view->m_speakerVolume.GetSafeHwnd()})
        if (control) visit(control);
}

HRESULT GetAudioButtons(Dlg& dlg, CString& value, const PropertyRequest&)
{
    bool visible = false;
    ForEachAudioControl(dlg, [&](HWND button) { visible = visible || IsWindowVisible(button); });
    property_text::FormatInt(value, visible ? std::max(dlg.m_audio.buttonMode, 1) : 0);
    return S_OK;
}

HRESULT SetAudioButtons(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const int mode = property_text::ParseInt(value);
    if (mode > 0) dlg.m_audio.buttonMode = mode;
    ForEachAudioControl(dlg, [&](HWND button) { ShowWindow(button, mode >= 1 ? SW_SHOW : SW_HIDE); });
    return S_OK;
}

// Setting it copies the level and switch of the button's entry to the next entry.
HRESULT SetSpeakerDuplicate(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_audio.speakerDuplicate = property_text::ParseFlag(value) != 0;
    if (!dlg.m_audio.speakerDuplicate) return S_OK;
    std::vector<CKRAudioInputMixDev>& inputs = dlg.m_audio.inputs.m_devices;
    const int32_t mode = dlg.m_audio.buttonMode;
    if (mode < 1 || size_t(mode) >= inputs.size()) return S_OK;
    inputs[size_t(mode)].m_level = inputs[size_t(mode - 1)].m_level;
    inputs[size_t(mode)].m_enable = inputs[size_t(mode - 1)].m_enable;
    dlg.BuildAudioMixDevices();
    return S_OK;
}

template <class Kind, auto Member> using AudioField = PropertyRecordField<Dlg, &Dlg::m_audio, Kind, Member>;
template <class Kind, auto Member> using SettingsField = PropertyRecordField<Dlg, &Dlg::m_settings, Kind, Member>;

// What a flag's change starts; its failure is not the answer.
template <HRESULT (Dlg::*Then)()> HRESULT Start(Dlg& dlg)
{
    (dlg.*Then)();
    return S_OK;
}

template <auto Member, const wchar_t* Name> constexpr Row EffectRow(const wchar_t* name)
{
    return {name, &AudioField<PlainText, Member>::Get, &SetEffectText<Member, Name>};
}

const Row kAudioRows[] = {
    {L"microphonedev", &GetMicrophone, &SetMicrophone},
    Row{L"microphonedevcaplatency", &AudioField<IntText, &MainDlgAudio::captureLatency>::Get, &SetCaptureLatency}
        .Takes(value_kind::Number()),
    {L"microphonedev2", &GetInputDevices, &SetInputDevices},
    Row{L"microphonevol", &SettingsField<IntText, &CSettings::m_micVolume>::Get, &SetMicrophoneVolume}
        .Takes(value_kind::Number()),
    EffectRow<&MainDlgAudio::gainConfiguration, kGain>(L"microphonegain"),
    EffectRow<&MainDlgAudio::dspConfiguration, kDsp>(L"sounddsp"),
    EffectRow<&MainDlgAudio::secondDspConfiguration, kDspSox>(L"sound_dspsox"),
    AudioField<FlagText, &MainDlgAudio::secondDspEnabled>::Row(L"sound_dspsoxenable", &Start<&Dlg::FreeAudioResources>),
    EffectRow<&MainDlgAudio::noiseSuppressionConfiguration, kNoiseSuppression>(L"sound_ns"),
    AudioField<FlagText, &MainDlgAudio::noiseSuppressionEnabled>::Row(L"sound_nsenable",
                                                                       &Start<&Dlg::FreeAudioResources>),
    AudioField<FlagText, &MainDlgAudio::applicationTrack>::Row(L"sound_activeapptrack",
                                                                &Start<&Dlg::BuildLoopbackMixGraph>),
    MetersField<&MainDlgAudio::metersWindow, Int64Text>::Make(L"meterswnd"),
    MetersField<&MainDlgAudio::metersMessage, IntText>::Make(L"metersmsg"),
    {L"sounddev", &GetSoundDevice, &SetSoundDevice},
    {L"soundmon", &AudioField<PlainText, &MainDlgAudio::monitorTarget>::Get, &SetMonitorDevice},
    Row{L"capturemic", &SettingsField<FlagText, &CSettings::m_captureMic>::Get,
        &SetMicrophoneSetting<FlagText, &CSettings::m_captureMic, &Dlg::SetMicButtonState>}
        .Takes(value_kind::Flag()),
    Row{L"capturespk", &SettingsField<FlagText, &CSettings::m_captureSpeaker>::Get, &SetCaptureSpeaker}.Takes(value_kind::Flag()),
    Row{L"micvolrange", &AudioField<IntText, &MainDlgAudio::maxMicVolume>::Get,
        &SetVolumeRange<&MainDlgAudio::maxMicVolume, &Dlg::SetMicVolumeRange>}
        .Takes(value_kind::Number()),
    Row{L"spkvolrange", &AudioField<IntText, &MainDlgAudio::maxSpeakerVolume>::Get,
        &SetVolumeRange<&MainDlgAudio::maxSpeakerVolume, &Dlg::SetSpeakerVolumeRange>}
        .Takes(value_kind::Number()),
    Row{L"showaudbtn", &GetAudioButtons, &SetAudioButtons}.Takes(value_kind::Number()),
    Row{L"audbtnspkdup", &AudioField<FlagText, &MainDlgAudio::speakerDuplicate>::Get, &SetSpeakerDuplicate}
        .Takes(value_kind::Flag()),
};

} // namespace

std::span<const MainDlgPropertyRow> AudioPropertyRows() { return kAudioRows; }
