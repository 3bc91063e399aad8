// The source's video and engine settings and the settings of a media file.
#include "mainwindow/CorvixMavrenDlg.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/SourcePropertyRows.h"
#include "sources/SourceSettingSeams.h"

namespace source_video_rows {

using Source = CVideoSource;
using Row = PropertyRow<Source>;
template <class Kind, auto Member> using Field = PropertyField<Source, Kind, Member>;

HRESULT GetHardwareEncoder(Source& source, CString& value, const PropertyRequest&)
{
    // A hardware encoder's dump is played back by a reader graph of its own; other
    // devices tell from their running graph whether they deliver encoded streams.
    LONG interleaved = 0;
    bool encoder = source.GetDumpReaderGraph() != nullptr;
    IGraphBuilderEngine* graph = source.GetRunningGraph();
    if (!encoder && graph && SUCCEEDED(graph->GetIntParameter(BStr(L"source\\interleaved"), &interleaved)))
        encoder = (interleaved & 5) != 0;
    property_text::FormatFlag(value, encoder);
    return S_OK;
}

HRESULT ApplyDeinterlace(Source& source)
{
    source_settings::ApplyDeinterlace(source);
    if (source.m_owner) source.m_owner->RefreshScenesOfSource(source);
    source.StoreCurrentFileEntry();
    return S_OK;
}

HRESULT ApplyMipmaps(Source& source)
{
    const LONG wanted = source.WantsMipmaps() ? 1 : 0;
    const BStr name(CString(L"params\\mipmaps"));
    for (CVideoItem* item : source.m_itemList)
        if (item->m_sceneObject) item->m_sceneObject->SetIntParameter(name, wanted);
    if (IRenderEngineObject* shown = source.GetShownObject()) shown->SetIntParameter(name, wanted);
    return S_OK;
}

HRESULT GetZoom(Source& source, CString& value, const PropertyRequest&)
{
    property_text::FormatRect(value, source.m_zoom);
    return S_OK;
}

// A short list changes nothing; the engine object takes the text as it came.
HRESULT SetZoom(Source& source, CString& value, const PropertyRequest&)
{
    if (!property_text::ParseFloats(value, source.m_zoom, 4)) return S_OK;
    if (source.m_engineObject) source.m_engineObject->SetParameter(BStr(CString(L"zoom")), BStr(value));
    return S_OK;
}

// Every item box of the source, its own and each preset's, a quarter turn about
// its centre in mixer terms.
void SwapItemRectsForRotation(Source& source)
{
    const SIZE mixer = source.GetMixerSize();
    for (CVideoItem* item : source.m_itemList) {
        TurnRectQuarter(item->m_position, mixer);
        for (const ComPtr<CVideoItemPreset>& preset : item->m_presets) TurnRectQuarter(preset->m_position, mixer);
    }
}

// A turn that exchanges width and height turns the items' boxes with it.
template <int32_t CVideoSourcePlace::*Member> struct OrientationRow {
    static HRESULT Set(Source& source, CString& value, const PropertyRequest&)
    {
        const bool quarterBefore = source.IsRotatedQuarter();
        source.*Member = property_text::ParseInt(value);
        if (source.IsRotatedQuarter() != quarterBefore) SwapItemRectsForRotation(source);
        return source.BuildOrientationObject();
    }
    static constexpr Row Make(const wchar_t* name)
    {
        return Row{name, &PropertyField<Source, IntText, Member>::Get, &Set}.Takes(value_kind::Number());
    }
};

HRESULT SetSmartCamEnable(Source& source, CString& value, const PropertyRequest&)
{
    const int32_t enable = property_text::ParseInt(value);
    if (enable == source.m_keySmartCamEnable) return S_OK;
    source.m_keySmartCamEnable = enable;
    return RefreshSource(source);
}

HRESULT GetTobiiConfig(Source& source, CString& value, const PropertyRequest&)
{
    source.FormatTobiiConfig(value);
    return S_OK;
}

HRESULT SetTobiiConfig(Source& source, CString& value, const PropertyRequest&)
{
    source.ParseTobiiConfig(value);
    source_settings::ApplyTobiiParams(source);
    return S_OK;
}

HRESULT StoreFileEntry(Source& source)
{
    source.StoreCurrentFileEntry();
    return S_OK;
}

HRESULT ApplyCuePoints(Source& source)
{
    source.ParseMediaFileList();
    source.StoreCurrentFileEntry();
    return S_OK;
}

HRESULT ApplyPlaylist(Source& source)
{
    source.RebuildFileList();
    source.LoadCurrentFileEntry();
    connection_seams::ApplyVolume(source);
    return S_OK;
}

const Row kRows[] = {
    {L"hwencoder", &GetHardwareEncoder, nullptr},
    Field<IntText, &CVideoSourcePlace::m_fDeinterlace>::Row(L"fdeinterlace", &ApplyDeinterlace),
    Field<FlagText, &CVideoSourcePlace::m_mipmaps>::Row(L"mipmaps", &ApplyMipmaps),
    Field<FlagText, &CVideoSourcePlace::m_autoResDet>::Row(L"autoresdet"),
    Field<FlagText, &CVideoSourcePlace::m_keepLoaded>::Row(L"keeploaded"),
    Field<FlagText, &CVideoSourcePlace::m_refreshOnScnLoad>::Row(L"RefreshOnScnLoad"),
    Field<FlagText, &CVideoSourcePlace::m_refreshOnSrcShow>::Row(L"RefreshOnSrcShow"),
    Row{L"zoom", &GetZoom, &SetZoom}.Takes(value_kind::List(4, L"left,top,right,bottom")),
    OrientationRow<&CVideoSourcePlace::m_orEnable>::Make(L"or_enable"),
    OrientationRow<&CVideoSourcePlace::m_orMode>::Make(L"or_mode"),
    OrientationRow<&CVideoSourcePlace::m_orAngle>::Make(L"or_angle"),
    Row{L"key_smartcamenable", &PropertyField<Source, IntText, &CVideoSourcePlace::m_keySmartCamEnable>::Get,
        &SetSmartCamEnable}
        .Takes(value_kind::Number()),
    Field<PlainText, &CVideoSourcePlace::m_keySmartCamConfig>::Row(L"key_smartcamconfig",
                                                                    &RunSetter<&source_settings::ApplyTriDefSmartCam>),
    Field<PlainText, &CVideoSourcePlace::m_keyRsSmartCamConfig>::Row(L"key_rssmartcamconfig",
                                                                      &RunSetter<&source_settings::ApplyLiveSourceExt>),
    Field<IntText, &CVideoSourcePlace::m_tobii>::Row(L"tobii", &RunSetter<&source_settings::ApplyTobiiEnable>),
    {L"tobiiconfig", &GetTobiiConfig, &SetTobiiConfig},
    // Media file
    Field<Int64Text, &CVideoSourcePlace::m_inPoint>::Row(L"InPoint", &StoreFileEntry),
    Field<Int64Text, &CVideoSourcePlace::m_outPoint>::Row(L"OutPoint", &StoreFileEntry),
    Field<PlainText, &CVideoSourcePlace::m_cuePoints>::Row(L"CuePoints", &ApplyCuePoints),
    Field<PlainText, &CVideoSourcePlace::m_filePlaylist>::Row(L"FilePlaylist", &ApplyPlaylist),
    Field<IntText, &CVideoSourcePlace::m_opWhenFinished>::Row(L"OpWhenFinished"),
    Field<FlagText, &CVideoSourcePlace::m_startOnLoad>::Row(L"StartOnLoad"),
    Field<FlagText, &CVideoSourcePlace::m_startOnSrcShow>::Row(L"StartOnSrcShow"),
    Field<FlagText, &CVideoSourcePlace::m_rememberPosition>::Row(L"RememberPosition"),
    Field<Int64Text, &CVideoSourcePlace::m_lastPosition>::Row(L"LastPosition"),
};

} // namespace source_video_rows

SourceRows SourceVideoRows() { return source_video_rows::kRows; }
