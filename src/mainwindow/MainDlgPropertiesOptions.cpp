// The option group of the control surface: the output frame timing, the render
// quality settings, the experimental switches, the viewport behaviour flags,
// named render-engine values, the log file and the device-detection utilities.
#include <algorithm>
#include <cwchar>

#include "app/CorvixErrorLog.h"
#include "core/StringHelpers.h"
#include "interfaces/AudioMixer.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/AssociatedAudio.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

// ---- Frame timing ----

HRESULT SetFrameTime(Dlg& dlg, CString& value, const PropertyRequest&)
{
    return dlg.ApplyFrameTime(_wtoi64(value));
}

HRESULT GetFramePrePost(Dlg& dlg, CString& value, const PropertyRequest&)
{
    ScopedLock lock(dlg.m_options.frameTimingLock);
    property_text::FormatInt(value, dlg.m_options.framePrePost);
    return S_OK;
}

HRESULT SetFramePrePost(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const int percent = std::clamp(_wtoi(value), 0, 100);
    ScopedLock lock(dlg.m_options.frameTimingLock);
    dlg.m_options.framePrePost = percent;
    return S_OK;
}

// ---- Render quality ----

void SyncWorkspace(CCorvixMavrenView& view) { view.m_video.SyncWorkspaceObjects(); }
HRESULT SyncViews(Dlg& dlg)
{
    ScopedLock lock(dlg.m_videoThread.m_sceneLock);
    ForEachLiveView(dlg, &SyncWorkspace);
    return S_OK;
}

HRESULT GetMsaa(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value.Format(L"%d,%d", int(dlg.m_msaaSamples), int(dlg.m_msaaQuality));
    return S_OK;
}

// Fewer than two numbers change nothing.
HRESULT SetMsaa(Dlg& dlg, CString& value, const PropertyRequest&)
{
    CString samples, quality;
    if (SUCCEEDED(SplitPair(value, samples, quality))) {
        dlg.m_msaaSamples = _wtoi(samples);
        dlg.m_msaaQuality = _wtoi(quality);
    }
    return S_OK;
}

// A value other threads read, exchanged whole.
template <class Kind, auto Record, auto Member> struct AtomicField {
    static HRESULT Get(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        Kind::Format(value, ((dlg.*Record).*Member).load());
        return S_OK;
    }
    static HRESULT Set(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        ((dlg.*Record).*Member).exchange(Kind::Parse(value));
        return S_OK;
    }
    static constexpr MainDlgPropertyRow Row(const wchar_t* name)
    {
        return MainDlgPropertyRow{name, &Get, &Set}.Takes(Kind::kKind);
    }
};

// ---- Experimental switches ----

template <uint32_t Bit> HRESULT GetGraphFlag(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatUInt(value, (dlg.m_graphFlags & Bit) ? 1 : 0);
    return S_OK;
}

template <uint32_t Bit> HRESULT SetGraphFlag(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_graphFlags = _wtoi(value) ? dlg.m_graphFlags | Bit : dlg.m_graphFlags & ~Bit;
    return S_OK;
}

template <uint32_t Bit> constexpr Row GraphFlag(const wchar_t* name)
{
    return Row{name, &GetGraphFlag<Bit>, &SetGraphFlag<Bit>}.Takes(value_kind::Flag());
}

HRESULT GetTobii(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatUInt(value, dlg.m_plugins.tobii && !dlg.m_plugins.tobii->GetRegistration().IsEmpty());
    return S_OK;
}

