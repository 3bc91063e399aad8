// The settings of web pages and Flash movies, screen capture and game capture.
#include "mainwindow/CorvixMavrenDlg.h"
#include "model/SourceGrantXml.h"
#include "platform/BStr.h"
#include "scenes/VideoItem.h"
#include "sources/ConnectionSeams.h"
#include "sources/PageCaller.h"
#include "sources/SourcePropertyRows.h"
#include "sources/SourceSettingSeams.h"

namespace source_capture_rows {

using Source = CVideoSource;
using Row = PropertyRow<Source>;
template <class Kind, auto Member> using Field = PropertyField<Source, Kind, Member>;

// A get or a set calls a function of the content: a page calls none in a page
// with rights it lacks.
HRESULT GetContentConfiguration(Source& source, CString& value, const PropertyRequest&)
{
    if (!CPageCallerScope::MayCallInto(source)) return E_ACCESSDENIED;
    return source_settings::CallContentGetSet(source, value, true, nullptr);
}
HRESULT SetContentConfiguration(Source& source, CString& value, const PropertyRequest&)
{
    if (!CPageCallerScope::MayCallInto(source)) return E_ACCESSDENIED;
    return source_settings::CallContentGetSet(source, value, false, nullptr);
}

// The script runs with the rights of the source's page: below full access only
// its own page or a granted page may set it, and at later loads it runs only
// in a page without rights.
HRESULT SetPageScript(Source& source, CString& value, const PropertyRequest& request)
{
    if (!CPageCallerScope::MaySetScriptOf(source, request.level)) return E_ACCESSDENIED;
    source.m_browserJs = value;
    if (request.level >= kDllGrantLevel) source.m_fullAccessScript = value;
    source_settings::ExecuteScript(source, source.m_browserJs);  // its outcome is the page's
    return S_OK;
}

HRESULT GetBrowserSize(Source& source, CString& value, const PropertyRequest&)
{
    property_text::FormatSize(value, SIZE{source.m_browserSizeX, source.m_browserSizeY});
    return S_OK;
}

HRESULT SetBrowserSize(Source& source, CString& value, const PropertyRequest&)
{
    float size[2];
    if (!property_text::ParseFloats(value, size, 2)) return E_INVALIDARG;
    const int comma = value.Find(L',');
    source.m_browserSizeX = property_text::ParseInt(value.Left(comma));
    source.m_browserSizeY = property_text::ParseInt(value.Mid(comma + 1));
    source_settings::PushContentSize(source);
    for (CVideoItem* item : std::vector<CVideoItem*>(source.m_itemList)) item->UpdateTransform();
    if (source.m_owner) source.m_owner->RefreshScenesOfSource(source);
    return S_OK;
}

HRESULT SetBrowser60fps(Source& source, CString& value, const PropertyRequest&)
{
    const int32_t fast = property_text::ParseFlag(value);
    if (fast == source.m_browser60fps) return S_OK;
    source.m_browser60fps = fast;
    return RefreshSource(source);
}

HRESULT GetBrowserZoom(Source& source, CString& value, const PropertyRequest&)
{
    value.Format(L"%f", double(source.m_browserZoom));
    return S_OK;
}

HRESULT SetBrowserZoom(Source& source, CString& value, const PropertyRequest&)
{
    source.m_browserZoom = property_text::ParseFloat(value);
    if (source.m_pageBrowser) source.m_pageBrowser->SetScaleFactor(source.m_browserZoom);
    return S_OK;
}

HRESULT GetConfigurationPage(Source& source, CString& value, const PropertyRequest&)
{
    return source_settings::GetConfigurationPage(source, value);
}

HRESULT SetScreenCaptureMethod(Source& source, CString& value, const PropertyRequest&)
{
    source.m_scrCapMethod = property_text::ParseInt(value);
    if (source.m_screenMode != -1 && source.m_screenMode != source.m_scrCapMethod)
        source_settings::ApplyScreenCaptureParams(source, true);
    return S_OK;
}

HRESULT GetScreenMethodInUse(Source& source, CString& value, const PropertyRequest&)
{
    property_text::FormatInt(value, source.m_screenMode);
    return S_OK;
}

HRESULT ApplyScreenCapture(Source& source)
{
    source_settings::ApplyScreenCaptureParams(source, false);
    return S_OK;
}

// Capture option 1 restarts the capture methods that depend on it.
HRESULT ApplyScreenCaptureOption(Source& source)
{
    const int32_t method = source.m_scrCapMethod;
    const bool restart = source.m_type == kSourceScreen &&
                         (method == 3 || method == 4 || method == 6 || method == 7 || method == 8);
    source_settings::ApplyScreenCaptureParams(source, restart);
    return S_OK;
}

HRESULT GetSurfaceSharingInUse(Source& source, CString& value, const PropertyRequest&)
{
    LONG sharing = -2;
    if (!source.m_engineObject ||
        FAILED(source.m_engineObject->GetIntParameter(BStr(CString(L"params\\surfacesharingcurrent")), &sharing)))
        sharing = -2;
    property_text::FormatInt(value, sharing);
    return S_OK;
}

HRESULT GetGameInstance(Source& source, CString& value, const PropertyRequest&)
{
    return source_settings::CheckGameRenderFix(source, value);
}

HRESULT ApplyGameCapture(Source& source) { return source_settings::ApplyGameCaptureParams(source, false); }
HRESULT RestartGameCapture(Source& source) { return source_settings::ApplyGameCaptureParams(source, true); }
HRESULT ReloadItems(Source& source) { return source.ReloadItems(); }

const Row kRows[] = {
    {L"BrowserConfiguration", &GetContentConfiguration, &SetContentConfiguration},
    Field<IntText, &CVideoSourcePlace::m_browserType>::Row(L"BrowserType"),
    {L"BrowserJs", &PropertyField<Source, PlainText, &CVideoSourcePlace::m_browserJs>::Get, &SetPageScript},
    Row{L"BrowserSize", &GetBrowserSize, &SetBrowserSize}.Takes(value_kind::List(2, L"width,height")),
    Field<FlagText, &CVideoSourcePlace::m_browserTransparent>::Row(L"BrowserTransparent", &RefreshSource),
    Field<FlagText, &CVideoSourcePlace::m_browserRightClick>::Row(L"BrowserRightClick"),
    Row{L"Browser60fps", &PropertyField<Source, FlagText, &CVideoSourcePlace::m_browser60fps>::Get, &SetBrowser60fps}
        .Takes(value_kind::Flag()),
    Row{L"BrowserZoom", &GetBrowserZoom, &SetBrowserZoom}.Takes(value_kind::Decimal()),
    {L"ConfigurationPage", &GetConfigurationPage, nullptr},
    // Screen capture
    Row{L"ScrCapMethod", &PropertyField<Source, IntText, &CVideoSourcePlace::m_scrCapMethod>::Get,
        &SetScreenCaptureMethod}
        .Takes(value_kind::Number()),
    {L"ScrCapMethodCurrent", &GetScreenMethodInUse, nullptr},
    {L"ScrCapDcCapDisabled", &PropertyField<Source, FlagText, &CVideoSource::m_dcCaptureDisabled>::Get, nullptr},
    Field<FlagText, &CVideoSourcePlace::m_scrCapLayered>::Row(L"ScrCapLayered", &ApplyScreenCapture),
    Field<FlagText, &CVideoSourcePlace::m_scrCapShowMouse>::Row(L"ScrCapShowMouse", &ApplyScreenCapture),
    Field<FlagText, &CVideoSourcePlace::m_scrCapShowClicks>::Row(L"ScrCapShowClicks", &ApplyScreenCapture),
    Field<FlagText, &CVideoSourcePlace::m_scrCapOptCapture1>::Row(L"ScrCapOptCapture1", &ApplyScreenCaptureOption),
    Field<FlagText, &CVideoSourcePlace::m_scrCapTrackWindowTitle>::Row(L"ScrCapTrackWindowTitle"),
    // Game capture
    {L"GameCapSurfSharingCurrent", &GetSurfaceSharingInUse, nullptr},
    {L"GameCapLastInst", &GetGameInstance, nullptr},
    Field<FlagText, &CVideoSourcePlace::m_gameCapAlpha>::Row(L"GameCapAlpha", &ApplyGameCapture),
    Field<FlagText, &CVideoSourcePlace::m_gameCapPlSmooth>::Row(L"GameCapPlSmooth", &ApplyGameCapture),
    Field<FlagText, &CVideoSourcePlace::m_gameCapShowMouse>::Row(L"GameCapShowMouse", &ApplyGameCapture),
    Field<Int64Text, &CVideoSourcePlace::m_gameCapFrameTimeLimit>::Row(L"GameCapFrameTimeLimit", &ApplyGameCapture),
    Field<FlagText, &CVideoSourcePlace::m_gameCapSurfSharing>::Row(L"GameCapSurfSharing", &RestartGameCapture),
    Field<FlagText, &CVideoSourcePlace::m_gameCapEnc>::Row(L"GameCapEnc", &RestartGameCapture),
    Field<FlagText, &CVideoSourcePlace::m_gameCapTrackActive>::Row(L"GameCapTrackActive"),
    Field<FlagText, &CVideoSourcePlace::m_gameCapTrackActiveFullscreen>::Row(L"GameCapTrackActiveFullscreen"),
    Field<FlagText, &CVideoSourcePlace::m_gameCapHideInactive>::Row(L"GameCapHideInactive"),
    Field<UIntText, &CVideoSourcePlace::m_gameCapFormat>::Row(L"GameCapFormat", &ReloadItems),
};

} // namespace source_capture_rows

SourceRows SourceCaptureRows() { return source_capture_rows::kRows; }

// A get calls the content's getter of that name as a set calls its setter: a
// page calls neither in a page with rights it lacks.
HRESULT DispatchContentProperty(CVideoSource& source, const wchar_t* pageName, CString& value, int get)
{
    if (!CPageCallerScope::MayCallInto(source)) return E_ACCESSDENIED;
    return source_settings::CallContentGetSet(source, value, get != 0, pageName);
}
