// The persisted settings of one source. A source has no element of its own: its
// attributes stand on the element of the item that shows it, after the item's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "model/MediaPlaylist.h"
#include "model/RecordCollections.h"
#include "platform/String.h"

class CXMLSerializeContext;
struct IKsPropertySet;
class CCorvixGameSourceXML_src;
class CKRXMLParser2;

// The "replace" (first) and "gsrenderfix" (second) attributes of a game-capture
// description's element; a missing one gives an empty text.
void ReadGameRenderFix(std::pair<CString, CString>& fix, CKRXMLParser2& description);
// Writes the fix values ("replace", then "gsrenderfix") into the document
// element; an empty value writes nothing. The first failing write is the result.
HRESULT WriteGameSourceFixAttributes(const std::pair<CString, CString>& fix, CKRXMLParser2& xml);
// A game-capture description: the record as "src" with "imagename" and the fix
// attributes that are set.
HRESULT WriteGameSourceXml(CString& xml, const CCorvixGameSourceXML_src& record, const CString& imageName,
                           const std::pair<CString, CString>& fix);

// The "type" of a source's settings.
enum VideoSourceType : uint32_t {
    kSourceMediaFile = 1,      // media file or network stream, also an animated ".gif"
    kSourceDevice = 2,         // live capture device (DirectShow moniker)
    kSourcePicture = 4,
    kSourceScreen = 5,         // screen or window region
    kSourceFlash = 6,
    kSourceGame = 7,           // game capture
    kSourceWebPage = 8,
    kSourceModel3d = 9,
    kSourcePowerPoint = 10,
    kSourceSceneById = 11,
    kSourceNestedScene = 12,
    kSourceOutputVideo = 13,   // video of a started output
    kSourceWorkspace = 14,
};

// The types whose path names a file or an address: media files, pictures, Flash,
// pages, 3D models and slide shows.
constexpr bool HasMediaPath(VideoSourceType type)
{
    return type == kSourceMediaFile || type == kSourcePicture || type == kSourceFlash || type == kSourceWebPage ||
           type == kSourceModel3d || type == kSourcePowerPoint;
}

// Unless the text is inline content ("<") or a page address ("htmlurl:"), the
// path before the first '*' and the extra text after it; else the whole text.
void SplitSourcePath(CString& path, CString& extra, const CString& text);

class CVideoSourcePlace {
public:
    CVideoSourcePlace();  // every member at its default, a new random identity
    virtual ~CVideoSourcePlace() = default;
    // Member-wise: a copy keeps the identity and has its own property map and playback data.
    CVideoSourcePlace(const CVideoSourcePlace&) = default;
    CVideoSourcePlace& operator=(const CVideoSourcePlace&) = default;

    // Loads or saves the attributes and "presproperty" children; the result is
    // that of the property map. After a load the playback data is rebuilt.
    virtual bool Serialize(CXMLSerializeContext& context);

    // "moniker", "extsrc" or empty, from the type and "item".
    const wchar_t* GetSourceKind() const;
    // The engine object id of the source's own kind and "item" (see MakeSourceObjectId).
    void MakeObjectId(CString& id) const;
    // Rebuild the cue-point list from "CuePoints" and the playlist from "FilePlaylist".
    void ParseMediaFileList();
    void RebuildFileList();

    // The game-capture instance text pages get: the record as "src" with the
    // process image ("imagename", device form) and the description's "replace"
    // and "gsrenderfix" when set. E_FAIL when the record cannot be written.
    HRESULT BuildGameSourceXml(CString& xml, const CCorvixGameSourceXML_src& record) const;

    // The eye-tracker form "decay:&str:&rad:&color:&trail:&filtering:&fill:".
    void FormatTobiiConfig(CString& text) const;
    void ParseTobiiConfig(const wchar_t* text);