// Registers with the eye-tracker plug-ins (the public context, then the internal
// one when nobody answered) or unregisters; E_FAIL when no plug-in answered.
HRESULT SetTobii(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const bool wanted = _wtoi(value) != 0;
    RETURN_HR_IF(E_UNEXPECTED, !dlg.m_plugins.tobii);
    CTobiiCB& tobii = *dlg.m_plugins.tobii;
    const CString registration = tobii.GetRegistration();
    if (!registration.IsEmpty() == wanted) return S_OK;
    CGlobalScriptContext* const contexts[] = {dlg.m_plugins.publicContext.Get(), dlg.m_plugins.internalContext.Get()};
    int answered = 0;
    if (wanted) {
        for (CGlobalScriptContext* context : contexts) {
            if (!context || answered) continue;
            CallContextPlugins(dlg.m_plugins, context, L"Tobii.EyeX.RegisterEvents", {});
            answered = CallContextPlugins(dlg.m_plugins, context, L"Tobii.EyeX.Initialize", {});
        }
    } else {
        for (CGlobalScriptContext* context : contexts)
            if (context && !answered)
                answered = CallContextPlugins(dlg.m_plugins, context, L"Tobii.EyeX.UnregisterEvents", {registration});
        // Unregistered, the tracker's last gaze point and device state are stale too.
        tobii.Reset();
    }
    return answered ? S_OK : E_FAIL;
}

HRESULT GetTobiiActive(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value.Empty();
    CString state;
    if (dlg.m_plugins.tobii && dlg.m_plugins.tobii->GetDeviceState(state)) value = state;
    return S_OK;
}

HRESULT RebuildAudioForMultiTrack(Dlg& dlg)
{
    if (!dlg.GetSafeHwnd()) return S_OK;
    dlg.FreeAudioResources();
    dlg.BuildLoopbackMixGraph();
    return S_OK;
}

// A stored text still to be made is made in the format the changes were made under.
HRESULT SetPresentationFormat(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.BuildPresentationXmlIfChanged();
    dlg.m_presentationFormat = uint32_t(ParseULong(value));
    // The next text is made whole in the new format, with the next change.
    for (const ComPtr<CVideoPlaceConfig>& scene : dlg.m_scenes.m_scenes) scene->m_storedText.reset();
    return S_OK;
}

// ---- Mixer ----

// "mixer" and a value name of the render engine; E_UNEXPECTED without one.
HRESULT MixerEngine(Dlg& dlg, ComPtr<IRenderEngine>& engine)
{
    dlg.m_videoThread.GetRenderEngine(engine.Put());
    return engine ? S_OK : E_UNEXPECTED;
}

HRESULT GetMixerValue(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    ComPtr<IRenderEngine> engine;
    RETURN_IF_FAILED(MixerEngine(dlg, engine));
    BStr text;
    RETURN_IF_FAILED(engine->GetParameter(BStr(request.name + 5), text.Put()));
    value = text.ToString();
    return S_OK;
}

HRESULT SetMixerValue(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    ComPtr<IRenderEngine> engine;
    RETURN_IF_FAILED(MixerEngine(dlg, engine));
    return engine->SetParameter(BStr(request.name + 5), BStr(value));
}

// ---- Viewport flags and the log ----

HRESULT GetLogOutput(Dlg&, CString& value, const PropertyRequest&)
{
    value = LogFilePath();
    return S_OK;
}

HRESULT SetLogOutput(Dlg&, CString& value, const PropertyRequest&) { return OpenLogFile(value); }

// ---- Device utilities: the text after the second ':' of the lower-cased name ----

const wchar_t* UtilityArgument(const PropertyRequest& request)
{
    return wcschr(wcschr(request.name, L':') + 1, L':') + 1;
}

HRESULT GetAssociatedAudio(Dlg&, CString& value, const PropertyRequest& request)
{
    return FindAssociatedAudioDevice(UtilityArgument(request), value);
}

HRESULT GetBuiltInAudio(Dlg&, CString& value, const PropertyRequest& request)
{
    const HRESULT hr = HasBuiltInAudioPin(UtilityArgument(request));
    RETURN_IF_FAILED(hr);
    property_text::FormatInt(value, hr == S_OK ? 1 : 0);
    return S_OK;
}


// The device helper's text operation names the process that uses the camera.
HRESULT GetCameraProcess(Dlg&, CString& value, const PropertyRequest& request)
{
    return AskDeviceHelper(UtilityArgument(request), value);
}

