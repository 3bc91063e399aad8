// The capture and playback groups of the source record: media file, screen
// capture, game capture and web page, each as separate attributes and as one
// compact attribute.
#include "core/XMLSerializeContext.h"
#include "model/CompactAttributes.h"
#include "model/VideoSourcePlace.h"

namespace {

CompactForm<9> MediaFileForm(CVideoSourcePlace& s)
{
    return {{{L"fdeint", &s.m_fDeinterlace, 0},
             {L"in", &s.m_inPoint, 0},
             {L"out", &s.m_outPoint, 0},
             {L"opfin", &s.m_opWhenFinished, 0},
             {L"stld", &s.m_startOnLoad, 1},
             {L"stshw", &s.m_startOnSrcShow, 0},
             {L"rempos", &s.m_rememberPosition, 1},
             {L"lstpos", &s.m_lastPosition, 0},
             {L"lstst", &s.m_lastRunState, -1}}};
}

CompactForm<6> ScrCapForm(CVideoSourcePlace& s)
{
    return {{{L"method", &s.m_scrCapMethod, 3},
             {L"layer", &s.m_scrCapLayered, 1},
             {L"excl", &s.m_scrCapOptCapture1, 1},
             {L"showm", &s.m_scrCapShowMouse, 1},
             {L"showc", &s.m_scrCapShowClicks, 1},
             {L"trktitle", &s.m_scrCapTrackWindowTitle, 0}}};
}

CompactForm<9> GameCapForm(CVideoSourcePlace& s)
{
    return {{{L"showm", &s.m_gameCapShowMouse, 0},
             {L"ss", &s.m_gameCapSurfSharing, 0},
             {L"enc", &s.m_gameCapEnc, 0},
             {L"alpha", &s.m_gameCapAlpha, 0},
             {L"plsm", &s.m_gameCapPlSmooth, 0},
             {L"gfrt", &s.m_gameCapFrameTimeLimit, 0, false},  // the one key a parse does not reset
             {L"trkact", &s.m_gameCapTrackActive, 0},
             {L"trkactfs", &s.m_gameCapTrackActiveFullscreen, 1},
             {L"hideinact", &s.m_gameCapHideInactive, 0}}};
}

CompactForm<7> BrowserForm(CVideoSourcePlace& s)
{
    return {{{L"szx", &s.m_browserSizeX, 0},
             {L"szy", &s.m_browserSizeY, 0},
             {L"tnsp", &s.m_browserTransparent, 1},
             {L"rclk", &s.m_browserRightClick, 0},
             {L"cookief", &s.m_browserCookieFlags, 0},
             {L"f60", &s.m_browser60fps, 0},
             {L"z", &s.m_browserZoom, 1.0}}};
}

using GroupWriter = void (*)(CString& text, const CVideoSourcePlace& source);
using GroupParser = void (*)(CVideoSourcePlace& source, const wchar_t* text);

// The group's compact attribute, through the form's own writer and parser.
void ExchangeGroup(CXMLSerializeContext& context, const wchar_t* name, bool compact, CVideoSourcePlace& source,
                   GroupWriter write, GroupParser parse)
{
    ExchangeCompactGroup(context, name, compact, [&](CString& text) { write(text, source); },
                         [&](const wchar_t* text) { parse(source, text); });
}

} // namespace

void FormatMediaFileParams(CString& text, const CVideoSourcePlace& s) { text = FormatCompactForm(L'|', MediaFileForm, s); }
void ParseMediaFileParams(CVideoSourcePlace& s, const wchar_t* text) { ParseCompactFields(text, L'|', MediaFileForm(s)); }
void FormatScrCapParams(CString& text, const CVideoSourcePlace& s) { text = FormatCompactForm(L'|', ScrCapForm, s); }
void ParseScrCapParams(CVideoSourcePlace& s, const wchar_t* text) { ParseCompactFields(text, L'|', ScrCapForm(s)); }
void FormatGameCapParams(CString& text, const CVideoSourcePlace& s) { text = FormatCompactForm(L'|', GameCapForm, s); }
void ParseGameCapParams(CVideoSourcePlace& s, const wchar_t* text) { ParseCompactFields(text, L'|', GameCapForm(s)); }
void FormatBrowserParams(CString& text, const CVideoSourcePlace& s) { text = FormatCompactForm(L'|', BrowserForm, s); }
void ParseBrowserParams(CVideoSourcePlace& s, const wchar_t* text) { ParseCompactFields(text, L'|', BrowserForm(s)); }

