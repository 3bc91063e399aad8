#include "common/Test.h"

#include <functional>

#include "model/CompactAttributes.h"
#include "model/VideoItemPlace.h"
#include "model/VideoSourcePlace.h"

namespace {

// Parses 'text' into records whose members all hold 7 and writes the form back,
// so one expected text shows the reset values, the parsed values and the writer.
struct FormCase {
    const wchar_t* form;
    const wchar_t* text;
    const wchar_t* expected;
};

CString ParseThenFormat(const CString& form, const wchar_t* text)
{
    CVideoItemPlace item;
    CVideoSourcePlace source;
    float rect[4] = {7, 7, 7, 7};
    float x = 7, y = 7;
    int32_t rx = 7, ry = 7, rz = 7, canvas = 7;
    item.m_ccBrightness = item.m_ccContrast = item.m_ccHue = item.m_ccSaturation = item.m_ccDynamicRange = 7;
    item.m_keyChromaHue = item.m_keyChromaRang = item.m_keyChromaRangA = item.m_keyChromaBr = item.m_keyChromaSat = 7;
    item.m_keyColorRgb = item.m_keyColorRang = item.m_keyColorRangA = 7;
    item.m_keyChromaRgbPrimary = item.m_keyChromaRgbThresh = item.m_keyChromaRgbBalance = 7;
    item.m_panConfig[0] = item.m_panConfig[1] = item.m_panConfig[2] = 7;
    source.m_fDeinterlace = source.m_opWhenFinished = source.m_startOnLoad = source.m_startOnSrcShow = 7;
    source.m_rememberPosition = source.m_lastRunState = 7;
    source.m_inPoint = source.m_outPoint = source.m_lastPosition = 7;
    source.m_scrCapMethod = source.m_scrCapLayered = source.m_scrCapOptCapture1 = source.m_scrCapShowMouse = 7;
    source.m_scrCapShowClicks = source.m_scrCapTrackWindowTitle = 7;
    source.m_gameCapShowMouse = source.m_gameCapSurfSharing = source.m_gameCapEnc = source.m_gameCapAlpha = 7;
    source.m_gameCapPlSmooth = source.m_gameCapTrackActive = source.m_gameCapTrackActiveFullscreen = 7;
    source.m_gameCapHideInactive = 7;
    source.m_gameCapFrameTimeLimit = 7;
    source.m_browserSizeX = source.m_browserSizeY = source.m_browserTransparent = source.m_browserRightClick = 7;
    source.m_browserCookieFlags = source.m_browser60fps = 7;
    source.m_browserZoom = 7;
    source.m_tobiiDecay = source.m_tobiiStrength = source.m_tobiiRadius = source.m_tobiiTrail = source.m_tobiiFiltering = 7;
    source.m_tobiiColor = 7;
    source.m_tobiiFill = 7;

    CString out;
    if (form == L"rect") {
        ParseRectLTRB(rect, text);
        FormatRectLTRB(out, rect);
    } else if (form == L"point") {
        ParsePointXY(x, y, text);
        FormatPointXY(out, x, y);
    } else if (form == L"offset") {
        item.m_offsetX = item.m_offsetY = 7;
        ParseItemOffset(item, text);
        FormatItemOffset(out, item);
    } else if (form == L"rotation") {
        ParseRotation(rx, ry, rz, canvas, text);
        FormatRotation(out, rx, ry, rz, canvas);
    } else if (form == L"cc") {
        ParseColorCorrection(item, text);
        FormatColorCorrection(out, item);
    } else if (form == L"chroma") {
        ParseChromaKey(item, text);
        FormatChromaKey(out, item);
    } else if (form == L"color") {
        ParseColorKey(item, text);
        FormatColorKey(out, item);
    } else if (form == L"rgbkey") {
        ParseChromaRgbKey(item, text);
        FormatChromaRgbKey(out, item);
    } else if (form == L"pan") {
        item.ParsePanConfig(text);
        item.FormatPanConfig(out);
    } else if (form == L"media") {
        ParseMediaFileParams(source, text);
        FormatMediaFileParams(out, source);
    } else if (form == L"scrcap") {
        ParseScrCapParams(source, text);
        FormatScrCapParams(out, source);
    } else if (form == L"gamecap") {
        ParseGameCapParams(source, text);
        FormatGameCapParams(out, source);
    } else if (form == L"browser") {
        ParseBrowserParams(source, text);
        FormatBrowserParams(out, source);
    } else if (form == L"tobii") {
        source.ParseTobiiConfig(text);
        source.FormatTobiiConfig(out);
    } else {
        ADD_FAILURE() << "unknown form";
    }
    return out;
}

const FormCase kFormCases[] = {
    // Reset values and the exact writer of each form.
    {L"rect", L"", L"l:0.000000000e+00|t:0.000000000e+00|r:0.000000000e+00|b:0.000000000e+00"},
    {L"rect", L"b:1|l:0|r:1", L"l:0.000000000e+00|t:0.000000000e+00|r:1.000000000e+00|b:1.000000000e+00"},
    {L"rect", L"l:0.07", L"l:7.000000030e-02|t:0.000000000e+00|r:0.000000000e+00|b:0.000000000e+00"},
    {L"point", L"y:-2.5", L"x:0.000000000e+00|y:-2.500000000e+00"},
    {L"offset", L"x:0.5|y:1e-3", L"x:5.000000000e-01|y:1.000000047e-03"},
    {L"rotation", L"canvas:90|z:-45", L"x:0|y:0|z:-45|canvas:90"},
    {L"cc", L"", L"br:0|c:0|hue:0|sat:0|dr:0"},
    {L"cc", L"dr:3|br:-10", L"br:-10|c:0|hue:0|sat:0|dr:3"},
    {L"chroma", L"", L"hue:0|rang:25|ranga:0|br:50|sat:50"},
    {L"chroma", L"hue:-120|sat:9", L"hue:-120|rang:25|ranga:0|br:50|sat:9"},
    {L"color", L"", L"rgb:0|rang:25|ranga:0"},
    {L"color", L"rgb:16711680", L"rgb:16711680|rang:25|ranga:0"},
    {L"rgbkey", L"", L"primary:1|thresh:50|balance:0"},
    {L"rgbkey", L"balance:4|primary:2", L"primary:2|thresh:50|balance:4"},
    {L"pan", L"", L"R:1.000000000e+00&la:0.000000000e+00&fi:0.000000000e+00"},
    {L"pan", L"fi:3&la:0.25", L"R:1.000000000e+00&la:2.500000000e-01&fi:3.000000000e+00"},
    {L"pan", L"R:2|la:3", L"R:2.000000000e+00&la:0.000000000e+00&fi:0.000000000e+00"},  // "|" is no separator here
    {L"media", L"", L"fdeint:0|in:0|out:0|opfin:0|stld:1|stshw:0|rempos:1|lstpos:0|lstst:-1"},
    {L"media", L"in:9000000000|shwpos:1|lstst:1", L"fdeint:0|in:9000000000|out:0|opfin:0|stld:1|stshw:0|rempos:1|lstpos:0|lstst:1"},
    {L"scrcap", L"", L"method:3|layer:1|excl:1|showm:1|showc:1|trktitle:0"},
    {L"scrcap", L"layer:0", L"method:3|layer:0|excl:1|showm:1|showc:1|trktitle:0"},
    {L"gamecap", L"", L"showm:0|ss:0|enc:0|alpha:0|plsm:0|gfrt:7|trkact:0|trkactfs:1|hideinact:0"},  // gfrt kept
    {L"gamecap", L"gfrt:166666|ss:1", L"showm:0|ss:1|enc:0|alpha:0|plsm:0|gfrt:166666|trkact:0|trkactfs:1|hideinact:0"},
    {L"browser", L"", L"szx:0|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:1.000000000e+00"},
    {L"browser", L"z:2", L"szx:0|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:2.000000000e+00"},
    // Keys are exact and case-sensitive, values take their longest number prefix, the last piece wins.
    {L"browser", L"szx", L"szx:0|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:1.000000000e+00"},
    {L"browser", L"SZX:5| szy:5|szy :5", L"szx:0|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:1.000000000e+00"},
    {L"browser", L"szx:12abc|szy: -3x", L"szx:12|szy:-3|tnsp:1|rclk:0|cookief:0|f60:0|z:1.000000000e+00"},
    {L"browser", L"szx:1|szx:2", L"szx:2|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:1.000000000e+00"},
    {L"browser", L"szx:1|", L"szx:1|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:1.000000000e+00"},
    {L"browser", L"szx:99999999999|z:abc", L"szx:2147483647|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:0.000000000e+00"},
    {L"browser", L"unknown:1||z:1.5:9", L"szx:0|szy:0|tnsp:1|rclk:0|cookief:0|f60:0|z:1.500000000e+00"},
    {L"tobii", L"", L"decay:9.700000286e-01&str:8.999999762e-01&rad:7.000000030e-02&color:2155905152&trail:0.000000000e+00&"
                    L"filtering:0.000000000e+00&fill:0"},
    {L"tobii", L"color:-1&fill:3", L"decay:9.700000286e-01&str:8.999999762e-01&rad:7.000000030e-02&color:4294967295&"
                                   L"trail:0.000000000e+00&filtering:0.000000000e+00&fill:3"},
};

} // namespace

TEST(CompactAttributes, ParsersResetEveryMemberThenApplyThePieces)
{
    for (const FormCase& row : kFormCases)
        EXPECT_EQ(ParseThenFormat(row.form, row.text), row.expected) << row.form << " <- \"" << CString(row.text).GetString() << "\"";
}
