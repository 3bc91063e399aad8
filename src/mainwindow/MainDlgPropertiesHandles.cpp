// The frame counters of the composition thread, the screen-capture options, the
// window handles of the main window and its views, and the program's version.
#include <cwchar>
#include <memory>

#include "mainwindow/CorvixMavrenDlg.h"
#include "mainwindow/MainDlgPropertyRows.h"
#include "platform/BStr.h"
#include "platform/HResult.h"
#include "sources/VideoSource.h"

namespace {

using Row = MainDlgPropertyRow;
using Dlg = CCorvixMavrenDlg;

// ---- Frame counters ----

template <int64_t CVideoThread::*Counter>
HRESULT GetFrameCounter(Dlg& dlg, CString& value, const PropertyRequest&)
{
    int64_t count;
    {
        ScopedLock lock(dlg.m_videoThread.m_sceneLock);
        count = dlg.m_videoThread.*Counter;
    }
    property_text::FormatInt64(value, count);
    return S_OK;
}

// ---- Screen capture ----

// A change saves the settings' own values; the screen-capture options are not
// among them, so they last as long as the window (a new window starts from the
// defaults).
HRESULT SaveWindowSettings(Dlg& dlg) { return dlg.SaveSettings(); }

HRESULT SetScreenCaptureCaps(Dlg& dlg, CString& value, const PropertyRequest&)
{
    uint32_t caps = uint32_t(_wtoi(value)) | 2;
    if (!dlg.m_windows8) caps &= ~4u;
    if (!dlg.m_windows10) caps &= ~(0x10u | 0x40u | 0x80u | 0x100u);
    dlg.m_settings.m_scrCap.m_allowedModes = caps;
    // The loaded screen sources connect again and take their modes from the new bits;
    // a source nobody shows must not start capturing.
    dlg.m_scenes.ForEachScene([](const SceneKey&, CVideoPlaceConfig& scene) {
        for (const ComPtr<CVideoItem>& item : CVideoItemList(scene.m_items)) {
            CVideoSource* source = item->m_holdsSourceUse ? item->GetSource() : nullptr;
            if (source && source->m_type == kSourceScreen) source->ApplyScreenCaptureParams(true);
        }
        return true;
    });
    return S_OK;
}

HRESULT SetScreenFrameTime(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_settings.m_scrCap.m_frameTime = property_text::ParseInt64(value);
    ComPtr<IRenderEngine> engine;
    dlg.m_videoThread.GetRenderEngine(engine.Put());
    if (engine) engine->SetInt64Parameter(BStr(L"objtype\\screen\\frametime"), dlg.m_settings.m_scrCap.m_frameTime);
    return S_OK;
}

HRESULT SetMagnifierFilter(Dlg& dlg, CString& value, const PropertyRequest&)
{
    dlg.m_settings.m_scrCap.m_magFilter = value;
    ComPtr<IRenderEngine> engine;
    dlg.m_videoThread.GetRenderEngine(engine.Put());
    if (engine) engine->SetParameter(BStr(L"objtype\\screen\\magfilter"), BStr(value));
    return S_OK;
}

template <class Kind, auto Member> struct ScreenCaptureField {
    static HRESULT Get(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        Kind::Format(value, dlg.m_settings.m_scrCap.*Member);
        return S_OK;
    }
    static HRESULT Set(Dlg& dlg, CString& value, const PropertyRequest&)
    {
        dlg.m_settings.m_scrCap.*Member = Kind::Parse(value);
        return S_OK;
    }
    static constexpr MainDlgPropertyRow Row(const wchar_t* name, HRESULT (*set)(Dlg&, CString&, const PropertyRequest&) = &Set)
    {
        return MainDlgPropertyRow{name, &Get, set, &SaveWindowSettings}.Takes(Kind::kKind);
    }
};

// ---- Window handles ----

// The view a "handle:" name addresses: view 0 for the bare name, else the number
// after its last ':'. E_INVALIDARG outside the views, E_FAIL for an empty slot.
HRESULT HandleView(Dlg& dlg, const PropertyRequest& request, CCorvixMavrenView*& view, long& index)
{
    const wchar_t* colon = wcsrchr(request.name, L':');
    index = colon && colon != wcschr(request.name, L':') ? wcstol(colon + 1, nullptr, 10) : 0;
    RETURN_HR_IF(E_INVALIDARG, index < 0 || size_t(index) >= dlg.m_views.size());
    view = dlg.m_views[size_t(index)].Get();
    return view ? S_OK : E_FAIL;
}

template <HWND (*Window)(Dlg&, CCorvixMavrenView&, long)>
HRESULT GetWindowHandle(Dlg& dlg, CString& value, const PropertyRequest& request)
{
    CCorvixMavrenView* view = nullptr;
    long index = 0;
    RETURN_IF_FAILED(HandleView(dlg, request, view, index));
    property_text::FormatInt64(value, int64_t(reinterpret_cast<INT_PTR>(Window(dlg, *view, index))));
    return S_OK;
}

HWND Workspace(Dlg&, CCorvixMavrenView& view, long) { return view.m_window; }
HWND SourceList(Dlg&, CCorvixMavrenView& view, long) { return view.m_props.m_sourceList; }
HWND Panel(Dlg&, CCorvixMavrenView& view, long) { return view.m_panelWindow; }
HWND HtmlPanel(Dlg&, CCorvixMavrenView& view, long) { return view.m_htmlPanelWindow; }
// View 0 stands for the main window itself.
HWND Host(Dlg& dlg, CCorvixMavrenView& view, long index) { return index == 0 ? dlg.GetSafeHwnd() : view.m_host; }

template <HWND (*Window)(Dlg&, CCorvixMavrenView&, long)>
constexpr Row Handle(const wchar_t* name)
{
    return {name, &GetWindowHandle<Window>, nullptr};
}

// ---- Version ----

HRESULT GetVersion(Dlg&, CString& value, const PropertyRequest&)
{
    const CString text = GetFileVersionString(nullptr, L"FileVersion");
    RETURN_HR_IF(HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND), text.IsEmpty());
    value = FormatVersionText(text);
    return S_OK;
}