    // Media file playlist ("FilePlaylist" and the current entry named by "item").
    void FormatFileList();
    // Index of the entry "item" names, and its repetition; -1 and 0 when none.
    int FindCurrentFileEntry(int32_t& repetition) const;
    // 1 when the entry's path differs from the current one, else 0 (also for an
    // index past the list, which changes nothing).
    int SelectFileEntry(size_t entry, int32_t repetition);
    // 0 nothing to play, 1 an entry with another path became current, 2 one with the same path.
    int PlayNextFileEntry();
    int PlayFirstFileEntry();
    void StoreCurrentFileEntry();

    // What a grant is given to and what full access stored: the path, for
    // types with a media path up to its first '*' (what follows is the
    // configuration the content reads).
    static CString ContentIdentityOf(uint32_t type, const CString& path);
    CString GetGrantIdentity() const { return ContentIdentityOf(m_type, m_item); }
    // Whether the content shown is what full access stored, whatever its
    // configuration: the program's own pages save their configuration themselves.
    bool ContentStoredAtFullAccess() const;
    // A caller below full access stored the path: other content than what
    // full access stored loses that mark for good, so that pointed back later,
    // with a configuration of that caller's, it is not the program's own.
    void NotePathStoredBelowFullAccess();
    // The program or a full-access caller stored the path: it is the program's own content.
    void NotePathStoredAtFullAccess();
    // The number of cue points, or -1 when no entry is current.
    int LoadCurrentFileEntry();
    bool GetCurrentEntryVolume(int32_t& percentage) const;
    // The number of cue points parsed from "CuePoints".
    int ParseCuePoints();

    // 1 when this live device source's "item" loads into the depth camera's
    // green-screen source filter, else 0 (also for other source types).
    int CanLoadInSourceFilter() const;
    // The four smart-camera values of "key_smartcamconfig" into the effect's
    // property set; E_POINTER without one, else S_OK (the writes' results ignored).
    HRESULT ApplySmartCamSettings(IKsPropertySet* properties) const;
    // The "s" value of "key_rssmartcamconfig" into the filter's extension
    // interface; E_POINTER without a filter, S_FALSE when it has no such interface.
    HRESULT ApplyLiveSourceExt(IUnknown* filter) const;

    GUID m_id = GUID_NULL;
    uint32_t m_type = 0;
    CString m_name;
    CString m_cname;
    CString m_item;
    CString m_itemAudio;
    int32_t m_volume = 100;
    int32_t m_mute = 0;
    int32_t m_keepAudio = 0;
    int32_t m_soundDev = 0;
    int32_t m_fDeinterlace = 0;
    int32_t m_mipmaps = 0;
    int32_t m_autoResDet = 1;
    int32_t m_keepLoaded = 0;
    int32_t m_refreshOnScnLoad = 0;
    int32_t m_refreshOnSrcShow = 0;
    float m_zoom[4] = {0, 0, 1, 1};  // left, top, right, bottom
    int32_t m_orEnable = 0;
    int32_t m_orMode = 0;
    int32_t m_orAngle = 0;
    int32_t m_ccPin = 0;
    int32_t m_keyPin = 0;
    int32_t m_edgeEffectPin = 0;
    int32_t m_effectsPin = 0;
    int32_t m_keySmartCamEnable = 0;
    CString m_keySmartCamConfig;
    CString m_keyRsSmartCamConfig;
    int32_t m_tobii = 0;
    float m_tobiiDecay = 0.97f;
    float m_tobiiStrength = 0.9f;
    float m_tobiiRadius = 0.07f;
    float m_tobiiTrail = 0;
    float m_tobiiFiltering = 0;
    int32_t m_tobiiFill = 0;
    uint32_t m_tobiiColor = 0x80808080u;
    int64_t m_streamDelay = 0;
    int64_t m_audioDelay = 0;
    int32_t m_audioGainEnable = 0;
    int32_t m_audioGain = 5;
    int32_t m_audioGainLatency = 1000;
    int32_t m_liveClockSync = 0;
    int32_t m_liveDetectSignal = 1;
    int32_t m_liveSrcMode = 0;
    // Media file
    int64_t m_inPoint = 0;
    int64_t m_outPoint = 0;
    CString m_cuePoints;
    CString m_filePlaylist;
    int32_t m_opWhenFinished = 0;
    int32_t m_startOnLoad = 1;
    int32_t m_startOnSrcShow = 0;
    int32_t m_rememberPosition = 1;
    int64_t m_lastPosition = 0;
    int32_t m_lastRunState = -1;
    // Screen capture
    int32_t m_scrCapMethod = 3;
    int32_t m_scrCapLayered = 1;
    int32_t m_scrCapOptCapture1 = 1;
    int32_t m_scrCapShowMouse = 1;
    int32_t m_scrCapShowClicks = 1;
    int32_t m_scrCapTrackWindowTitle = 0;
    // Game capture
    int32_t m_gameCapShowMouse = 0;
    int32_t m_gameCapSurfSharing = 0;
    int32_t m_gameCapEnc = 0;
    int32_t m_gameCapAlpha = 0;
    int32_t m_gameCapPlSmooth = 0;
    int64_t m_gameCapFrameTimeLimit = 0;
    int32_t m_gameCapTrackActive = 0;
    int32_t m_gameCapTrackActiveFullscreen = 1;
    int32_t m_gameCapHideInactive = 0;
    uint32_t m_gameCapFormat = 0;
    // Web page
    int32_t m_browserType = 0;  // not persisted
    CString m_browserJs;
    int32_t m_browserSizeX = 0;
    int32_t m_browserSizeY = 0;
    int32_t m_browserTransparent = 1;
    int32_t m_browserRightClick = 0;
    CString m_browserCookiePath;
    int32_t m_browserCookieFlags = 0;
    int32_t m_browser60fps = 0;
    float m_browserZoom = 1.0f;