void CVideoSourcePlace::ExchangeMediaFileGroup(CXMLSerializeContext& context, bool separate, bool compact)
{
    context.ExchangeField(L"CuePoints", m_cuePoints, L"");
    context.ExchangeField(L"FilePlaylist", m_filePlaylist, L"");
    if (separate) {
        context.ExchangeField(L"fdeinterlace", m_fDeinterlace, 0);
        context.ExchangeField(L"InPoint", m_inPoint, int64_t(0));
        context.ExchangeField(L"OutPoint", m_outPoint, int64_t(0));
        context.ExchangeField(L"OpWhenFinished", m_opWhenFinished, 0);
        context.ExchangeField(L"StartOnLoad", m_startOnLoad, 1);
        context.ExchangeField(L"StartOnSrcShow", m_startOnSrcShow, 0);
        context.ExchangeField(L"RememberPosition", m_rememberPosition, 1);
        context.ExchangeField(L"LastPosition", m_lastPosition, int64_t(0));
        context.ExchangeField(L"LastRunState", m_lastRunState, -1);
    }
    ExchangeGroup(context, L"File", compact, *this, &FormatMediaFileParams, &ParseMediaFileParams);
}

void CVideoSourcePlace::ExchangeScreenCaptureGroup(CXMLSerializeContext& context, bool separate, bool compact)
{
    if (separate) {
        context.ExchangeField(L"ScrCapMethod", m_scrCapMethod, 3);
        context.ExchangeField(L"ScrCapLayered", m_scrCapLayered, 1);
        context.ExchangeField(L"ScrCapOptCapture1", m_scrCapOptCapture1, 1);
        context.ExchangeField(L"ScrCapShowMouse", m_scrCapShowMouse, 1);
        context.ExchangeField(L"ScrCapShowClicks", m_scrCapShowClicks, 1);
        context.ExchangeField(L"ScrCapTrackWindowTitle", m_scrCapTrackWindowTitle, 0);
    }
    ExchangeGroup(context, L"ScrCap", compact, *this, &FormatScrCapParams, &ParseScrCapParams);
}

void CVideoSourcePlace::ExchangeGameCaptureGroup(CXMLSerializeContext& context, bool separate, bool compact)
{
    if (separate) {
        context.ExchangeField(L"GameCapShowMouse", m_gameCapShowMouse, 0);
        context.ExchangeField(L"GameCapSurfSharing", m_gameCapSurfSharing, 0);
        context.ExchangeField(L"GameCapEnc", m_gameCapEnc, 0);
        context.ExchangeField(L"GameCapAlpha", m_gameCapAlpha, 0);
        context.ExchangeField(L"GameCapPlSmooth", m_gameCapPlSmooth, 0);
        context.ExchangeField(L"GameCapFrameTimeLimit", m_gameCapFrameTimeLimit, int64_t(0));
        context.ExchangeField(L"GameCapTrackActive", m_gameCapTrackActive, 0);
        context.ExchangeField(L"GameCapTrackActiveFullscreen", m_gameCapTrackActiveFullscreen, 1);
        context.ExchangeField(L"GameCapHideInactive", m_gameCapHideInactive, 0);
    }
    ExchangeGroup(context, L"GameCap", compact, *this, &FormatGameCapParams, &ParseGameCapParams);
    if (context.IsLoading() || m_gameCapFormat != 0) context.ExchangeField(L"GameCapFormat", m_gameCapFormat, 0u);
}

void CVideoSourcePlace::ExchangeBrowserGroup(CXMLSerializeContext& context, bool separate, bool compact)
{
    context.ExchangeField(L"BrowserJs", m_browserJs, L"");
    context.ExchangeField(L"BrowserCookiePath", m_browserCookiePath, L"");
    if (separate) {
        context.ExchangeField(L"BrowserSizeX", m_browserSizeX, 0);
        context.ExchangeField(L"BrowserSizeY", m_browserSizeY, 0);
        context.ExchangeField(L"BrowserTransparent", m_browserTransparent, 1);
        context.ExchangeField(L"BrowserRightClick", m_browserRightClick, 0);
        context.ExchangeField(L"BrowserCookieFlags", m_browserCookieFlags, 0);
        context.ExchangeField(L"Browser60fps", m_browser60fps, 0);
        context.ExchangeField(L"BrowserZoom", m_browserZoom, 1.0f);
    }
    ExchangeGroup(context, L"Browser", compact, *this, &FormatBrowserParams, &ParseBrowserParams);
}
