// The transition group of the control surface and its neighbours: the transition,
// edge-effect and effect configurations, the program output's switches and
// watermarks, and the options the game-source connection and Skype use.
#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/CorvixMavrenSkype.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/HResult.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

// ---- Refreshes ----

HRESULT SaveSettings(Dlg& dlg) { return dlg.SaveSettings(); }
HRESULT UpdateTransitionDisplay(Dlg& dlg)
{
    dlg.UpdateTransitionDisplay();
    return S_OK;
}
void UpdateWatermark(CCorvixMavrenView& view) { view.UpdateWatermarkWorkspace(); }
HRESULT UpdateWatermarks(Dlg& dlg)
{
    ForEachLiveView(dlg, &UpdateWatermark);
    return S_OK;
}
HRESULT UpdateVCamAndSave(Dlg& dlg)
{
    dlg.UpdateVCamState();
    return dlg.SaveSettings();
}
HRESULT UpdateMuteAndSave(Dlg& dlg)
{
    dlg.UpdateMixSourceMute();
    return dlg.SaveSettings();
}

// ---- Transitions ----

// An id the first view does not know clears the stored one: the studio then runs
// with no transition, and that is the value pages and clients are told of.
HRESULT SetTransitionId(Dlg& dlg, CString& value, const PropertyRequest&)
{
    CString id;
    SplitAtChar(id, dlg.m_options.transitionParams, value, L'|');
    return dlg.SetTransition(id);
}

// A configuration replaces its text and its record only when it parses: a text
// that is no document changes nothing. A record that binds registers its shaders
// with the render engine.
template <CString MainDlgOptions::*Text, CKREffectTransitionList Dlg::*List, bool Transition>
HRESULT SetEffectConfiguration(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CXMLSerializeContext context(1, 0);
    if (!context.Load(value, false))
        return RefuseValue(request, L"the text is not a list of effects: " + context.LoadFailure() +
                                        L"; a list is <configuration> with one element for each effect");
    dlg.m_options.*Text = context.GetDocumentXml();
    CXMLSerializeContext configuration = context.Child(L"configuration");
    if (!configuration.ExchangeObject(dlg.*List)) return S_OK;
    ComPtr<IRenderEngine> engine;
    dlg.m_videoThread.GetRenderEngine(engine.Put());
    if (engine) RegisterShaderObjects(dlg.*List, engine.Get());
    if constexpr (Transition) dlg.ReloadTransition();
    return S_OK;
}

template <CString MainDlgOptions::*Text, CKREffectTransitionList Dlg::*List, bool Transition = false>
constexpr Row Configuration(const wchar_t* name)
{
    return {name, &PropertyRecordField<Dlg, &Dlg::m_options, PlainText, Text>::Get,
            &SetEffectConfiguration<Text, List, Transition>};
}

// ---- Watermarks ----

// Every live view builds its watermark items from the list; when one cannot, every
// view gets none and the list is cleared.
HRESULT SetWatermarks(Dlg& dlg, CString& value, const PropertyRequest&)
{
    HRESULT failure = S_OK;
    std::vector<CCorvixMavrenView*> live;
    for (const ComPtr<CCorvixMavrenView>& view : dlg.m_views)
        if (view && view->m_created) live.push_back(view.Get());
    for (CCorvixMavrenView* view : live) {
        const HRESULT hr = view->m_video.SetWatermarkPictures(value);
        if (FAILED(hr)) failure = hr;
    }
    if (FAILED(failure)) {
        for (CCorvixMavrenView* view : live) view->m_video.SetWatermarkPictures(L"");
        dlg.m_options.watermarks.Empty();
        UpdateWatermarks(dlg);
        return failure;
    }
    dlg.m_options.watermarks = value;
    return S_OK;
}

HRESULT GetWatermarkParams(Dlg& dlg, CString& value, const PropertyRequest&)
{
    const auto& params = dlg.m_options.watermarkParams;
    value.Format(L"%f,%f,%f,%f", double(params[0]), double(params[1]), double(params[2]), double(params[3]));
    return S_OK;
}

// Items that are missing leave their numbers as they are.
HRESULT SetWatermarkParams(Dlg& dlg, CString& value, const PropertyRequest&)
{
    std::vector<CString> items;
    SplitToVector(items, value, L',');
    for (size_t n = 0; n < items.size() && n < 4; ++n) dlg.m_options.watermarkParams[n] = float(_wtof(items[n]));
    return S_OK;
}

// ---- Game-source options ----

HRESULT GetGsUniqueId(Dlg& dlg, CString& value, const PropertyRequest&)
{
    value = dlg.m_settings.GetGsUniqueId();
    return S_OK;
}

// The id begins the game-capture pipe names: a text that is no GUID stores nothing.
HRESULT SetGsUniqueId(Dlg& dlg, CString& value, const PropertyRequest&)
{
    CString normalized;
    RETURN_IF_FAILED(NormalizeGuidText(normalized, value));
    dlg.m_settings.SetGsUniqueId(normalized);
    return S_OK;
}