const Row kHandleRows[] = {
    {L"framesrendered", &GetFrameCounter<&CVideoThread::m_framesRendered>, nullptr},
    {L"framespresented", &GetFrameCounter<&CVideoThread::m_framesPresented>, nullptr},
    ScreenCaptureField<FlagText, &CSettingsScrCap::m_capLayered>::Row(L"scrcap:caplayered"),
    ScreenCaptureField<FlagText, &CSettingsScrCap::m_showMouse>::Row(L"scrcap:mouse"),
    ScreenCaptureField<FlagText, &CSettingsScrCap::m_showMouseClicks>::Row(L"scrcap:mouseclicks"),
    ScreenCaptureField<UIntText, &CSettingsScrCap::m_allowedModes>::Row(L"scrcap:caps", &SetScreenCaptureCaps),
    ScreenCaptureField<Int64Text, &CSettingsScrCap::m_frameTime>::Row(L"scrcap:frametime", &SetScreenFrameTime),
    ScreenCaptureField<PlainText, &CSettingsScrCap::m_magFilter>::Row(L"scrcap:magfilter", &SetMagnifierFilter),
    Handle<&Workspace>(L"handle:viewport"),
    Handle<&Workspace>(L"handle:viewport:"),
    Handle<&SourceList>(L"handle:sourcelist"),
    Handle<&SourceList>(L"handle:sourcelist:"),
    Handle<&Host>(L"handle:window"),
    Handle<&Host>(L"handle:window:"),
    Handle<&Panel>(L"handle:panel"),
    Handle<&Panel>(L"handle:panel:"),
    Handle<&HtmlPanel>(L"handle:htmlpanel:"),
    {L"version", &GetVersion, nullptr},
};

} // namespace

std::span<const MainDlgPropertyRow> HandlePropertyRows() { return kHandleRows; }