    int32_t m_swfWrapper = 1;
    CString m_dllGrant;  // stored and copied only
    // The path as the program or a full-access caller last stored it: content a
    // caller below that level wrote is not the program's own. Written as the
    // mark "ForeignItem" where the content differs, beside the grant.
    CString m_fullAccessPath;
    // The type it was stored with: the mark compares content as that type splits its path.
    uint32_t m_fullAccessType = 0;
    // The same for the script that runs in the page ("ForeignBrowserJs"): a
    // script stored below full access never runs with the page's rights.
    CString m_fullAccessScript;
    CString m_custom;
    CStringMap m_presProperties;
    // Run-time playback data, rebuilt after every load and never written.
    std::vector<MediaCuePoint> m_cueList;
    std::vector<FilePlaylistEntry> m_fileList;
    // Frames the engine object reported ("stats\frames"), read by the statistics query.
    int64_t m_statsFramesRendered = 0;

private:
    void ExchangeMediaFileGroup(CXMLSerializeContext& context, bool separate, bool compact);
    void ExchangeScreenCaptureGroup(CXMLSerializeContext& context, bool separate, bool compact);
    void ExchangeGameCaptureGroup(CXMLSerializeContext& context, bool separate, bool compact);
    void ExchangeBrowserGroup(CXMLSerializeContext& context, bool separate, bool compact);
};

// "obj-<kind>-<path>": the path lower-cased and a DeckLink moniker cut, so that two
// sources on one device share one engine object.
void MakeSourceObjectId(CString& id, const wchar_t* kind, const CString& path);

// The compact forms of the capture and playback groups.
void FormatMediaFileParams(CString& text, const CVideoSourcePlace& source);
void ParseMediaFileParams(CVideoSourcePlace& source, const wchar_t* text);
void FormatScrCapParams(CString& text, const CVideoSourcePlace& source);
void ParseScrCapParams(CVideoSourcePlace& source, const wchar_t* text);
void FormatGameCapParams(CString& text, const CVideoSourcePlace& source);
void ParseGameCapParams(CVideoSourcePlace& source, const wchar_t* text);  // leaves the frame-time limit without "gfrt"
void FormatBrowserParams(CString& text, const CVideoSourcePlace& source);
void ParseBrowserParams(CVideoSourcePlace& source, const wchar_t* text);