HRESULT SetGsExtraConfig(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_options.gameSourceExtraConfig = value;
    ScopedLock lock(dlg.m_timers.gameLock);
    dlg.m_timers.gameOptions = CKeyValueNode();
    return ParseKeyValueText(dlg.m_timers.gameOptions, value);
}

HRESULT GetTrackMinSize(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatSize(value, dlg.m_timers.minimumGameSize);
    return S_OK;
}

HRESULT SetTrackMinSize(Dlg& dlg, CString& value, const PropertyRequest&)
{
    CString width, height;
    RETURN_IF_FAILED(SplitPair(value, width, height));
    dlg.m_timers.minimumGameSize = {std::max(_wtoi(width), 0), std::max(_wtoi(height), 0)};
    return S_OK;
}

constexpr uint32_t kOverlayScreenshots = 4;

HRESULT GetOverlayScreenshots(Dlg& dlg, CString& value, const PropertyRequest&)
{
    property_text::FormatUInt(value, (dlg.m_options.overlaySettings & kOverlayScreenshots) ? 1 : 0);
    return S_OK;
}

HRESULT SetOverlayScreenshots(Dlg& dlg, CString& value, const PropertyRequest&)
{
    uint32_t& bits = dlg.m_options.overlaySettings;
    bits = wcstol(value, nullptr, 10) ? bits | kOverlayScreenshots : bits & ~kOverlayScreenshots;
    return S_OK;
}

// ---- Skype ----

HRESULT SetInteractSkype(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_settings.m_interactSkype = property_text::ParseFlag(value);
    CCorvixMavrenSkype::Destroy(dlg.m_skype);
    if (dlg.m_settings.m_interactSkype) dlg.m_skype = CCorvixMavrenSkype::Create(&dlg);
    return S_OK;
}

// ---- Plain values ----

template <class Kind, auto Member> using OptionsField = PropertyRecordField<Dlg, &Dlg::m_options, Kind, Member>;
template <class Kind, auto Member> using SettingsField = PropertyRecordField<Dlg, &Dlg::m_settings, Kind, Member>;
template <class Kind, auto Member> using TimersField = PropertyRecordField<Dlg, &Dlg::m_timers, Kind, Member>;

const Row kTransitionRows[] = {
    Configuration<&MainDlgOptions::transitionXml, &Dlg::m_transitions, true>(L"transition"),
    {L"transitionid", &SettingsField<PlainText, &CSettings::m_transition>::Get, &SetTransitionId,
     &UpdateTransitionDisplay},
    SettingsField<MillisecondsText, &CSettings::m_transitionTime>::Row(L"transitiontime", &UpdateTransitionDisplay),
    OptionsField<FlagText, &MainDlgOptions::transitionFavAdded>::Row(L"transitionfavadded", &UpdateTransitionDisplay),
    Configuration<&MainDlgOptions::edgeEffectXml, &Dlg::m_edgeEffects>(L"edgeeffect"),
    Configuration<&MainDlgOptions::effectsXml, &Dlg::m_effects>(L"effects"),
    SettingsField<FlagText, &CSettings::m_highlightSources>::Row(L"highlight", &SaveSettings),
    SettingsField<FlagText, &CSettings::m_enableDevOut>::Row(L"enableout", &UpdateVCamAndSave),
    OptionsField<FlagText, &MainDlgOptions::outputAudio>::Row(L"enableoutaudio", &UpdateMuteAndSave),
    OptionsField<FlagText, &MainDlgOptions::outputWatermark>::Row(L"enableoutwatermark", &UpdateWatermarks),
    {L"watermark", &OptionsField<PlainText, &MainDlgOptions::watermarks>::Get, &SetWatermarks, &UpdateWatermarks},
    {L"watermarkparams", &GetWatermarkParams, &SetWatermarkParams, &UpdateWatermarks},
    PropertyField<Dlg, FlagText, &Dlg::m_enableGameSources>::Row(L"enablegs"),
    TimersField<FlagText, &MainDlgTimers::enableSelf>::Row(L"enablegsself"),
    Row{L"gsuniqueid", &GetGsUniqueId, &SetGsUniqueId}.Takes(value_kind::Id().Empty(L"clears the id")),
    TimersField<PlainText, &MainDlgTimers::relatedParents>::Row(L"gsrelatedparents"),
    {L"gsextraconfig", &OptionsField<PlainText, &MainDlgOptions::gameSourceExtraConfig>::Get, &SetGsExtraConfig},
    Row{L"gstrackactiveminsize", &GetTrackMinSize, &SetTrackMinSize}.Takes(value_kind::List(2, L"width,height")),
    Row{L"overlayss", &GetOverlayScreenshots, &SetOverlayScreenshots}.Takes(value_kind::Flag()),
    PropertyField<Dlg, FlagText, &Dlg::m_enableHtml>::Row(L"enablehtml"),
    Row{L"interactskype", &SettingsField<FlagText, &CSettings::m_interactSkype>::Get, &SetInteractSkype, &SaveSettings}
        .Takes(value_kind::Flag()),
};

} // namespace

std::span<const MainDlgPropertyRow> TransitionPropertyRows() { return kTransitionRows; }
