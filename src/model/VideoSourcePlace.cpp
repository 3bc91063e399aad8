#include "model/VideoSourcePlace.h"

#include "core/StringHelpers.h"
#include "core/XMLSerializeContext.h"
#include "model/CompactAttributes.h"
#include "model/KnownCaptureDevices.h"
#include "model/SourceGrantXml.h"

namespace {

CompactForm<7> TobiiForm(CVideoSourcePlace& source)
{
    return {{{L"decay", &source.m_tobiiDecay, 0.97},
             {L"str", &source.m_tobiiStrength, 0.9},
             {L"rad", &source.m_tobiiRadius, 0.07},
             {L"color", &source.m_tobiiColor, 2155905152.0},
             {L"trail", &source.m_tobiiTrail, 0},
             {L"filtering", &source.m_tobiiFiltering, 0},
             {L"fill", &source.m_tobiiFill, 0}}};
}

} // namespace

CVideoSourcePlace::CVideoSourcePlace()
{
    CoCreateGuid(&m_id);
}

void SplitSourcePath(CString& path, CString& extra, const CString& text)
{
    const int star = text.Find(L'*');
    if (star >= 0 && !StringStartsWith(text, L"<") && !StringStartsWith(text, L"htmlurl:")) {
        path = text.Left(star);
        extra = text.Mid(star + 1);
        return;
    }
    path = text;
    extra.Empty();
}

CString CVideoSourcePlace::ContentIdentityOf(uint32_t type, const CString& path)
{
    CString identity = path, extra;
    if (HasMediaPath(VideoSourceType(type))) SplitSourcePath(identity, extra, path);
    return identity;
}

bool CVideoSourcePlace::ContentStoredAtFullAccess() const
{
    // An empty mark stands for none: only an empty path matches it.
    if (m_fullAccessPath.IsEmpty()) return m_item.IsEmpty();
    return ContentIdentityOf(m_type, m_fullAccessPath) == GetGrantIdentity();
}

void CVideoSourcePlace::NotePathStoredBelowFullAccess()
{
    // A type that splits the path otherwise ends the mark too: through a type
    // whose path is one whole name, the configuration of a page would change
    // as new content and come back as the program's own with the type.
    const bool sameSplit = HasMediaPath(VideoSourceType(m_type)) == HasMediaPath(VideoSourceType(m_fullAccessType));
    if (!sameSplit || !ContentStoredAtFullAccess()) m_fullAccessPath.Empty();
}

void CVideoSourcePlace::NotePathStoredAtFullAccess()
{
    m_fullAccessPath = m_item;
    m_fullAccessType = m_type;
}

void CVideoSourcePlace::FormatTobiiConfig(CString& text) const
{
    text = FormatCompactForm(L'&', TobiiForm, *this);
}

void CVideoSourcePlace::ParseTobiiConfig(const wchar_t* text) { ParseCompactFields(text, L'&', TobiiForm(*this)); }

const wchar_t* CVideoSourcePlace::GetSourceKind() const { return ClassifySourcePath(m_type, m_item); }

void CVideoSourcePlace::MakeObjectId(CString& id) const { MakeSourceObjectId(id, GetSourceKind(), m_item); }

void MakeSourceObjectId(CString& id, const wchar_t* kind, const CString& path)
{
    CString lower(path);
    NormalizeDeckLinkMoniker(lower);
    lower.MakeLower();
    id.Format(L"obj-%s-%s", kind, lower.GetString());
}

void CVideoSourcePlace::ParseMediaFileList() { ParseCuePointList(m_cueList, m_cuePoints); }

void CVideoSourcePlace::RebuildFileList()
{
    m_fileList.clear();
    std::vector<CString> pieces;
    SplitToVector(pieces, m_filePlaylist, L'|');
    for (const CString& piece : pieces) {
        FilePlaylistEntry entry;
        if (ParseFilePlaylistEntry(entry, piece)) m_fileList.push_back(std::move(entry));
    }
}