// ---- Plain values ----

template <class Kind, auto Member> using OptionsField = PropertyRecordField<Dlg, &Dlg::m_options, Kind, Member>;
template <class Kind, auto Member> using DlgField = PropertyField<Dlg, Kind, Member>;

const Row kOptionRows[] = {
    Row{L"frametime", &PropertyRecordField<Dlg, &Dlg::m_settings, Int64Text, &CSettings::m_frameTime>::Get,
        &SetFrameTime}
        .Takes(value_kind::Number()),
    Row{L"framepre_post", &GetFramePrePost, &SetFramePrePost}.Takes(value_kind::Number()),
    Row{L"msaa", &GetMsaa, &SetMsaa, &SyncViews}.Takes(value_kind::List(2, L"samples,quality")),
    {L"msaacaps", &OptionsField<PlainText, &MainDlgOptions::msaaCaps>::Get, nullptr},
    DlgField<PlainText, &Dlg::m_mlaa>::Row(L"mlaa", &SyncViews),
    OptionsField<IntText, &MainDlgOptions::sliCrossfire>::Row(L"slicrossfire"),
    AtomicField<IntText, &Dlg::m_plugins, &MainDlgPlugins::enableCrypt>::Row(L"enablecrypt"),
    DlgField<FlagText, &Dlg::m_soundUpdate>::Row(L"experimental:sndupdate"),
    DlgField<FlagText, &Dlg::m_soundControl>::Row(L"experimental:sndctrl"),
    GraphFlag<0x20>(L"experimental:elgatom2ts"),
    GraphFlag<0x400>(L"experimental:allowevrforhdpvr"),
    OptionsField<FlagText, &MainDlgOptions::sourcePropertiesNewDialog>::Row(L"experimental:srcpropnewdlg"),
    OptionsField<FlagText, &MainDlgOptions::sourceSelection>::Row(L"experimental:srcsel"),
    Row{L"experimental:tobii", &GetTobii, &SetTobii}.Takes(value_kind::Flag()),
    {L"experimental:tobiiactive", &GetTobiiActive, nullptr},
    DlgField<IntText, &Dlg::m_internalSplitter>::Row(L"experimental:corvixter"),
    PropertyRecordField<Dlg, &Dlg::m_audio, FlagText, &MainDlgAudio::multiTrack>::Row(L"experimental:multitrackrec",
                                                                                     &RebuildAudioForMultiTrack),
    Row{L"experimental:presformat", &DlgField<UIntText, &Dlg::m_presentationFormat>::Get, &SetPresentationFormat}
        .Takes(value_kind::Number()),
    AtomicField<Int64Text, &Dlg::m_options, &MainDlgOptions::mixerAdapter>::Row(L"mixeradapter"),
    {L"mixer", &GetMixerValue, &SetMixerValue},
    OptionsField<FlagText, &MainDlgOptions::viewportShowSourceProperties>::Row(L"vpshowsrcprop"),
    OptionsField<FlagText, &MainDlgOptions::viewportSelectLocked>::Row(L"vpselsrclocked"),
    OptionsField<FlagText, &MainDlgOptions::viewportAllowFileDrop>::Row(L"vpallowfilesdrop"),
    OptionsField<FlagText, &MainDlgOptions::viewportAllowCrop>::Row(L"vpallowsrccrop"),
    OptionsField<FlagText, &MainDlgOptions::viewportAllowRotate>::Row(L"vpallowsrcrotate"),
    Row{L"global:logoutput", &GetLogOutput, &SetLogOutput}.Takes(
        value_kind::File().Empty(L"the studio stops writing its log to a file")),
    {L"utils:detectassocaud:", &GetAssociatedAudio, nullptr},
    {L"utils:detectbuiltinaud:", &GetBuiltInAudio, nullptr},
    {L"utils:detectcamactiveprocess:", &GetCameraProcess, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> OptionPropertyRows() { return kOptionRows; }
