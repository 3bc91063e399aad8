// The source's sound settings, its stream delay and pause, and the settings of a
// live device's stream.
#include <algorithm>

#include "interfaces/GraphNodes.h"
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "sources/ConnectionSeams.h"
#include "sources/SourcePropertyRows.h"
#include "sources/SourceSettingSeams.h"

namespace source_audio_rows {

using Source = CVideoSource;
using Row = PropertyRow<Source>;
template <class Kind, auto Member> using Field = PropertyField<Source, Kind, Member>;

bool HasNode(IGraphBuilderEngine& graph, const wchar_t* name)
{
    ComPtr<IUnknown> node;
    return SUCCEEDED(graph.GetNode(BStr(name), node.Put())) && node;
}

HRESULT ApplyVolume(Source& source)
{
    connection_seams::ApplyVolume(source);
    return S_OK;
}

HRESULT GetAudioAvailable(Source& source, CString& value, const PropertyRequest&)
{
    bool available = false;
    if (source.m_type == kSourceFlash || source.m_type == kSourceWebPage) {
        available = true;
    } else if (source.m_type != kSourceGame) {
        if (IGraphBuilderEngine* graph = source.GetRunningGraph()) {
            // One graph class knows for itself; the others have sound when they render it.
            ComPtr<IPersist> persist;
            CLSID graphClass{};
            const bool answersItself =
                SUCCEEDED(graph->QueryInterface(IID_IPersist, reinterpret_cast<void**>(persist.Put()))) &&
                SUCCEEDED(persist->GetClassID(&graphClass)) && IsEqualCLSID(graphClass, CLSID_GraphBuilderEngineFallback2);
            LONG answer = 0;
            available = answersItself ? SUCCEEDED(graph->GetAudioAvailable(&answer)) && answer != 0
                                      : HasNode(*graph, L"Render:AudioRenderer");
        }
    }
    property_text::FormatFlag(value, available);
    return S_OK;
}

HRESULT ApplySoundDevice(Source& source)
{
    if (source.m_owner && source.m_owner->m_soundUpdate) {
        source_settings::ApplyAudioRenderTarget(source);
        return S_OK;
    }
    return RefreshSource(source);
}

// 64-bit settings that cannot go below 0, and the gain that stays within 0..128.
template <auto Member, int64_t Most> struct ClampedRow {
    static HRESULT Get(Source& source, CString& value, const PropertyRequest&)
    {
        property_text::FormatInt64(value, int64_t(source.*Member));
        return S_OK;
    }
    static HRESULT Set(Source& source, CString& value, const PropertyRequest&)
    {
        using Stored = std::remove_reference_t<decltype(source.*Member)>;
        source.*Member = Stored(std::clamp<int64_t>(property_text::ParseInt64(value), 0, Most));
        return S_OK;
    }
    static constexpr Row Make(const wchar_t* name, HRESULT (*refresh)(Source&))
    {
        return Row{name, &Get, &Set, refresh}.Takes(value_kind::Number());
    }
};
constexpr int64_t kUnbounded = INT64_MAX;
constexpr int64_t kMostGain = 128;

// The stream-correction node pauses and resumes the stream it corrects (stream 1).
constexpr LONG kCorrectedStream = 1;
HRESULT FindStreamCorrection(Source& source, ComPtr<IKRStreamCorrection>& control)
{
    IGraphBuilderEngine* graph = source.GetRunningGraph();
    if (!graph) return E_NOTIMPL;
    ComPtr<IUnknown> node;
    if (FAILED(graph->GetNode(BStr(L"Effect:KRStreamCorr"), node.Put())) || !node) return E_NOTIMPL;
    return node->QueryInterface(__uuidof(IKRStreamCorrection), reinterpret_cast<void**>(control.Put()));
}

HRESULT GetStreamPause(Source& source, CString& value, const PropertyRequest&)
{
    ComPtr<IKRStreamCorrection> control;
    RETURN_IF_FAILED(FindStreamCorrection(source, control));
    property_text::FormatFlag(value, control->IsStreamPaused(kCorrectedStream) == S_OK);
    return S_OK;
}

HRESULT SetStreamPause(Source& source, CString& value, const PropertyRequest&)
{
    ComPtr<IKRStreamCorrection> control;
    RETURN_IF_FAILED(FindStreamCorrection(source, control));
    return property_text::ParseInt(value) != 0 ? control->PauseStream(kCorrectedStream)
                                              : control->ResumeStream(kCorrectedStream);
}

HRESULT GetStreamActive(Source& source, CString& value, const PropertyRequest&)
{
    BStr state;
    if (IGraphBuilderEngine* graph = source.GetRunningGraph()) graph->GetParameter(BStr(L"state\\state"), state.Put());
    const CString text(state.Get() ? state.Get() : L"stopped");
    property_text::FormatFlag(value, text == L"running" || text == L"paused");
    return S_OK;
}

HRESULT SetStreamActive(Source& source, CString& value, const PropertyRequest&)
{
    const BStr path(CString(L"state\\state"));
    const BStr state(CString(property_text::ParseInt(value) != 0 ? L"running" : L"stopped"));
    // A hardware dump's reader runs and stops with the graph that records it.
    for (IGraphBuilderEngine* graph : {source.GetRunningGraph(), source.GetDumpReaderGraph()})
        if (graph) graph->SetParameter(path, state);
    return S_OK;
}

const Row kRows[] = {
    Field<PlainText, &CVideoSourcePlace::m_itemAudio>::Row(L"itemaudio", &RefreshSource),
    {L"audioavail", &GetAudioAvailable, nullptr},
    Field<IntText, &CVideoSourcePlace::m_volume>::Row(L"volume", &ApplyVolume),
    Field<FlagText, &CVideoSourcePlace::m_mute>::Row(L"mute", &ApplyVolume),
    Field<FlagText, &CVideoSourcePlace::m_keepAudio>::Row(L"keepaudio", &ApplyVolume),
    Field<IntText, &CVideoSourcePlace::m_soundDev>::Row(L"sounddev", &ApplySoundDevice),
    ClampedRow<&CVideoSourcePlace::m_audioDelay, kUnbounded>::Make(L"AudioDelay", &RunSetter<&source_settings::ApplyAudioDelay>),
    Field<FlagText, &CVideoSourcePlace::m_audioGainEnable>::Row(L"AudioGainEnable", &RunSetter<&source_settings::ApplyAudioGain>),
    ClampedRow<&CVideoSourcePlace::m_audioGain, kMostGain>::Make(L"AudioGain", &RunSetter<&source_settings::ApplyAudioGain>),
    ClampedRow<&CVideoSourcePlace::m_audioGainLatency, INT32_MAX>::Make(L"AudioGainLatency",
                                                                          &RunSetter<&source_settings::ApplyAudioGain>),
    ClampedRow<&CVideoSourcePlace::m_streamDelay, kUnbounded>::Make(L"StreamDelay",
                                                                      &RunSetter<&source_settings::ApplyStreamDelay>),
    Row{L"StreamPause", &GetStreamPause, &SetStreamPause}.Takes(value_kind::Flag()),
    Row{L"StreamActive", &GetStreamActive, &SetStreamActive}.Takes(value_kind::Flag()),
    Field<IntText, &CVideoSourcePlace::m_liveClockSync>::Row(L"LiveClockSync", &RefreshSource),
    Field<FlagText, &CVideoSourcePlace::m_liveDetectSignal>::Row(L"LiveDetectSignal"),
    Field<IntText, &CVideoSourcePlace::m_liveSrcMode>::Row(L"LiveSrcMode", &RefreshSource),
};

} // namespace source_audio_rows

SourceRows SourceAudioRows() { return source_audio_rows::kRows; }