bool CVideoSourcePlace::Serialize(CXMLSerializeContext& context)
{
    const bool loading = context.IsLoading();
    // Format 0 writes the groups' separate attributes, any other format the compact ones.
    const bool separate = loading || context.GetFormat() == 0;
    const bool compact = loading || context.GetFormat() != 0;
    auto field = [&](const wchar_t* name, auto& value, auto defaultValue) { context.ExchangeField(name, value, defaultValue); };

    // A load without "srcid" keeps the identity made at construction.
    context.Child(L"srcid", CXMLSerializeContext::kAttribute).ExchangeGuid(m_id);
    field(L"type", m_type, 0u);
    field(L"name", m_name, L"");
    field(L"cname", m_cname, L"");
    field(L"item", m_item, L"");
    field(L"itemaudio", m_itemAudio, L"");
    field(L"volume", m_volume, 100);
    field(L"mute", m_mute, 0);
    field(L"keepaudio", m_keepAudio, 0);
    field(L"sounddev", m_soundDev, 0);
    field(L"mipmaps", m_mipmaps, 0);
    field(L"autoresdet", m_autoResDet, 1);
    field(L"keeploaded", m_keepLoaded, 0);
    field(L"RefreshOnScnLoad", m_refreshOnScnLoad, 0);
    field(L"RefreshOnSrcShow", m_refreshOnSrcShow, 0);
    ExchangeCompactOnly(context, L"zoom", true, L"l:0.000000000e+00|t:0.000000000e+00|r:1.000000000e+00|b:1.000000000e+00",
                        [&](CString& text) { FormatRectLTRB(text, m_zoom); },
                        [&](const wchar_t* text) { ParseRectLTRB(m_zoom, text); });
    field(L"or_enable", m_orEnable, 0);
    field(L"or_mode", m_orMode, 0);
    field(L"or_angle", m_orAngle, 0);
    field(L"cc_pin", m_ccPin, 0);
    field(L"key_pin", m_keyPin, 0);
    field(L"edgeeffect_pin", m_edgeEffectPin, 0);
    field(L"effects_pin", m_effectsPin, 0);
    field(L"key_smartcamenable", m_keySmartCamEnable, 0);
    field(L"key_smartcamconfig", m_keySmartCamConfig, L"");
    field(L"key_rssmartcamconfig", m_keyRsSmartCamConfig, L"");
    field(L"tobii", m_tobii, 0);
    ExchangeCompactOnly(context, L"tobiiconfig", true, L"", [&](CString& text) { FormatTobiiConfig(text); },
                        [&](const wchar_t* text) { ParseTobiiConfig(text); });
    field(L"StreamDelay", m_streamDelay, int64_t(0));
    field(L"AudioDelay", m_audioDelay, int64_t(0));
    field(L"AudioGainEnable", m_audioGainEnable, 0);
    field(L"AudioGain", m_audioGain, 5);
    field(L"AudioGainLatency", m_audioGainLatency, 1000);
    field(L"LiveClockSync", m_liveClockSync, 0);
    field(L"LiveDetectSignal", m_liveDetectSignal, 1);
    if (loading || m_liveSrcMode != 0) field(L"LiveSrcMode", m_liveSrcMode, 0);

    ExchangeMediaFileGroup(context, separate, compact);
    ExchangeScreenCaptureGroup(context, separate, compact);
    ExchangeGameCaptureGroup(context, separate, compact);
    ExchangeBrowserGroup(context, separate, compact);

    field(L"SwfWrapper", m_swfWrapper, 1);
    // The grant travels only between the program and callers at the grant level.
    const bool grantLeftOut = loading ? CCallerSourceXml::LeavesOutGrants() : context.HasOption(kNoDllGrantOption);
    if (!grantLeftOut) field(L"DllGrant", m_dllGrant, L"");
    // So is the mark of a path a caller below full access stored: the next
    // start reads the presentation at full access, and such content must not
    // come back as the program's own. Without the mark, full access stored it.
    // A caller below full access may see the mark (it only takes rights away),
    // but never sets it.
    int32_t foreignItem = !loading && !ContentStoredAtFullAccess() ? 1 : 0;
    if (loading ? !grantLeftOut : foreignItem != 0) field(L"ForeignItem", foreignItem, 0);
    // The same for the script that runs in the page.
    int32_t foreignScript = !loading && m_fullAccessScript != m_browserJs ? 1 : 0;
    if (loading ? !grantLeftOut : foreignScript != 0) field(L"ForeignBrowserJs", foreignScript, 0);
    field(L"custom", m_custom, L"");
    const bool result = ExchangeStringMap(m_presProperties, context, L"presproperty");
    if (context.HasOption(L"stats")) field(L"StatsFramesRendered", m_statsFramesRendered, int64_t(0));

    if (loading) {
        ParseMediaFileList();
        RebuildFileList();
        NotePathStoredAtFullAccess();
        if (grantLeftOut || foreignItem) m_fullAccessPath.Empty();
        // Nor does such a caller bring a script in: it would run with the rights
        // of the page it names.
        if (grantLeftOut) m_browserJs.Empty();
        m_fullAccessScript = foreignScript ? CString() : m_browserJs;
    }
    return result;
}
